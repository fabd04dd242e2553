// The messages between the page and the server over the WebSocket. The page
// sends JSON text messages; the server sends the game's bytes as binary
// messages, exactly as the game wrote them, and its events as JSON text.
//
// page to server:
//   {"type":"play"[,"board":"free"|"daily"]      start a new game as its player; a board
//    [,"language":"fi"|"en"]}                    (a logged-in player's only) ranks it there;
//                                                the game's texts in that language (fi)
//   {"type":"resume","game":ID,"token":TOKEN}    be the player of a game again
//   {"type":"continue","game":ID}                the same for a logged-in player's own game
//   {"type":"watch","game":ID}                   watch a live game
//   {"type":"keys","data":TEXT}                  what the player typed, as a terminal sends it
//   {"type":"spectators","allowed":BOOL}         the player lets others watch, or not
//   {"type":"end","game":ID[,"token":TOKEN]}     end a run of one's own for good (a page asks
//                                                first); with its token, or a logged-in
//                                                player's own; live or resumable. The run
//                                                is then finished, outcome "ended", unranked,
//                                                and a daily run is spent.
// server to page:
//   {"type":"joined","game":ID,"role":"player"|"spectator"[,"token":TOKEN]}
//   {"type":"tone","frequency":HZ,"seconds":S}   a square wave (0 Hz: a pause)
//   {"type":"ended","game":ID,"state":"finished"|"resumable"[,"outcome":O]
//    [,"serverStopping":true]}                   the game's process ended. "resumable": paused
//                                                (Esc, a closed page, a hang-up, a restart),
//                                                continued where it stood by resume/continue;
//                                                serverStopping: the server stops, and its
//                                                player's page comes back with it.
//                                                "finished": O is "death" or "victory" (ranked
//                                                for an account) or "ended" (by "end").
//   {"type":"error","message":TEXT}
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace server::protocol {

struct Play {
    std::string board;     // empty: an unranked game
    std::string language;  // "fi" or "en"
};
struct Continue {
    std::string game;
};
struct Resume {
    std::string game;
    std::string token;
};
struct Watch {
    std::string game;
};
struct Keys {
    std::string data;
};
struct EndRun {
    std::string game;
    std::string token;  // empty: the logged-in player's own game
};
struct SetSpectators {
    bool allowed = true;
};
// Why a message was refused; the connection stays and nothing changes.
struct Refused {
    std::string message;
};

using ClientMessage = std::variant<Play, Resume, Watch, Keys, SetSpectators, Continue, EndRun, Refused>;

// A game id is 16 lowercase hex digits, a token 32; nothing else is looked up.
bool isGameId(std::string_view text);
bool isToken(std::string_view text);

ClientMessage parseClientMessage(std::string_view text, std::size_t maxBytes);

// The page's messages as a client sends them (the terminal client's own).
std::string clientMessage(const Play& message);
std::string clientMessage(const Resume& message);
std::string clientMessage(const Continue& message);
std::string clientMessage(const Watch& message);
std::string clientMessage(const Keys& message);
std::string clientMessage(const SetSpectators& message);
std::string clientMessage(const EndRun& message);

std::string joined(const std::string& game, bool player, const std::string& token);
std::string tone(int frequency, double seconds);
std::string ended(const std::string& game, bool finished, const std::string& outcome, bool serverStopping = false);
std::string error(std::string_view message);

// One line "tone FREQUENCY SECONDS" from the game; false when it is not one.
bool parseToneLine(std::string_view line, int& frequency, double& seconds);

}  // namespace server::protocol
