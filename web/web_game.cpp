/*
 * Plays a game on a host's terminal, from the start or onward from a recording, and turns the
 * exception that ends it into a status and message. Both entry points stack terminal wrappers over
 * one WebTerminal, hand the host the opening text of the recording, then let play run the game
 * while a key log sends the host a line for each key recorded. The opening text must go out before
 * play starts, since the key lines follow it.
 */
#include "web/web_game.hpp"

#include <exception>
#include <sstream>

#include "console/continued_terminal.hpp"
#include "console/forwarding_terminal.hpp"
#include "console/recording.hpp"
#include "console/recording_terminal.hpp"
#include "game/game.hpp"
#include "game/replay.hpp"
#include "web/web_terminal.hpp"

namespace web {

namespace {

class HostKeyLog final : public con::KeyLog {
public:
    explicit HostKeyLog(Host& host) : host_(host) {}
    void keyPressed(const std::string& key) override { host_.keyRecorded(con::recording::keyLine(key)); }

private:
    Host& host_;
};

// Runs the game to its end, which is always an exception.
GameEnd play(con::Terminal& terminal, con::Language language) {
    try {
        con::Console console(terminal);
        con::Rng rng;
        game::Game g{{}, console, rng, language};
        game::run(g);
    } catch (const con::ProgramEnded&) {
        return {};
    } catch (const con::ProgramFailed& failure) {
        return {1, failure.message};
    } catch (const std::exception& e) {
        return {1, std::string("vimba: ") + e.what()};
    }
}

}  // namespace

GameEnd playNewGame(Host& host, con::Language language) {
    WebTerminal terminal(host);
    // Read once, so that the recording holds the very time the game is
    // seeded from.
    const con::TimeOfDay clock = host.timeOfDay();
    con::FixedClockTerminal seeded(terminal, clock);
    host.recordingStarted(con::recording::header(VIMBA_VERSION, clock));
    HostKeyLog log(host);
    con::RecordingTerminal recorder(seeded, log);
    return play(recorder, language);
}

GameEnd continueGame(Host& host, std::string_view recordingText, con::Language language) {
    con::recording::Recording recording;
    game::ReplayResult result;
    try {
        std::istringstream in{std::string(recordingText)};
        recording = con::recording::readRecording(in, con::recording::CutLine::drop);
        result = game::replayInMemory(recording);
    } catch (const std::exception& e) {
        return {1, std::string("vimba: ") + e.what()};
    }
    // Checked before recordingStarted, so a refused game sends the host no recording.
    if (result.ending == game::Ending::death || result.ending == game::Ending::victory)
        return {1, "vimba: the game ended in " + std::string(game::endingName(result.ending)) +
                       "; there is nothing to go on with"};
    // A quit game's last key is the one that quit it, so it is dropped: with 41 keys replayed, 40
    // are kept. After another ending, only keys beyond those replayed are cut.
    recording.keys.truncate(result.ending == game::Ending::quit ? result.keys - 1 : result.keys);
    std::string text = con::recording::header(recording.programVersion, recording.clock);
    for (std::size_t i = 0; i < recording.keys.size(); ++i) text += con::recording::keyLine(recording.keys[i]);
    host.recordingStarted(text);
    WebTerminal terminal(host);
    HostKeyLog log(host);
    con::RecordingTerminal recorder(terminal, log);
    // The recorder sits beneath the continued terminal, as the old keys are already in the text
    // sent above and must not be logged twice.
    con::ContinuedTerminal continued(recording, recorder);
    return play(continued, language);
}

}  // namespace web
