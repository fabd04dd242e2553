// selain: the paged letter viewer.
#pragma once

#include "console/console.hpp"

namespace viewer {

// Shows the directory listing, asks for a file name and streams the letters of
// that file, 79 to a row and 20 rows to a page, until Esc. Ends through
// con.endProgram(), or con.exitWithError() when the file cannot be read.
[[noreturn]] void runViewer(con::Console& con);

}  // namespace viewer
