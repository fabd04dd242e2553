// vimba: the dungeon game on the terminal, from a given clock if asked, kept
// in the state folder (or recorded to a named file); a kept game continued;
// the kept games ranked; or a recorded game shown again, on the terminal or
// written down screen by screen.
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/continued_terminal.hpp"
#include "console/forwarding_terminal.hpp"
#include "console/playback.hpp"
#include "console/printable.hpp"
#include "console/recording.hpp"
#include "console/recording_terminal.hpp"
#include "console/replay_terminal.hpp"
#include "game/game.hpp"
#include "game/options.hpp"
#include "game/progress_terminal.hpp"
#include "game/replay.hpp"
#include "game/run_report.hpp"
#include "game/score_list.hpp"
#include "system/kept_games.hpp"
#include "system/own_command.hpp"
#include "system/run_on_terminal.hpp"
#include "system/recording_file.hpp"
#include "system/screen_dump.hpp"
#include "system/standard_output.hpp"
#include "system/terminal_session.hpp"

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

// The report is kept whatever way the run ends: it ends by an exception.
// A program that shows the game as it goes on may ask for its progress.
void playGame(con::Terminal& terminal, con::Language language, game::RunReport& report) {
    std::optional<game::ProgressTerminal> progress;
    if (const auto descriptor = game::progressDescriptor(std::getenv("VIMBA_PROGRESS")))
        progress.emplace(terminal, *descriptor);
    con::Console console(progress ? static_cast<con::Terminal&>(*progress) : terminal);
    con::Rng rng;
    game::Game g{{}, console, rng, language};
    if (progress) progress->follow(g.state.player, report.ending);
    try {
        game::run(g, report.ending);
    } catch (...) {
        report.player = g.state.player;
        throw;
    }
}

// How a recording given as a descriptor is named in messages.
std::string descriptorName(int descriptor) { return "recording (descriptor " + std::to_string(descriptor) + ")"; }

// A recording that the game goes on into: named by --record, or a new one
// in the state folder; none with --no-record or when the folder cannot be
// written, which `notKept` then says.
struct GameRecording {
    std::optional<con::RecordingFile> file;
    bool kept = false;  // in the state folder
    bool given = false;  // a descriptor: no name to go on with
    std::string notKept;
};

// A program that runs the game for someone else (the game server) says in
// its own words how the run ended: VIMBA_END_LINE=off leaves the lines out.
bool endLineWanted() {
    const char* setting = std::getenv("VIMBA_END_LINE");
    return setting == nullptr || std::string_view(setting) != "off";
}

// After the terminal is given back: why the game was not kept, if so, and
// how the run ended.
std::function<void(int, int, const std::function<void()>&)> sayHowItEnded(const game::RunReport& report,
                                                                         const GameRecording& recording) {
    return [&report, &recording](int status, int signal, const std::function<void()>& freshRow) {
        if (!endLineWanted()) return;
        freshRow();
        std::string why = recording.notKept;
        if (why.empty() && recording.file) why = recording.file->failure();
        if (!why.empty()) std::cerr << "vimba: the game is not kept: " << why << '\n';
        std::string goOn;
        if (recording.file && recording.file->failure().empty() && !recording.given) {
            const std::string& path = recording.file->path();
            // The newest kept game is the one a plain --resume goes on with.
            const std::vector<std::string> games =
                recording.kept ? con::keptGames(con::gameFolder()) : std::vector<std::string>{};
            const bool newest = !games.empty() && games.back() == path;
            const std::string vimba = game::shellWord(con::ownCommand("vimba"));
            goOn = newest ? vimba + " --resume" : vimba + " --resume " + game::shellWord(path);
        }
        std::cerr << game::endOfRunLine(report, signal, status == 1, goOn) << '\n';
    };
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
        game::replayOnDisplay(recording, terminal,
                              o.toEnd ? con::TerminalPlayback::Pace::toEnd : con::TerminalPlayback::Pace::paced,
                              languageOf(o), [] { return con::terminalSize().rows; });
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
    GameRecording recording;
    try {
        if (!o.recordFile.empty()) recording.file.emplace(o.recordFile, o.force);
        if (o.recordDescriptor >= 0) recording.file.emplace(o.recordDescriptor, descriptorName(o.recordDescriptor));
        recording.given = o.recordDescriptor >= 0;
    } catch (const std::exception& e) {
        return startError(e.what());
    }
    game::RunReport report;
    return con::runOnTerminal(
        "vimba",
        [&](con::Terminal& terminal) {
            // Made only once there is a terminal to play on.
            if (!recording.file && !o.noRecord) {
                try {
                    recording.file.emplace(con::newGameName(con::gameFolder()), false,
                                           con::RecordingFile::OnFailure::stopRecording);
                    recording.kept = true;
                } catch (const std::exception& e) {
                    recording.notKept = e.what();
                }
            }
            // The clock is read once, here, so that the recording holds the
            // very time the game is seeded from.
            const con::TimeOfDay clock = o.clock.value_or(terminal.timeOfDay());
            con::FixedClockTerminal seeded(terminal, clock);
            if (recording.file) {
                recording.file->start(con::recording::header(VIMBA_VERSION, clock));
                con::RecordingTerminal recorder(seeded, *recording.file);
                playGame(recorder, languageOf(o), report);
            } else {
                playGame(seeded, languageOf(o), report);
            }
        },
        sayHowItEnded(report, recording));
}

// The newest kept game that can go on: one whose replay ends neither in
// death nor in victory.
std::optional<std::string> newestUnfinished() {
    const std::vector<std::string> games = con::keptGames(con::gameFolder());
    for (auto it = games.rbegin(); it != games.rend(); ++it) {
        try {
            const game::ReplayResult r =
                game::replayInMemory(con::loadRecording(*it, con::recording::CutLine::drop));
            if (r.ending == game::Ending::running || r.ending == game::Ending::quit) return *it;
        } catch (const std::exception&) {
        }
    }
    return std::nullopt;
}

// The recording is replayed in memory to see where the game stands; the Esc
// that quit it, and a line cut off by a crash, are left out of the file,
// which is written anew (in one rename, once the game is back on the
// terminal; a descriptor's file cut back in one truncation) and then grows
// with the new keys.
int resume(const game::Options& o) {
    std::string path = o.resumeFile;
    con::recording::Recording recording;
    game::ReplayResult result;
    // Held from before the recording is read until the game ends: no other
    // game goes on with it meanwhile.
    std::optional<con::RecordingHold> hold;
    const bool given = o.resumeDescriptor >= 0;
    if (given) path = descriptorName(o.resumeDescriptor);
    try {
        if (given) {
            hold.emplace(o.resumeDescriptor, path);
            recording = con::loadRecording(o.resumeDescriptor, path, con::recording::CutLine::drop);
        } else {
            if (path.empty()) {
                const std::optional<std::string> newest = newestUnfinished();
                if (!newest) {
                    std::cerr << "vimba: no unfinished game in " << con::printable(con::gameFolder()) << '\n';
                    return 1;
                }
                path = *newest;
            }
            hold.emplace(path);
            recording = con::loadRecording(path, con::recording::CutLine::drop);
        }
        result = game::replayInMemory(recording);
    } catch (const con::RecordingHeld& e) {
        std::cerr << "vimba: " << e.what() << '\n';
        return 1;
    } catch (const std::exception& e) {
        return startError(e.what());
    }
    if (result.ending == game::Ending::death || result.ending == game::Ending::victory) {
        std::cerr << "vimba: " << con::printable(path) << ": the game ended in " << game::endingName(result.ending)
                  << "; there is nothing to go on with\n";
        return 1;
    }
    recording.keys.truncate(result.ending == game::Ending::quit ? result.keys - 1 : result.keys);
    GameRecording kept;
    kept.kept = o.resumeFile.empty() && !given;
    kept.given = given;
    try {
        if (given)
            kept.file.emplace(o.resumeDescriptor, path);
        else
            kept.file.emplace(path, true);
    } catch (const std::exception& e) {
        return startError(e.what());
    }
    game::RunReport report;
    return con::runOnTerminal(
        "vimba",
        [&](con::Terminal& terminal) {
            std::string text = con::recording::header(recording.programVersion, recording.clock);
            for (std::size_t i = 0; i < recording.keys.size(); ++i) text += con::recording::keyLine(recording.keys[i]);
            kept.file->start(text);
            con::RecordingTerminal recorder(terminal, *kept.file);
            con::ContinuedTerminal continued(recording, recorder);
            playGame(continued, languageOf(o), report);
        },
        sayHowItEnded(report, kept));
}

// Every kept game replayed; a file that is no recording is left out with a
// line saying why.
int scores(const game::Options& o) {
    std::string folder;
    try {
        folder = con::gameFolder();
    } catch (const std::exception& e) {
        std::cerr << "vimba: " << e.what() << '\n';
        return 1;
    }
    std::vector<game::ScoreEntry> entries;
    for (const std::string& file : con::keptGames(folder)) {
        try {
            entries.push_back({file, game::replayInMemory(con::loadRecording(file, con::recording::CutLine::drop))});
        } catch (const std::exception& e) {
            std::cerr << "vimba: " << e.what() << " (left out)\n";
        }
    }
    game::rankScores(entries);
    return con::printAndEnd("vimba", game::scoreTable(entries, languageOf(o)));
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
        case game::Options::Action::resume:
            return resume(o);
        case game::Options::Action::scores:
            return scores(o);
    }
    return 0;
}
