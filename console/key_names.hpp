// Stable names for every key text of the keyboard queue, both ways, as a
// recording writes them: "6", "a", "Space", "Esc", "Up", "F1", "Ctrl-A", "ä".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace con {

// The name of a key text: one byte, or byte 0 and a scan code. Every such
// text has a name of its own, without spaces.
std::string keyName(std::string_view key);

// The key text a name stands for; empty for a name no key has.
std::optional<std::string> keyFromName(std::string_view name);

}  // namespace con
