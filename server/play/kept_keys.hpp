// A game's recording rebuilt from its kept keys: the base recording, then
// the keys of every message decoded as the game's terminal decodes them,
// each message whole (the server never cuts one), one name to a line as
// the game records them.
#pragma once

#include <string>

#include "server/storage/key_log.hpp"

namespace server {

std::string recordingOf(const KeptKeys& kept);

}  // namespace server
