// The wide, paged directory listing that runCommand carries out itself for
// "dir /w /p". It only lays out names; the terminal reads them.
#pragma once

#include "console.hpp"
#include "terminal.hpp"

namespace con {

// Prints a wide listing of `dir` through the console from the cursor on,
// waiting for a key after each screenful; Esc there ends the listing.
void listDirectory(Console& con, const DirectoryContents& dir);

}  // namespace con
