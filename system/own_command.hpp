// The command that runs this program again, as a user would type it.
#pragma once

#include <string>
#include <string_view>

namespace con {

// `name` when that name, looked up on PATH, is this very program; else the
// program's own path. A launcher that starts the program (./play) names
// itself in VIMBA_COMMAND, which then comes first.
std::string ownCommand(std::string_view name);

}  // namespace con
