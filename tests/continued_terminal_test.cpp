// A game continued from its recording is the game it would have been: for a
// break after any key, the picture shown on going live and every screen and
// tone after it are those of the unbroken game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/continued_terminal.hpp"
#include "console/forwarding_terminal.hpp"
#include "console/keys.hpp"
#include "console/recording.hpp"
#include "console/testing.hpp"
#include "game/game.hpp"

namespace {

namespace keys = con::keys;

constexpr con::TimeOfDay kClock{10, 20, 30, 40};

// Creation, moves, waits, beeps (wrong keys), the help, mood and a level-up
// letter or two.
std::vector<std::string> gameKeys() {
    std::vector<std::string> k = {"1", "R", "e", "c", keys::enter, "9", "5"};
    const std::vector<std::string> turns = {"6", "6", keys::right, "2", "?", " ", "8", "x", "5", "t", "+",
                                            "Z", "4", "h", keys::function(1), "6", keys::down, "i", "6", "k"};
    for (int round = 0; round < 3; ++round) k.insert(k.end(), turns.begin(), turns.end());
    return k;
}

// The live terminal of a test, keeping the last picture it was shown.
struct Shown : con::ForwardingTerminal {
    using ForwardingTerminal::ForwardingTerminal;
    void present(const con::Screen& screen, bool cursorVisible) override {
        last = con::snapshot(screen);
        ForwardingTerminal::present(screen, cursorVisible);
    }
    std::string last;
};

struct Played {
    std::string screen;  // when the script ran out
    std::vector<con::ScriptedTerminal::ToneCall> tones;
    std::string firstLivePicture;
};

void play(con::Console& console) {
    con::Rng rng;
    game::Game g{{}, console, rng};
    try {
        game::run(g);
    } catch (const con::ScriptExhausted&) {
    } catch (const con::ProgramEnded&) {
    }
}

Played unbroken(const std::vector<std::string>& keys, std::size_t count) {
    con::ScriptedTerminal term;
    term.setTimeOfDay(kClock);
    for (std::size_t i = 0; i < count; ++i) term.script(keys[i]);
    con::Console console(term);
    play(console);
    return {con::snapshot(console.screen()), term.tones(), {}};
}

// The first `split` keys from the recording, the keys up to `count` typed live.
Played continued(const std::vector<std::string>& keys, std::size_t split, std::size_t count) {
    con::recording::Recording recording{kClock, "1.0.0", {}};
    for (std::size_t i = 0; i < split; ++i) recording.keys.push_back(keys[i]);
    con::ScriptedTerminal term;
    term.setTimeOfDay({1, 2, 3, 4});  // the recording's clock counts, not this one
    for (std::size_t i = split; i < count; ++i) term.script(keys[i]);
    Shown shown(term);
    con::ContinuedTerminal cont(recording, shown);
    con::Console console(cont);
    play(console);
    EXPECT_TRUE(cont.live());
    return {con::snapshot(console.screen()), term.tones(), shown.last};
}

TEST(ContinuedTerminal, AContinuedGameIsTheUnbrokenGameAfterABreakAtAnyKey) {
    const std::vector<std::string> keys = gameKeys();
    for (const std::size_t split : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{12}, std::size_t{30},
                                    keys.size() - 10}) {
        SCOPED_TRACE("break after key " + std::to_string(split));
        const Played atBreak = unbroken(keys, split);
        // Going live shows the picture as it stood, and nothing was sounded.
        const Played resumed = continued(keys, split, split);
        EXPECT_EQ(resumed.firstLivePicture, atBreak.screen);
        EXPECT_TRUE(resumed.tones.empty());
        for (std::size_t count = split + 1; count <= split + 10; ++count) {
            const Played whole = unbroken(keys, count);
            const Played part = continued(keys, split, count);
            ASSERT_EQ(part.screen, whole.screen) << "after key " << count;
            // The tones of the live part are the unbroken game's last ones.
            ASSERT_LE(part.tones.size(), whole.tones.size());
            const std::size_t before = whole.tones.size() - part.tones.size();
            EXPECT_EQ(before, atBreak.tones.size()) << "after key " << count;
            for (std::size_t t = 0; t < part.tones.size(); ++t) {
                EXPECT_EQ(part.tones[t].frequency, whole.tones[before + t].frequency);
                EXPECT_DOUBLE_EQ(part.tones[t].seconds, whole.tones[before + t].seconds);
            }
        }
    }
}

}  // namespace
