// The server's play side in memory with the stand-in game as its vimba
// (game_stand_in.cpp: every key but `q` redraws the screen many times over
// and ends with "frame N" on row 25; `q` ends it). Its processes are
// reaped as main reaps them, and any still running when a test ends, on
// whatever way out, are killed and waited for.
#pragma once

#include <gtest/gtest.h>

#include <boost/asio/signal_set.hpp>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>

#include "players_fixture.hpp"
#include "server/play/game_directory.hpp"
#include "server/play/live_game.hpp"
#include "server/wire/terminal_model.hpp"

namespace stand_in {

// Long enough for a loaded machine; a test waits for events, never this long
// when nothing is wrong.
inline constexpr auto kPatience = std::chrono::seconds(60);

// The N of "frame N" on row 25, or -1 while another text stands there.
inline int frameShown(const server::TerminalModel& model) {
    const std::string row = model.rowText(25);
    if (row.rfind("frame ", 0) != 0) return -1;
    const std::size_t digits = row.find_first_not_of("0123456789", 6);
    const std::string number = row.substr(6, digits == std::string::npos ? std::string::npos : digits - 6);
    return number.empty() ? -1 : std::stoi(number);
}

struct StandInGames : players_test::PlayersFixture {
    boost::asio::signal_set children{io, SIGCHLD};

    explicit StandInGames(server::Limits limits = {}) {
        play->settings.vimba = GAME_STAND_IN;
        play->settings.limits = limits;
        reap();
    }
    ~StandInGames() {
        for (const auto& [id, game] : play->live) game->kill();
        runUntil([this] { return play->live.empty(); });
        children.cancel();
    }

    // Runs the loop until `done` holds; false when it did not within kPatience.
    bool runUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!done())
            if (io.run_one_until(deadline) == 0) return done();
        return true;
    }

private:
    void reap() {
        children.async_wait([this](const boost::system::error_code& ec, int) {
            if (ec) return;
            server::reapGames(*play);
            reap();
        });
    }
};

}  // namespace stand_in
