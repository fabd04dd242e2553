// The game in English is the game in Finnish with other letters: the same
// games played in Finnish, in English and with every text marked give, at
// every picture, the same cells outside the texts, the same colours and
// cursor everywhere, and the same draws, tones and port writes. The marked
// games also show that every text goes through the catalogue: outside the
// marks and the room no letter is left. And every English text fits the
// cells of its Finnish one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "console/keys.hpp"
#include "console/language.hpp"
#include "console/recording.hpp"
#include "console/testing.hpp"
#include "game/english_texts.hpp"
#include "game_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using con::Language;

TEST(GameLanguage, EveryEnglishTextFitsItsFinnishWidth) {
    std::set<std::string_view> seen;
    for (const con::Translation& t : game::englishTexts()) {
        EXPECT_TRUE(seen.insert(t.finnish).second) << "twice: " << t.finnish;
        EXPECT_LE(t.english.size(), t.finnish.size()) << t.finnish << " / " << t.english;
        for (const char c : t.english) EXPECT_TRUE(c >= ' ' && c <= '~') << "not plain ASCII: " << t.english;
        // A key the text names in brackets stays the key.
        const auto open = t.finnish.find('[');
        if (open != std::string_view::npos && t.finnish.size() > open + 2 && t.finnish[open + 2] == ']') {
            EXPECT_EQ(t.english.substr(0, open + 3), t.finnish.substr(0, open + 3)) << t.english;
        }
    }
}

TEST(GameLanguage, TextsAreShownInTheirFinnishCells) {
    const auto shown = [](Language l, std::string_view fi) { return con::shownText(l, game::englishTexts(), fi); };
    EXPECT_EQ(shown(Language::finnish, "NIMI:"), "NIMI:");
    EXPECT_EQ(shown(Language::english, "NIMI:"), "NAME:");
    EXPECT_EQ(shown(Language::english, " olet tajuton "), " unconscious  ");
    EXPECT_EQ(shown(Language::english, "a"), " ");
    EXPECT_EQ(shown(Language::marked, "Rotu"), std::string(4, con::kTextMark));
    // A name the player typed is not in the catalogue and stays as typed.
    EXPECT_EQ(shown(Language::english, "Kulkija"), "Kulkija");
    EXPECT_EQ(shown(Language::marked, "Kulkija"), "Kulkija");
    // A message joined from padded pieces reads as one, in as many cells.
    EXPECT_EQ(con::closedUp(" bash rat    rat   missed"), " bash rat rat missed     ");
    EXPECT_EQ(con::closedUp(" you are at a door"), " you are at a door");
    EXPECT_EQ(con::closedUp("  "), "  ");
}

// A terminal that keeps every picture the program shows.
struct FrameKeeper : con::ScriptedTerminal {
    std::vector<con::Screen> frames;
    void present(const con::Screen& screen, bool cursorVisible) override {
        frames.push_back(screen);
        ScriptedTerminal::present(screen, cursorVisible);
    }
};

struct Played {
    std::vector<con::Screen> frames;
    std::uint32_t generator = 0;
    std::vector<con::ScriptedTerminal::ToneCall> tones;
    std::vector<std::pair<int, int>> ports;
};

Played play(const con::TimeOfDay& clock, const std::vector<std::string>& keys, Language language) {
    FrameKeeper term;
    term.setTimeOfDay(clock);
    for (const std::string& k : keys) term.script(k);
    con::Console console(term);
    con::Rng rng;
    game::Game g{{}, console, rng, language};
    try {
        game::run(g);
    } catch (const con::ProgramEnded&) {
    } catch (const con::ScriptExhausted&) {
    }
    return {term.frames, rng.x, term.tones(), term.ports()};
}

bool isLetter(std::uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == 0xE4; }

// The game's screen is up when the room's frame stands: its letters there
// are monsters, not texts.
bool inShownRoom(const con::Screen& s, int row, int col) {
    return row <= 9 && col <= 21 && s.at(1, 1).byte == '#' && s.at(9, 21).byte == '#';
}

// What is wrong with one cell of the Finnish, English and marked pictures;
// empty when nothing is.
std::string cellFault(const con::Cell& fi, const con::Cell& en, const con::Cell& marked, bool lettersAreFaults) {
    const auto sameLook = [](const con::Cell& a, const con::Cell& b) {
        return a.fg == b.fg && a.bg == b.bg && a.blink == b.blink;
    };
    if (!sameLook(fi, en) || !sameLook(fi, marked)) return "colours differ";
    if (marked.byte == static_cast<std::uint8_t>(con::kTextMark)) return {};
    if (fi.byte != en.byte || fi.byte != marked.byte) return "not a text's cell, yet its byte differs";
    if (lettersAreFaults && isLetter(marked.byte)) return "a text outside the catalogue";
    return {};
}

void expectSameGame(const std::string& what, const Played& fi, const Played& en, const Played& marked,
                    bool noLettersOutsideTexts) {
    SCOPED_TRACE(what);
    ASSERT_EQ(fi.frames.size(), en.frames.size());
    ASSERT_EQ(fi.frames.size(), marked.frames.size());
    EXPECT_EQ(fi.generator, en.generator) << "the draws";
    EXPECT_EQ(fi.generator, marked.generator) << "the draws";
    ASSERT_EQ(fi.tones.size(), en.tones.size());
    for (std::size_t i = 0; i < fi.tones.size(); ++i) {
        EXPECT_EQ(fi.tones[i].frequency, en.tones[i].frequency) << "tone " << i;
        EXPECT_EQ(fi.tones[i].seconds, en.tones[i].seconds) << "tone " << i;
    }
    EXPECT_EQ(fi.ports, en.ports);
    for (std::size_t n = 0; n < fi.frames.size(); ++n) {
        const con::Screen& f = fi.frames[n];
        const con::Screen& e = en.frames[n];
        const con::Screen& m = marked.frames[n];
        ASSERT_EQ(f.mode(), e.mode()) << "picture " << n;
        ASSERT_EQ(f.cursorRow(), e.cursorRow()) << "picture " << n;
        ASSERT_EQ(f.cursorCol(), e.cursorCol()) << "picture " << n;
        ASSERT_EQ(f.cursorRow(), m.cursorRow()) << "picture " << n;
        ASSERT_EQ(f.cursorCol(), m.cursorCol()) << "picture " << n;
        for (int row = 1; row <= con::kRows; ++row) {
            for (int col = 1; col <= f.width(); ++col) {
                const std::string fault = cellFault(f.at(row, col), e.at(row, col), m.at(row, col),
                                                    noLettersOutsideTexts && !inShownRoom(m, row, col));
                ASSERT_TRUE(fault.empty()) << "picture " << n << " (" << row << "," << col << "): " << fault << "\n"
                                           << con::rowText(f, row) << "\n" << con::rowText(e, row) << "\n"
                                           << con::rowText(m, row);
            }
        }
    }
}

void expectSameGameInEveryLanguage(const std::string& what, const con::TimeOfDay& clock,
                                   const std::vector<std::string>& keys, bool noLettersOutsideTexts) {
    expectSameGame(what, play(clock, keys, Language::finnish), play(clock, keys, Language::english),
                   play(clock, keys, Language::marked), noLettersOutsideTexts);
}

// The golden games: each aims at one thing (a level-up, a resurrection, a
// victory, the special monsters, every action). Their names are typed
// letters, so the letter check is left to the games below.
TEST(GameLanguage, TheGoldenGamesAreTheSameInEveryLanguage) {
    int games = 0;
    for (const auto& entry : fs::directory_iterator(GOLDEN_DIR)) {
        if (entry.path().extension() != ".rec") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        con::recording::Reader reader(in);
        std::vector<std::string> keys;
        while (const std::optional<std::string> key = reader.next()) keys.push_back(*key);
        expectSameGameInEveryLanguage(entry.path().filename().string(), reader.clock(), keys, false);
        ++games;
    }
    EXPECT_GT(games, 5);
}

// Random games with a name of digits, over every key the game and its menus
// answer (the help is not a game screen and has its own test).
TEST(GameLanguage, RandomGamesAreTheSameInEveryLanguageAndShowOnlyCataloguedTexts) {
    std::vector<std::string> pool;
    for (const char* key : {"8", "4", "6", "2", "8", "4", "6", "2", "5", ".", "a", "s", "z", "u", "k", ",", "j",
                            "t", "i", "d", "h", "1", "3", "7", "9", "0", "+", "-", "l", "p", "b", "x"})
        pool.emplace_back(key);
    std::mt19937 gen(20261225);
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    for (int game = 0; game < 24; ++game) {
        std::vector<std::string> keys = {"1", "4", "2", "\r"};
        keys.emplace_back(1, static_cast<char>('1' + game % 7));
        keys.emplace_back(1, static_cast<char>('1' + game % 9));
        for (int i = 0; i < 400; ++i) keys.push_back(pool[pick(gen)]);
        const con::TimeOfDay clock{game % 24, (game * 7) % 60, (game * 13) % 60, game * 4};
        expectSameGameInEveryLanguage("random game " + std::to_string(game), clock, keys, true);
    }
}

}  // namespace
