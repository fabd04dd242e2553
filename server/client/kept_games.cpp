// The file is rewritten whole into a temporary one and renamed over the
// old, so that a client killed while writing leaves either file complete.
#include "server/client/kept_games.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "server/wire/protocol.hpp"

namespace client {

namespace fs = std::filesystem;

namespace {

// A missing file leaves the stream failed, so the loop does not run and the result is empty. Lines
// that fail the checks are skipped without an error, and since the lists given to writeAll start
// from this one, they disappear from the file at its next rewrite.
std::vector<KeptGame> allKept(const fs::path& file) {
    std::vector<KeptGame> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        KeptGame g;
        std::string extra;
        // Exactly three words: a fourth that can be read rejects the line just as a missing third
        // does.
        if (!(words >> g.server >> g.game >> g.token) || (words >> extra)) continue;
        if (!server::protocol::isGameId(g.game) || !server::protocol::isToken(g.token)) continue;
        out.push_back(std::move(g));
    }
    return out;
}

void writeAll(const fs::path& file, const std::vector<KeptGame>& games) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) throw std::runtime_error(file.parent_path().string() + ": " + ec.message());
    chmod(file.parent_path().c_str(), 0700);
    const fs::path temporary = file.string() + ".new";
    {
        // Made private before a token is written into it.
        std::ofstream out(temporary, std::ios::trunc);
        chmod(temporary.c_str(), 0600);
        for (const KeptGame& g : games) out << g.server << ' ' << g.game << ' ' << g.token << '\n';
        // Buffered bytes are pushed out here, so the check below sees a failed write, such as a
        // full disk, before the rename replaces the old list.
        out.flush();
        if (!out) throw std::runtime_error(temporary.string() + ": cannot be written");
    }
    fs::rename(temporary, file, ec);
    if (ec) throw std::runtime_error(file.string() + ": " + ec.message());
}

}  // namespace

fs::path keptGamesFile() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative or empty XDG_STATE_HOME is passed over in favour of HOME.
    if (state && state[0] == '/') return fs::path(state) / "vimba-client" / "games";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return fs::path(home) / ".local" / "state" / "vimba-client" / "games";
    throw std::runtime_error("no folder to keep games in: neither XDG_STATE_HOME nor HOME is set");
}

std::vector<KeptGame> keptGames(const fs::path& file, const std::string& server) {
    std::vector<KeptGame> games = allKept(file);
    std::erase_if(games, [&](const KeptGame& g) { return g.server != server; });
    return games;
}

void keepGame(const fs::path& file, const KeptGame& game) {
    std::vector<KeptGame> games = allKept(file);
    // Equality covers server, game and token; a repeat of all three leaves the file untouched.
    if (std::find(games.begin(), games.end(), game) != games.end()) return;
    // Appending is what keeps the list oldest first.
    games.push_back(game);
    writeAll(file, games);
}

void forgetGame(const fs::path& file, const std::string& server, const std::string& game) {
    std::vector<KeptGame> games = allKept(file);
    // The token plays no part in the match. When nothing was dropped the file is not written, nor
    // created if it was missing.
    const auto n = std::erase_if(games, [&](const KeptGame& g) { return g.server == server && g.game == game; });
    if (n > 0) writeAll(file, games);
}

}  // namespace client
