// selain: the paged letter viewer.
#pragma once

#include <optional>
#include <string>

#include "console/console.hpp"
#include "console/language.hpp"

namespace viewer {

// Shows the directory listing, asks for a file name and streams the letters of
// that file, 79 to a row and 20 rows to a page, until Esc. Given a file name,
// skips the listing and the prompt and opens that file. Ends through
// con.endProgram(), or con.exitWithError() when the file cannot be read.
[[noreturn]] void runViewer(con::Console& con, const std::optional<std::string>& fileName = std::nullopt,
                            con::Language language = con::Language::finnish);

// The same for a file the terminal has open already (standard input, for a
// pager), named `label` in error lines; the viewer closes it.
[[noreturn]] void runViewerOn(con::Console& con, int file, const std::string& label);

}  // namespace viewer
