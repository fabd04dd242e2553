// vimba on a real terminal against the game run in memory. Random key
// scripts are typed in chunks; after every chunk the pane must show, cell for
// cell, the screen the in-memory game reaches with the same keys, and the
// last key must end both with the same picture. Any divergence of the real
// path (key decoding, frame writer, waits, keys typed ahead) shows up here.
// vimba seeds from the wall clock, so every time of day around its start is
// tried as the seed; later chunks must match with a time that fitted the first.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/console.hpp"
#include "console/cp437.hpp"
#include "console/keys.hpp"
#include "console/testing.hpp"
#include "game/game.hpp"
#include "harness.hpp"
#include "tmux_pane.hpp"

namespace terminal_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kVimba = VIMBA_PATH;
constexpr int kHundredthsPerDay = 8'640'000;

// One key press, or one typed text, as the game reads it and as tmux sends it.
struct Key {
    std::string pc;    // key text of the keyboard queue; for a typed text, one key per byte
    std::string sent;  // tmux key name, or the UTF-8 text of a typed text
    bool typed = false;
};

Key named(std::string pc, std::string tmuxName) { return {std::move(pc), std::move(tmuxName), false}; }

// A key whose character tmux could take for something else ("-" as an
// option, for one), sent as typed text.
Key literal(std::string text) { return {text, text, true}; }

// The keys a turn can get, weighted towards moves: waits, every command, the
// answers of the menus and prompts (digits, the mood screen's steps, the use
// menu's items, "z" to leave), unknown keys that beep, and the letters that
// also answer the level-up screen.
std::vector<Key> gameKeyPool() {
    struct Entry {
        Key key;
        int weight;
    };
    const std::vector<Entry> table = {
        {named("8", "8"), 6},
        {named("2", "2"), 6},
        {named("4", "4"), 6},
        {named("6", "6"), 6},
        {named(con::keys::up, "Up"), 3},
        {named(con::keys::down, "Down"), 3},
        {named(con::keys::left, "Left"), 3},
        {named(con::keys::right, "Right"), 3},
        {named("5", "5"), 2},
        {named(".", "."), 2},
        {named("x", "x"), 1},
        {named("i", "i"), 1},
        {named("d", "d"), 1},
        {named("h", "h"), 1},
        {named("s", "s"), 1},
        {named("a", "a"), 1},
        {named("A", "A"), 1},
        {named("S", "S"), 1},
        {named("z", "z"), 1},
        {named("Z", "Z"), 1},
        {named("u", "u"), 1},
        {named("U", "U"), 1},
        {named("k", "k"), 1},
        {named("K", "K"), 1},
        {literal(","), 1},
        {named("j", "j"), 1},
        {named("J", "J"), 1},
        {named("t", "t"), 1},
        {named("T", "T"), 1},
        {literal("+"), 1},
        {literal("-"), 1},
        {named("l", "l"), 1},
        {named("L", "L"), 1},
        {named("p", "p"), 1},
        {named("P", "P"), 1},
        {named("b", "b"), 1},
        {named("B", "B"), 1},
        {named("0", "0"), 1},
        {named("1", "1"), 1},
        {named("3", "3"), 1},
        {named("7", "7"), 1},
        {named("9", "9"), 1},
    };
    std::vector<Key> pool;
    for (const Entry& e : table) pool.insert(pool.end(), static_cast<std::size_t>(e.weight), e.key);
    return pool;
}

const Key kEsc = named(con::keys::esc, "Escape");

struct RunCase {
    const char* label;
    unsigned seed;
    // The name as typed (UTF-8) and as the game gets it (code page 437);
    // empty for random plain letters.
    std::string typedName;
    std::string nameBytes;
    std::string env;  // for the program's environment
};

std::ostream& operator<<(std::ostream& out, const RunCase& c) { return out << c.label; }

// "1", the name and Enter, a race and a profession, then 150 to 300 turn keys
// and Esc.
std::vector<Key> keyScript(std::mt19937& gen, const RunCase& c, std::size_t& creationKeys) {
    std::vector<Key> keys = {named("1", "1")};
    std::string typed = c.typedName;
    std::string bytes = c.nameBytes;
    if (typed.empty()) {
        static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        const int length = std::uniform_int_distribution<int>(3, 10)(gen);
        for (int i = 0; i < length; ++i) typed += kLetters[std::uniform_int_distribution<int>(0, 51)(gen)];
        bytes = typed;
    }
    keys.push_back({bytes, typed, true});
    keys.push_back(named(con::keys::enter, "Enter"));
    const std::string race(1, static_cast<char>('1' + std::uniform_int_distribution<int>(0, 6)(gen)));
    const std::string profession(1, static_cast<char>('1' + std::uniform_int_distribution<int>(0, 8)(gen)));
    keys.push_back(named(race, race));
    keys.push_back(named(profession, profession));
    creationKeys = keys.size();
    const std::vector<Key> pool = gameKeyPool();
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    const int count = std::uniform_int_distribution<int>(150, 300)(gen);
    for (int i = 0; i < count; ++i) keys.push_back(pool[pick(gen)]);
    keys.push_back(kEsc);
    return keys;
}

std::string describe(const std::vector<Key>& keys, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i) out += ' ';
        out += keys[i].typed ? "'" + keys[i].sent + "'" : keys[i].sent;
    }
    return out;
}

con::TimeOfDay timeOfDay(int hundredths) {
    return {hundredths / 360000, hundredths / 6000 % 60, hundredths / 100 % 60, hundredths % 100};
}

std::string clockText(int hundredths) {
    const con::TimeOfDay t = timeOfDay(hundredths);
    char text[64];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", t.hour, t.minute, t.second, t.hundredth);
    return text;
}

int hundredthsNow() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    tm local{};
    localtime_r(&t.tv_sec, &local);
    return (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 100 + static_cast<int>(t.tv_nsec / 10'000'000);
}

struct Model {
    con::Screen screen;
    bool ended = false;
};

// The game in memory from the time of day, with the first `count` keys.
Model runModel(int hundredths, const std::vector<Key>& keys, std::size_t count) {
    con::ScriptedTerminal term;
    term.setTimeOfDay(timeOfDay(hundredths));
    for (std::size_t i = 0; i < count; ++i) {
        if (keys[i].typed)
            term.scriptText(keys[i].pc);
        else
            term.script(keys[i].pc);
    }
    con::Console console(term);
    con::Rng rng;
    game::Game g{{}, console, rng};
    Model m;
    try {
        game::run(g);
    } catch (const con::ProgramEnded&) {
        m.ended = true;
    } catch (const con::ScriptExhausted&) {
    }
    m.screen = console.screen();
    return m;
}

// How many keys of `keys` the game reads up to its end (Esc, death or the
// victory screen). Should the last Esc land where it is ignored or taken as
// an answer, keys that leave every menu and prompt and another Esc are
// added: a stat letter for the level-up screen, "z" for the mood screen, "0"
// to cancel a spell, "1" for a direction prompt. At the command prompt "d"
// and "1" beep, and the spell menu that "z" opens is closed by the "0".
std::size_t keysToTheEnd(int hundredths, std::vector<Key>& keys, std::size_t notEnded) {
    for (int tries = 0; !runModel(hundredths, keys, keys.size()).ended; ++tries) {
        if (tries == 5) return 0;
        for (const char* k : {"d", "z", "0", "1"}) keys.push_back(named(k, k));
        keys.push_back(kEsc);
    }
    // With n keys the game ends; with notEnded it still waits.
    std::size_t n = keys.size();
    while (n - notEnded > 1) {
        const std::size_t mid = notEnded + (n - notEnded) / 2;
        (runModel(hundredths, keys, mid).ended ? n : notEnded) = mid;
    }
    return n;
}

// Waits until vimba waits for a key with one of `screens` on the pane, and
// returns the indices of the screens shown. Empty when the pane has stayed
// the same for two seconds while vimba waited, or after 20 seconds; then
// `closest` tells where the screen that matched longest first differs.
std::vector<std::size_t> awaitScreens(const TmuxPane& pane, pid_t pid, const std::vector<con::Screen>& screens,
                                      std::string& closest) {
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    PaneGrid last;
    auto sameSince = std::chrono::steady_clock::now();
    for (;;) {
        const bool waiting = waitsForKey(pid);
        const PaneGrid grid = pane.capture();
        std::vector<std::size_t> shown;
        std::optional<Mismatch> best;
        for (std::size_t i = 0; i < screens.size(); ++i) {
            const std::optional<Mismatch> m = firstMismatch(grid, screens[i]);
            if (!m)
                shown.push_back(i);
            else if (!best || std::make_pair(m->row, m->col) > std::make_pair(best->row, best->col))
                best = m;
        }
        if (waiting && !shown.empty()) return shown;
        const auto now = std::chrono::steady_clock::now();
        if (!(waiting && grid == last)) sameSince = now;
        if (now - sameSince >= 2s || now > giveUp) {
            closest = (best ? best->what : "") + "\n" + pane.text();
            return {};
        }
        last = grid;
        std::this_thread::sleep_for(30ms);
    }
}

// Sends keys[from, to): key names together, typed texts as literal text.
void send(const TmuxPane& pane, const std::vector<Key>& keys, std::size_t from, std::size_t to) {
    std::vector<std::string> names;
    for (std::size_t i = from; i < to; ++i) {
        if (!keys[i].typed) {
            names.push_back(keys[i].sent);
            continue;
        }
        if (!names.empty()) pane.sendKeysAtOnce(names);
        names.clear();
        pane.sendLiteral(keys[i].sent);
    }
    if (!names.empty()) pane.sendKeysAtOnce(names);
}

class VimbaAgainstModel : public ::testing::TestWithParam<RunCase> {};

TEST_P(VimbaAgainstModel, EveryChunkOfKeysShowsTheModelsScreen) {
    const RunCase& run = GetParam();
    std::mt19937 gen(run.seed);
    std::size_t creation = 0;
    std::vector<Key> keys = keyScript(gen, run, creation);

    Scratch s;
    const int before = hundredthsNow();
    TmuxPane pane(80, 25, recordingScript(s, shellQuote(kVimba), run.env));
    // The banner is up once the program has read the clock.
    ASSERT_TRUE(TmuxPane::waitFor([&] { return pane.text().find("1=Pelaa") != std::string::npos; }))
        << pane.text();
    int after = hundredthsNow();
    if (after < before) after += kHundredthsPerDay;  // started at midnight
    const pid_t pid = programPid(s);

    // The creation keys arrive at once, typed ahead of the prompts that read them.
    send(pane, keys, 0, creation);
    std::vector<int> times;
    std::vector<con::Screen> screens;
    for (int t = before - 50; t <= after + 50; ++t) {
        times.push_back((t + kHundredthsPerDay) % kHundredthsPerDay);
        screens.push_back(runModel(times.back(), keys, creation).screen);
    }
    std::string closest;
    std::vector<std::size_t> shown = awaitScreens(pane, pid, screens, closest);
    ASSERT_FALSE(shown.empty()) << "the first room is none of the model's for " << clockText(times.front())
                                << " to " << clockText(times.back()) << "; closest " << closest;
    std::vector<int> seeds;
    for (std::size_t i : shown) seeds.push_back(times[i]);

    const std::size_t end = keysToTheEnd(seeds.front(), keys, creation);
    ASSERT_GT(end, creation) << "the model never ends on " << describe(keys, keys.size());
    std::size_t sent = creation;
    while (sent + 1 < end) {
        const std::size_t chunk = std::min<std::size_t>(std::uniform_int_distribution<std::size_t>(15, 40)(gen),
                                                        end - 1 - sent);
        send(pane, keys, sent, sent + chunk);
        sent += chunk;
        screens.clear();
        for (int t : seeds) screens.push_back(runModel(t, keys, sent).screen);
        shown = awaitScreens(pane, pid, screens, closest);
        ASSERT_FALSE(shown.empty()) << "time " << clockText(seeds.front()) << ", keys " << describe(keys, sent)
                                    << "\nfirst difference " << closest;
        std::vector<int> still;
        for (std::size_t i : shown) still.push_back(seeds[i]);
        seeds = still;
    }

    // The last key alone: a lone Esc, or the key that closes the victory
    // screen, which counts only once the screen is up.
    send(pane, keys, sent, end);
    const Model last = runModel(seeds.front(), keys, end);
    ASSERT_TRUE(last.ended);
    ASSERT_TRUE(TmuxPane::waitFor([&] { return fs::exists(s.dir / "after"); }))
        << "vimba did not end after " << describe(keys, end) << "\n" << pane.text();
    EXPECT_EQ(slurp(s.dir / "rc"), "0\n");
    EXPECT_EQ(slurp(s.dir / "before"), slurp(s.dir / "after"));
    if (const std::optional<Mismatch> m = firstMismatch(pane.capture(), last.screen))
        ADD_FAILURE() << "last picture, time " << clockText(seeds.front()) << ", keys " << describe(keys, end) << "\n"
                      << m->what << "\n" << pane.text();
    const bool graphics = last.screen.mode() == con::Mode::graphics;
    const Cursor c = pane.cursor();
    EXPECT_TRUE(c.shown);
    EXPECT_EQ(c.row, last.screen.cursorRow());
    EXPECT_EQ(c.col, graphics ? 2 * last.screen.cursorCol() - 1 : last.screen.cursorCol());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, VimbaAgainstModel,
    ::testing::Values(RunCase{"PlainName", 5489, "", "", ""},
                      RunCase{"QuotedNameWithComma", 20240611, "\"Kalle, Iso\"", "\"Kalle, Iso\"", ""},
                      RunCase{"NameWithUmlaut", 77, "J\xc3\xa4rvi", "J\x84rvi", ""},
                      RunCase{"TrueColour", 31337, "", "", "COLORTERM=truecolor"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace terminal_test
