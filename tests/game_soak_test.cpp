// Thousands of games on random keys, checked at every phase boundary: the
// player and the monsters stay where the rules keep them, the regeneration
// periods stay at 1 or more, nothing but the program's own end or the end of
// the keys stops a run, and no run stalls while keys remain.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "console/keys.hpp"
#include "game_fixture.hpp"

namespace {

using game::Phase;

// Keys the game knows, weighted towards moves, with every key a menu or
// prompt answers, plus keys it does not know.
std::vector<std::string> keyPool() {
    std::vector<std::string> pool;
    const auto add = [&](const std::string& key, int weight) { pool.insert(pool.end(), weight, key); };
    for (const char* move : {"8", "4", "6", "2"}) add(move, 12);
    for (const std::string& arrow : {con::keys::up, con::keys::down, con::keys::left, con::keys::right}) add(arrow, 4);
    for (const char* key : {"5", ".", "a", "A", "s", "S", "z", "Z", "u", "U", "k", "K", ",", "j", "J", "t", "T"})
        add(key, 2);
    for (const char* key : {"i", "I", "d", "D", "h", "H", "1", "3", "7", "9", "0"}) add(key, 2);
    // The answers of the sub-prompts: the mood screen's steps and the use
    // menu's items (its "z", the spell digits and the directions are above).
    for (const char* key : {"+", "-", "l", "L", "p", "P", "b", "B"}) add(key, 2);
    for (const std::string& junk : {std::string("x"), std::string("\r"), std::string(" "), std::string("\x7f"),
                                    con::keys::home, con::keys::function(1), std::string(1, '\0')})
        add(junk, 1);
    return pool;
}

// Creation keys, then `count` random keys; Esc only rarely, so most runs
// last until their keys are spent.
std::vector<std::string> randomRun(std::mt19937& gen, const std::vector<std::string>& pool, int count) {
    std::vector<std::string> keys = {"1"};
    const int nameKind = std::uniform_int_distribution<int>(0, 9)(gen);
    const std::string name = nameKind == 0 ? "QZX" : nameKind == 1 ? "" : "Soak";
    for (char c : name) keys.emplace_back(1, c);
    keys.emplace_back("\r");
    keys.emplace_back(1, static_cast<char>('1' + std::uniform_int_distribution<int>(0, 6)(gen)));
    keys.emplace_back(1, static_cast<char>('1' + std::uniform_int_distribution<int>(0, 8)(gen)));
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    std::uniform_int_distribution<int> escape(0, 999);
    for (int i = 0; i < count; ++i) keys.push_back(escape(gen) == 0 ? con::keys::esc : pool[pick(gen)]);
    return keys;
}

bool inside(float v, float lo, float hi) { return v >= lo && v <= hi; }

// The square one step outside a door, where a move through it leaves the player.
bool justOutsideADoor(const game::Player& p) {
    return (p.col == 11 && (p.row == 0 || p.row == 10)) || (p.row == 5 && (p.col == 0 || p.col == 22));
}

void checkState(const game::GameState& s, Phase next) {
    const game::Player& p = s.player;
    if (next == Phase::roomChange) {
        ASSERT_TRUE(justOutsideADoor(p)) << p.row << "," << p.col;
    } else {
        ASSERT_TRUE(inside(p.row, 1, 9) && inside(p.col, 1, 21)) << p.row << "," << p.col;
    }
    for (int slot = 1; slot <= game::kSlots; ++slot) {
        const game::MonsterSlot& m = s.room.monsters[slot - 1];
        if (m.health >= 1) {
            ASSERT_TRUE(inside(m.row, 2, 8) && inside(m.col, 2, 20))
                << "living slot " << slot << " at " << m.row << "," << m.col;
        } else {
            ASSERT_TRUE(inside(m.row, 1, 9) && inside(m.col, 1, 30))
                << "dead slot " << slot << " at " << m.row << "," << m.col;
        }
    }
    ASSERT_GE(p.iqRegenPeriod, 1);
    ASSERT_GE(p.healthRegenPeriod, 1);
}

// VIMBA_SOAK_RUNS asks for a longer soak than the default one of CI.
int soakRuns() {
    const char* runs = std::getenv("VIMBA_SOAK_RUNS");
    return runs && std::atoi(runs) > 0 ? std::atoi(runs) : 1000;
}

TEST(Soak, RandomKeysKeepTheGameInItsBounds) {
    const int kRuns = soakRuns();
    constexpr int kKeysPerRun = 200;
    // Unconscious stretches run many turns without a key.
    constexpr long kStepsWithoutKey = 20000;

    std::mt19937 gen(20240611);
    const std::vector<std::string> pool = keyPool();
    int endedByProgram = 0;
    long turns = 0;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        GameFixture f;
        const std::vector<std::string> keys = randomRun(gen, pool, kKeysPerRun);
        std::uniform_int_distribution<int> hour(0, 23), minute(0, 59), hundredth(0, 99);
        const int h = hour(gen);
        const int m = minute(gen);
        const int s = minute(gen);
        const int c = hundredth(gen);
        f.term.setTimeOfDay({h, m, s, c});
        // Each wait for a key takes the next one; their count is the progress.
        // A key is offered before every phase (for waits that do not poll,
        // such as the victory screen's) and at every poll.
        std::size_t used = 0;
        const auto offerKey = [&](con::ScriptedTerminal& t) {
            if (t.scriptDone() && t.queued() == 0 && used < keys.size()) t.script(keys[used++]);
        };
        f.term.onPoll = [&](con::ScriptedTerminal& t, long) { offerKey(t); };

        Phase phase = Phase::characterCreation;
        std::size_t usedBefore = 0;
        long stepsWithoutKey = 0;
        bool roomRolled = false;  // the records hold a game from the first room on
        try {
            for (;;) {
                roomRolled = roomRolled || phase == Phase::roomEntry;
                offerKey(f.term);
                phase = game::step(f.g, phase);
                turns += phase == Phase::turnStart;
                if (roomRolled) checkState(f.g.state, phase);
                if (testing::Test::HasFatalFailure()) return;
                stepsWithoutKey = used == usedBefore ? stepsWithoutKey + 1 : 0;
                usedBefore = used;
                ASSERT_LT(stepsWithoutKey, kStepsWithoutKey) << "stalled in phase " << static_cast<int>(phase);
            }
        } catch (const con::ProgramEnded&) {
            ++endedByProgram;
        } catch (const con::ScriptExhausted&) {
            ASSERT_EQ(used, keys.size()) << "phase " << static_cast<int>(phase);
        }
    }
    std::cout << kRuns << " runs, " << turns << " turns\n";
    // Esc, deaths and victories end some runs before their keys run out.
    EXPECT_GT(endedByProgram, 0);
}

}  // namespace
