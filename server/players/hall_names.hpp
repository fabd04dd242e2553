// The races and professions a hall of fame filter names: the game's own
// (Finnish) name or the English one, in any case and with or without the
// dots of ä and ö, taken to the name the server keeps (the game's, as its
// code page shows it in UTF-8).
#pragma once

#include <string>
#include <string_view>

namespace server {

// The kept name of the race or profession `asked` names; `asked` itself
// when it names none (so that it finds nothing).
std::string keptRaceName(std::string_view asked);
std::string keptProfessionName(std::string_view asked);

}  // namespace server
