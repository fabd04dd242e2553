// The wide, paged directory listing that runCommand carries out itself for
// "dir /w /p".
#pragma once

#include <filesystem>

#include "console.hpp"

namespace con {

// Prints a wide listing of `dir` through the console from the cursor on,
// waiting for a key after each screenful.
void listDirectory(Console& con, const std::filesystem::path& dir);

}  // namespace con
