// The phases are stepped one by one to see how the game ended: the phase
// before `quit` names the outcome. A recording that runs out ends the replay
// the same way as the end of the game, before `quit` is reached.
#include "server/play/game_figures.hpp"

#include <cmath>

#include "console/console.hpp"
#include "console/cp437.hpp"
#include "console/recording.hpp"
#include "console/replay_terminal.hpp"
#include "game/game.hpp"
#include "game/vocabulary.hpp"

namespace server {

namespace {

std::string utf8Text(std::string_view codePageText) {
    std::string out;
    for (const char c : codePageText) out += con::cp437Glyph(static_cast<std::uint8_t>(c));
    return out;
}

std::string outcomeOf(game::Phase before) {
    switch (before) {
        case game::Phase::victory: return "victory";
        case game::Phase::death: return "death";
        default: return "quit";
    }
}

int whole(float value) { return static_cast<int>(std::lround(value)); }

}  // namespace

std::optional<GameFigures> figuresOfRecording(std::istream& in) {
    try {
        const con::recording::Recording recording = con::recording::readRecording(in);
        con::NoReplayControls controls;
        con::ReplayTerminal replay(recording, controls, nullptr);
        con::Console console(replay);
        con::Rng rng;
        game::Game g{{}, console, rng};
        GameFigures figures;
        game::Phase phase = game::Phase::characterCreation;
        try {
            for (;;) {
                const game::Phase next = game::step(g, phase);
                if (next == game::Phase::quit && !figures.finished) {
                    figures.finished = true;
                    figures.outcome = outcomeOf(phase);
                }
                phase = next;
            }
        } catch (const con::ProgramEnded&) {
        }
        const game::Player& p = g.state.player;
        figures.name = utf8Text(p.name);
        figures.race = utf8Text(game::raceText(p.race));
        figures.profession = utf8Text(game::professionText(p.profession));
        figures.level = whole(p.level);
        figures.turn = whole(p.turn);
        figures.points = whole(p.points);
        figures.keys = replay.keysDelivered();
        return figures;
    } catch (const con::recording::FormatError&) {
        return std::nullopt;
    } catch (const con::ProgramFailed&) {
        return std::nullopt;
    }
}

}  // namespace server
