// The terminal client's two translations: the picture a server's game has
// drawn (its terminal model) into the console's screen, which the local
// terminal then shows by its own rules; and a key of the local keyboard
// back into the bytes a terminal sends for it, which the game decodes again.
#pragma once

#include <string>
#include <string_view>

#include "console/screen.hpp"
#include "server/wire/terminal_model.hpp"

namespace client {

void copyPicture(const server::TerminalModel& model, con::Screen& screen);
// Nothing for a key a terminal cannot send.
std::string keyBytes(std::string_view key);

}  // namespace client
