// vimba-client: the game server from a terminal. It lists the player's
// games that can be continued and the server's live games, then plays,
// continues or watches one through the same WebSocket as the page. The
// game's picture goes into a terminal model and from there into the
// console's screen, so the local terminal shows it by the programs' own
// rules (24 rows enough, the notice in a small window, a resize redrawn) and
// is given back on every way out: Esc, a signal, the server going away.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "console/command_line.hpp"
#include "console/console.hpp"
#include "console/keys.hpp"
#include "server/client/game_session.hpp"
#include "server/client/kept_games.hpp"
#include "server/client/server_calls.hpp"
#include "server/wire/error_text.hpp"
#include "server/wire/protocol.hpp"
#include "system/run_on_terminal.hpp"
#include "system/standard_output.hpp"

namespace {

using client::Address;
using client::GameEnd;
namespace protocol = server::protocol;
using nlohmann::json;

// Shown after a mistake on the command line and once more below the long help. An option that is
// added or renamed has to change here, in kHelp and in parseOptions together.
constexpr std::string_view kUsage =
    "usage: vimba-client URL [--name NAME] [--watch GAME | --play | --daily | --continue GAME]\n"
    "       vimba-client -h | --help | -V | --version";

constexpr std::string_view kHelp =
    "vimba-client: play, continue and watch the games of a vimba server in this terminal.\n"
    "\n"
    "URL is the server's address: http://HOST:PORT/\n"
    "  --name NAME       log in to the account NAME first (the password is asked for):\n"
    "                    its games are ranked and continue from any browser or client\n"
    "  --watch GAME      watch that live game\n"
    "  --play            start a new game at once\n"
    "  --daily           with --name: play the day's game at once\n"
    "  --continue GAME   continue that game of yours at once\n"
    "  -h, --help        this text;  -V, --version: the version\n"
    "\n"
    "Keys in the list: 1-9 continue your game of that number, a-t watch a live game,\n"
    "+ starts a new game, d the day's game (with --name), x ends one of your runs for\n"
    "good (its number, then y to confirm), Space reads the list again, Esc leaves.\n"
    "In a game every key goes to the game; Esc pauses it on the server (it is not\n"
    "ended) and the list comes back; watching, Esc goes back to the list. Started with\n"
    "--play, --daily or --continue, the client ends when the game stops and prints the\n"
    "command that continues it; so it does when the connection drops.\n"
    "\n"
    "Files: $XDG_STATE_HOME/vimba-client/games (by default ~/.local/state/vimba-client/games)\n"
    "       keeps the token of each anonymous game, which is all that continues it.\n"
    "Manual: man 6 vimba-client\n";

// One letter for each live game: 'a' + 19 is 't', so the "a-t" in kHelp and in the key line of
// chooseGame rests on this 20.
constexpr std::size_t kListedLive = 20;
// One digit key chooses a game, '1' to '9', so a tenth row could not be reached.
constexpr std::size_t kListedOwn = 9;

// What the command line asked for. Client keeps a reference to it, so it must outlive the client.
// `at` is set whenever parseOptions returns an action other than help or version, and Client
// dereferences it without a test.
struct Options {
    enum class Action { list, play, daily, watch, resume, help, version };
    Action action = Action::list;
    std::string url;
    std::optional<Address> at;
    std::string name;
    std::string game;  // --watch, --continue
};

// Thrown by parseOptions and caught in main, before the terminal is taken over, so that the
// message goes out as plain text with exit status 2.
struct OptionError {
    std::string message;
};

// Turns the arguments into Options or throws OptionError. What depends on several arguments is
// tested after the loop, so their order does not matter: "--daily --name NAME URL" is as good as
// the URL first.
Options parseOptions(std::span<const std::string_view> given) {
    constexpr con::Option kOptions[] = {{"--help", con::Takes::nothing, 'h'}, {"--version", con::Takes::nothing, 'V'},
                                        {"--name", con::Takes::value},        {"--watch", con::Takes::value},
                                        {"--continue", con::Takes::value},    {"--play"},
                                        {"--daily"}};
    const std::vector<con::Argument> args = con::readCommandLine(given, kOptions);
    Options o;
    // Help and version return before any other check, so they work without a URL; `at` is then
    // still empty.
    switch (con::askedFor(args)) {
        case con::Asked::help: o.action = Options::Action::help; return o;
        case con::Asked::version: o.action = Options::Action::version; return o;
        case con::Asked::run: break;
    }
    // Counts the action options instead of letting the last one win: "--watch GAME --play" gives 2
    // and is refused below, and so is the same option given twice.
    int actions = 0;
    for (const con::Argument& arg : args) {
        using Kind = con::Argument::Kind;
        const std::string_view a = arg.name;
        // Tested before the names, as the branches below use arg.value without asking whether
        // there was one.
        if (arg.kind == Kind::missingValue) throw OptionError{std::string(a) + " needs a value"};
        if (a == "--watch" || a == "--continue") {
            o.action = a == "--watch" ? Options::Action::watch : Options::Action::resume;
            o.game = arg.value;
            if (!server::protocol::isGameId(o.game)) throw OptionError{"not a game: " + o.game};
            ++actions;
        } else if (a == "--play" || a == "--daily") {
            o.action = a == "--play" ? Options::Action::play : Options::Action::daily;
            ++actions;
        } else if (a == "--name") {
            // A later --name replaces an earlier one, and an empty name counts as none.
            o.name = arg.value;
        } else if (arg.kind == Kind::operand && !o.at && (o.at = client::parseUrl(arg.value))) {
            // The condition has already stored the parsed address in `at`. It parses an operand
            // only while `at` is empty, so a second URL, or an operand that is no URL, falls
            // through to the error below.
            o.url = std::string(arg.value);
        } else {
            throw OptionError{"unknown argument: " + std::string(arg.kind == Kind::operand ? arg.value : a)};
        }
    }
    if (!o.at) throw OptionError{"no server: give its URL, http://HOST:PORT/"};
    if (actions > 1) throw OptionError{"only one of --watch, --play, --daily and --continue"};
    if (o.action == Options::Action::daily && o.name.empty()) throw OptionError{"--daily needs --name"};
    return o;
}

// The value of one figure as text for the screen: a string without its quotes, anything else as
// JSON writes it, so a level of 3 gives "3". A missing name gives an empty text, and so does a
// value that is no object, since find then returns end().
std::string field(const json& game, const char* name) {
    const auto it = game.find(name);
    if (it == game.end()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// The password typed at a prompt, shown as stars; Esc leaves.
std::string askPassword(con::Console& console, const std::string& name) {
    console.setColor(7, 0);
    console.clearScreen();
    console.printText("Password for " + name + ":");
    std::string password;
    for (;;) {
        const std::string key = console.readKey();
        if (key == con::keys::esc) console.endProgram();
        if (key == con::keys::enter) return password;
        if (key == con::keys::backspace && !password.empty()) {
            password.pop_back();
            // The size is already one less, so size + 1 is the column of the last star: with three
            // stars on row 2, the password shrinks to 2 and column 3 is blanked.
            console.locate(2, static_cast<int>(password.size()) + 1);
            console.printText(" ");
        } else if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= ' ' && password.size() < 256) {
            // Only keys of one byte from the space up get here, and none after 256 characters. The
            // cast to unsigned char in the test keeps bytes above 127 from counting as negative.
            password += key;
            console.locate(2, static_cast<int>(password.size()));
            console.printText("*");
        }
    }
}

// A game of the player's own that can be continued.
struct OwnGame {
    // The game's JSON object as the server listed it; field() and describe() read it.
    json figures;
    std::string token;  // empty: the account's
};

// What the player chose in the list.
struct Choice {
    std::string first;  // the message that opens the game
    // False for watching: the session then sends no keys on, and no token is kept.
    bool player = true;
};

// One run of the client from the log-in to the end. Each round makes a Choice, from the command
// line or from the list, and play() carries it out on a connection of its own. Between rounds
// cookie_ says who the player is, note_ what the list has to tell, and lastOwn_ which game can
// still be continued.
class Client {
public:
    Client(con::Terminal& terminal, con::InputWait& input, const Options& o)
        : terminal_(terminal), console_(terminal), wait_(terminal, input), o_(o), at_(*o.at) {}

    // The whole run; `after` is the line for below the last picture. When
    // the server cannot be reached, the line says how to go on with the
    // player's last game.
    void run(std::string& after) {
        // Only the network's errors are reworded here. If a game was paused and the next reading
        // of the list then fails, lastOwn_ still names that game, and the message ends with the
        // command that continues it.
        try {
            runUntilLeft(after);
        } catch (const boost::system::system_error& e) {
            throw con::ProgramFailed{"vimba-client: the server: " + e.code().message() +
                                     (lastOwn_.empty() ? "" : "; the game waits there" + goOn(lastOwn_))};
        }
    }

private:
    void runUntilLeft(std::string& after) {
        // The log-in comes before everything else because continuing(), play() and ownGames() all
        // choose between account and kept tokens by whether cookie_ is empty.
        if (!o_.name.empty()) cookie_ = client::logIn(wait_, at_, o_.name, askPassword(console_, o_.name));
        if (o_.action != Options::Action::list) {
            const GameEnd end = play(direct());
            after = afterwards(end);
            // main prints `after` only when the status is 0, so a dropped connection carries the
            // same text in the exception instead.
            if (end.how == GameEnd::How::dropped) throw con::ProgramFailed{after};
            return;
        }
        // The loop has no exit of its own: a dropped connection throws, and Esc in the list goes
        // through endProgram.
        for (;;) {
            const GameEnd end = play(chooseGame());
            if (end.how == GameEnd::How::dropped) throw con::ProgramFailed{afterwards(end)};
            // Set after every game, also to an empty text, so that the list never shows the note
            // of an earlier game.
            note_ = noteOf(end);
        }
    }

    // The opening message for an action given on the command line. The default branch serves
    // --play alone: runUntilLeft keeps the list away from here, and main has dealt with help and
    // version.
    Choice direct() {
        switch (o_.action) {
            case Options::Action::watch: return {protocol::clientMessage(protocol::Watch{o_.game}), false};
            case Options::Action::daily: return {protocol::clientMessage(protocol::Play{"daily", "fi"}), true};
            case Options::Action::resume: return continuing(o_.game);
            default: return {protocol::clientMessage(protocol::Play{}), true};
        }
    }

    // A kept token is tried first, even when logged in, since it continues a game that was started
    // without the account. Without a token the game is asked for as the account's, and without an
    // account either, it is refused before any connection is made.
    Choice continuing(const std::string& game) {
        for (const client::KeptGame& k : client::keptGames(keptFile(), at_.hostPort()))
            if (k.game == game) return {protocol::clientMessage(protocol::Resume{game, k.token}), true};
        if (cookie_.empty())
            throw con::ProgramFailed{"vimba-client: no game " + game + " of yours here: without --name only the "
                                     "games this client started (and keeps the tokens of) continue"};
        return {protocol::clientMessage(protocol::Continue{game}), true};
    }

    // Plays or watches one game from connection to end, then brings the kept tokens and lastOwn_
    // up to date. The session lives only as long as this call.
    GameEnd play(const Choice& choice) {
        const bool player = choice.player;
        client::GameSession session(terminal_, wait_, at_, cookie_);
        const GameEnd end = session.run(choice.first, player, [&](const std::string& game, const std::string& token) {
            // The token is stored as soon as the server reports the join, not when the game stops,
            // so that a client cut off in the middle of a game can still continue it. Spectators
            // and accounts store nothing.
            if (player && cookie_.empty() && !token.empty()) client::keepGame(keptFile(), {at_.hostPort(), game, token});
        });
        // A finished run cannot be continued, so its token is of no more use. A paused or dropped
        // game keeps its token.
        if (end.how == GameEnd::How::finished && cookie_.empty())
            client::forgetGame(keptFile(), at_.hostPort(), end.game);
        // Emptied after watching and after a finished run, so that a later network error does not
        // offer to continue a game that cannot go on.
        lastOwn_ = player && end.how != GameEnd::How::finished ? end.game : std::string();
        return end;
    }

    // Begins with a full stop because it is joined to the end of a sentence. With an account it
    // gives ". To go on: vimba-client URL --name NAME --continue GAME", with the URL as the user
    // typed it.
    std::string goOn(const std::string& game) const {
        return ". To go on: vimba-client " + o_.url + (o_.name.empty() ? "" : " --name " + o_.name) +
               " --continue " + game;
    }

    // After the client ends: what became of the game and how to go on.
    std::string afterwards(const GameEnd& end) const {
        // end.game is empty when the connection ended before the server reported a join; there is
        // then no game to name or to continue.
        const bool ownGame = o_.action != Options::Action::watch && !end.game.empty();
        switch (end.how) {
            case GameEnd::How::dropped:
                return "vimba-client: the server closed the connection" +
                       (ownGame ? "; the game waits there" + goOn(end.game) : std::string());
            case GameEnd::How::paused:
                return ownGame ? "vimba-client: the game is paused on the server" + goOn(end.game) : "";
            case GameEnd::How::finished:
                return ownGame ? "vimba-client: the run has ended: " + end.outcome : "";
            case GameEnd::How::left: return "";
        }
        return "";
    }

    // The same outcomes worded for the top of the list, where the game is continued by its number
    // and not by a command. Leaving a watched game needs no note.
    static std::string noteOf(const GameEnd& end) {
        switch (end.how) {
            case GameEnd::How::paused: return "Game " + end.game + " is paused; its number below continues it.";
            case GameEnd::How::finished: return "The run of game " + end.game + " has ended: " + end.outcome + ".";
            default: return "";
        }
    }

    // The path is worked out at the first use and then kept.
    const std::filesystem::path& keptFile() {
        if (keptFile_.empty()) keptFile_ = client::keptGamesFile();
        return keptFile_;
    }

    // The account's games, or the ones whose tokens the client keeps, that
    // are live or resumable.
    std::vector<OwnGame> ownGames(const json& lobby) {
        std::vector<OwnGame> out;
        // A live game counts too: it can be one of the player's own that is still running on the
        // server.
        const auto resumable = [](const json& g) {
            const std::string state = field(g, "state");
            return state == "resumable" || state == "live";
        };
        // The account's games come from their own address with the cookie, in the order the server
        // gives, and with empty tokens. chooseGame later takes the empty token as the sign to send
        // Continue instead of Resume.
        if (!cookie_.empty()) {
            const json mine = client::getJson(wait_, at_, "/api/me/games", cookie_);
            if (mine.is_object() && mine.contains("games"))
                for (const json& g : mine["games"])
                    if (resumable(g) && out.size() < kListedOwn) out.push_back({g, {}});
            return out;
        }
        // The file knows only ids and tokens, so the figures come from the lobby: each kept game
        // is looked up by id under "live" and "resumable". One found in neither is not shown, but
        // its token stays in the file.
        const std::vector<client::KeptGame> kept = client::keptGames(keptFile(), at_.hostPort());
        // Newest first, as the account's list.
        for (auto k = kept.rbegin(); k != kept.rend() && out.size() < kListedOwn; ++k)
            for (const char* list : {"live", "resumable"})
                if (lobby.is_object() && lobby.contains(list))
                    for (const json& g : lobby[list])
                        if (field(g, "id") == k->game) out.push_back({g, k->token});
        return out;
    }

    void line(const std::string& text) { console_.printText(text); }

    // The name stands under "player" in some objects and under "name" in others, so both are
    // tried. A row reads "NAME  ihminen maagi  level 3  turn 120".
    static std::string describe(const json& g) {
        const std::string who = g.contains("player") ? field(g, "player") : field(g, "name");
        return who + "  " + field(g, "race") + " " + field(g, "profession") + "  level " + field(g, "level") +
               "  turn " + field(g, "turn");
    }

    // Asks which of the player's runs to end, and to confirm; ends it.
    void endOneRun(const std::vector<OwnGame>& own) {
        if (own.empty()) return;
        console_.setColor(15, 0);
        line("End which run for good? 1-" + std::to_string(own.size()) + " (any other key: none)");
        const std::string which = console_.readKey();
        // The digit becomes an index: with three games '3' gives 2 and is taken, while '4' gives 3
        // and is turned away. Returning here leaves note_ as it was.
        if (which.size() != 1 || which[0] < '1' || static_cast<std::size_t>(which[0] - '1') >= own.size()) return;
        const OwnGame& g = own[static_cast<std::size_t>(which[0] - '1')];
        line("End the run of " + describe(g.figures) + " for good? y/n");
        if (console_.readKey() != "y") {
            note_ = "The run goes on.";
            return;
        }
        const std::string id = field(g.figures, "id");
        // Both proofs are handed over, though at most one is filled: a game from the account has
        // an empty token, and a kept game is listed only when the cookie is empty. An empty result
        // means that the run was ended.
        const std::optional<std::string> refused = client::endRun(wait_, at_, cookie_, id, g.token);
        if (refused) {
            note_ = "Not ended: " + *refused;
            return;
        }
        // Only after the server has agreed: a run it refused to end still needs its token to be
        // continued.
        if (!g.token.empty()) client::forgetGame(keptFile(), at_.hostPort(), id);
        note_ = "The run of game " + id + " has ended.";
    }

    // Each round of the outer loop reads the lists again and draws them. The keys index `own` and
    // `live` of that same round, so a number or letter means the row on the screen even if the
    // server's list has changed since.
    Choice chooseGame() {
        for (;;) {
            const json lobby = client::getJson(wait_, at_, "/api/games", {});
            const std::vector<OwnGame> own = ownGames(lobby);
            console_.setColor(7, 0);
            console_.clearScreen();
            console_.setColor(15, 1);
            line(" vimba: " + at_.hostPort() + (o_.name.empty() ? "" : " - " + o_.name) + " ");
            console_.setColor(7, 0);
            line(note_);
            line(own.empty() ? "No games of yours to continue." : "Your games:");
            for (std::size_t i = 0; i < own.size(); ++i)
                line(std::to_string(i + 1) + ")  " + describe(own[i].figures) +
                     (field(own[i].figures, "board") == "daily" ? "  daily" : ""));
            line("");
            // The ids of the rows drawn, in order: 'a' is live[0], 'b' is live[1].
            std::vector<std::string> live;
            if (lobby.is_object() && lobby.contains("live"))
                for (const json& g : lobby["live"]) {
                    if (live.size() == kListedLive) break;
                    // A game that cannot be watched is passed over before it takes a letter, so
                    // the letters have no gaps and it does not count towards the twenty. Without
                    // the flag a game counts as watchable.
                    if (g.value("watchable", true) == false) continue;
                    if (live.empty()) line("Live games:");
                    line(std::string(1, static_cast<char>('a' + live.size())) + ")  " + describe(g) + "  watching " +
                         field(g, "spectators"));
                    live.push_back(field(g, "id"));
                }
            if (live.empty()) line("No live games.");
            line("");
            line(std::string("1-9: continue   a-t: watch   +: a new game   ") + (o_.name.empty() ? "" : "d: daily   ") +
                 "x: end a run   Space: again   Esc: leave");
            // Waits for a key that means something; other keys neither read the server again nor
            // redraw.
            for (bool again = false; !again;) {
                const std::string key = console_.readKey();
                if (key == con::keys::esc) console_.endProgram();
                if (key == "+") return {protocol::clientMessage(protocol::Play{}), true};
                if (key == "d" && !o_.name.empty()) return {protocol::clientMessage(protocol::Play{"daily", "fi"}), true};
                if (key == "x") {
                    endOneRun(own);
                    // Redraws even when no run was ended, because the questions were printed below
                    // the list.
                    again = true;
                } else if (key == " ") {
                    // Space asks for a fresh list, and the old note goes with it.
                    note_.clear();
                    again = true;
                } else if (key.size() == 1 && key[0] >= '1' && static_cast<std::size_t>(key[0] - '1') < own.size()) {
                    const OwnGame& g = own[static_cast<std::size_t>(key[0] - '1')];
                    const std::string id = field(g.figures, "id");
                    // Without a token the game came from the account, and the cookie sent with the
                    // connection answers for it.
                    if (g.token.empty()) return {protocol::clientMessage(protocol::Continue{id}), true};
                    return {protocol::clientMessage(protocol::Resume{id, g.token}), true};
                } else if (key.size() == 1 && key[0] >= 'a' && static_cast<std::size_t>(key[0] - 'a') < live.size()) {
                    return {protocol::clientMessage(protocol::Watch{live[static_cast<std::size_t>(key[0] - 'a')]}), false};
                }
            }
        }
    }

    con::Terminal& terminal_;
    con::Console console_;
    client::AnswerWait wait_;
    // Refers to the Options in main, which outlives the client.
    const Options& o_;
    Address at_;
    // Empty while playing without an account; then the kept tokens are used instead.
    std::string cookie_;
    std::filesystem::path keptFile_;
    // Drawn under the title by chooseGame.
    std::string note_;
    std::string lastOwn_;  // the player's game last shown, when it can go on
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    // Declared outside the try block because the client, run further down, keeps a reference to
    // it.
    Options o;
    try {
        o = parseOptions(args);
    } catch (const OptionError& e) {
        std::cerr << "vimba-client: " << server::errorText(e.message) << '\n' << kUsage << '\n';
        return 2;
    }
    if (o.action == Options::Action::help)
        return con::printAndEnd("vimba-client", std::string(kHelp) + '\n' + std::string(kUsage) + '\n');
    // VIMBA_VERSION has to be a string literal, as it is joined to its neighbours when compiled.
    if (o.action == Options::Action::version) return con::printAndEnd("vimba-client", "vimba-client " VIMBA_VERSION "\n");
    // Filled by the first function below and read by the second, which prints it under the last
    // picture.
    std::string after;
    return con::runOnTerminal(
        "vimba-client",
        [&](con::Terminal& terminal, con::InputWait& wait) {
            // Catches what Client::run lets through, such as the std::system_error of the answer
            // wait's timer, which is another type than the Boost error caught there.
            try {
                Client(terminal, wait, o).run(after);
            } catch (const std::runtime_error& e) {
                throw con::ProgramFailed{"vimba-client: " + server::errorText(e)};
            }
        },
        [&](int status, int, const std::function<void()>& freshRow) {
            // Empty after watching, when there is no game of the player's to tell about.
            if (status != 0 || after.empty()) return;
            freshRow();
            std::cerr << after << '\n';
        });
}
