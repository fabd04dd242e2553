// The directory listing's reads of the file system.
#pragma once

#include <filesystem>

#include "console/terminal.hpp"

namespace con {

// The names in `dir`, each marked whether it is a directory (links
// followed); unreadable when `dir` cannot be listed.
DirectoryContents readDirectory(const std::filesystem::path& dir);

}  // namespace con
