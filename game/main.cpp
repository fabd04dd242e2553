// vimba: the dungeon game on the terminal, from a given clock if asked,
// recorded to a file if asked; or a recorded game shown again, on the
// terminal or written down screen by screen.
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/forwarding_terminal.hpp"
#include "console/playback.hpp"
#include "console/recording.hpp"
#include "console/recording_terminal.hpp"
#include "console/replay_terminal.hpp"
#include "game/game.hpp"
#include "game/options.hpp"
#include "game/replay.hpp"
#include "system/linux_terminal.hpp"
#include "system/recording_file.hpp"
#include "system/screen_dump.hpp"
#include "system/standard_output.hpp"

namespace {

constexpr int kUsageStatus = 2;

int usageError(std::string_view message) {
    std::cerr << "vimba: " << message << '\n' << game::kUsage << '\n';
    return kUsageStatus;
}

int startError(std::string_view message) {
    std::cerr << "vimba: " << message << '\n';
    return kUsageStatus;
}

// --lang, else VIMBA_LANG, else Finnish.
con::Language languageOf(const game::Options& o) {
    return o.language.value_or(con::languageFromSetting(std::getenv("VIMBA_LANG")));
}

void playGame(con::Terminal& terminal, con::Language language) {
    con::Console console(terminal);
    con::Rng rng;
    game::Game g{{}, console, rng, language};
    game::run(g);
}

// A replay in memory: ends when the game ends or the recording runs out.
int dumpReplay(const game::Options& o, const con::recording::Recording& recording) {
    std::optional<con::ScreenDump> dump;
    try {
        dump.emplace(o.dumpDirectory, recording.keys.size() + 1, o.dumpLimit);
    } catch (const std::exception& e) {
        return startError(e.what());
    }
    try {
        game::replayInMemory(recording, *dump, languageOf(o));
    } catch (const con::ProgramFailed& failure) {
        std::cerr << failure.message << '\n';
        return 1;
    }
    return 0;
}

int replayOnTerminal(const game::Options& o, const con::recording::Recording& recording) {
    return con::runOnTerminal("vimba", [&](con::Terminal& terminal) {
        con::TerminalPlayback playback(
            terminal, o.toEnd ? con::TerminalPlayback::Pace::toEnd : con::TerminalPlayback::Pace::paced);
        con::ReplayTerminal replay(recording, playback, &terminal);
        playGame(replay, languageOf(o));
    });
}

// The recording is read once, whole, before anything is shown, so that a bad
// file is refused with the terminal untouched.
int replay(const game::Options& o) {
    con::recording::Recording recording;
    try {
        recording = con::loadRecording(o.replayFile);
    } catch (const std::exception& e) {
        return startError(e.what());
    }
    return o.dumpDirectory.empty() ? replayOnTerminal(o, recording) : dumpReplay(o, recording);
}

int play(const game::Options& o) {
    std::optional<con::RecordingFile> file;
    if (!o.recordFile.empty()) {
        try {
            file.emplace(o.recordFile, o.force);
        } catch (const std::exception& e) {
            return startError(e.what());
        }
    }
    return con::runOnTerminal("vimba", [&](con::Terminal& terminal) {
        // The clock is read once, here, so that the recording holds the very
        // time the game is seeded from.
        const con::TimeOfDay clock = o.clock.value_or(terminal.timeOfDay());
        con::FixedClockTerminal seeded(terminal, clock);
        if (file) {
            file->start(con::recording::header(VIMBA_VERSION, clock));
            con::RecordingTerminal recording(seeded, *file);
            playGame(recording, languageOf(o));
        } else {
            playGame(seeded, languageOf(o));
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    game::Options o;
    try {
        o = game::parseOptions(args);
    } catch (const game::OptionError& e) {
        return usageError(e.what());
    }
    switch (o.action) {
        case game::Options::Action::help:
            return con::printAndEnd("vimba", game::kHelp);
        case game::Options::Action::version:
            return con::printAndEnd("vimba", "vimba " VIMBA_VERSION "\n");
        case game::Options::Action::replay:
            return replay(o);
        case game::Options::Action::play:
            return play(o);
    }
    return 0;
}
