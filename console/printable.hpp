// Outside text (a file name, an argument, a line of a recording) made safe to
// quote in a message on a terminal: every message of the three programs that
// quotes such text passes it through here.
#pragma once

#include <string>
#include <string_view>

namespace con {

// `text` with each byte of a control character (below 0x20, 0x7F, and the
// C1 controls U+0080 to U+009F), and each byte that is not part of valid
// UTF-8, written as \xHH. Everything else, other languages' letters
// included, is kept as it is.
std::string printable(std::string_view text);

}  // namespace con
