// The key help at the command prompt: shown over the room, then the legend's
// two pages a key each (Esc leaves at once), and then the game goes on
// exactly as if none of those keys had been pressed. The legend names every
// monster of the table with its glyphs, every item and every spell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.hpp"
#include "game/help.hpp"
#include "game/monster_table.hpp"
#include "game_fixture.hpp"

namespace {

namespace keys = con::keys;

// Each scripted game in these tests is given this same time of day before it runs, so two runs
// compared with each other can differ only in their keys.
constexpr con::TimeOfDay kClock{8, 15, 0, 25};

// The traces two runs are compared by. Tones and ports are kept only as counts, so two runs that
// made the same number of them with different values still compare equal.
struct Outcome {
    std::string screen;
    int cursorRow = 0;
    int cursorCol = 0;
    int foreground = 0;
    int background = 0;
    std::uint32_t generator = 0;
    std::size_t tones = 0;
    std::size_t ports = 0;
    float turn = 0;
    std::string key;
    std::string message;
    bool ended = false;
};

// Runs a fresh game on the given keys. Running out of script is the normal way to halt a game at a
// prompt, so that catch does nothing and the state reached by then is read out below. Another kind
// of exception escapes and fails the test.
Outcome play(const std::vector<std::string>& keys) {
    GameFixture f;
    f.term.setTimeOfDay(kClock);
    for (const std::string& k : keys) f.term.script(k);
    Outcome o;
    try {
        game::run(f.g);
    } catch (const con::ProgramEnded&) {
        o.ended = true;
    } catch (const con::ScriptExhausted&) {
    }
    // The fixture is declared outside the try block, so it outlives the exception, and its screen,
    // generator and state still hold what they held when the game stopped.
    const con::Screen& s = f.con.screen();
    o.screen = con::snapshot(s);
    o.cursorRow = s.cursorRow();
    o.cursorCol = s.cursorCol();
    o.foreground = s.foreground();
    o.background = s.background();
    // Equal states mean equal draws from here on, so a draw made by the help would show here even
    // if the screen looked the same.
    o.generator = f.rng.x;
    o.tones = f.term.tones().size();
    o.ports = f.term.ports().size();
    o.turn = f.g.state.player.turn;
    o.key = f.g.state.key;
    o.message = f.g.state.message;
    return o;
}

// EXPECT rather than ASSERT lets one call report each field that differs.
void expectSame(const Outcome& a, const Outcome& b, const std::string& where) {
    EXPECT_EQ(a.screen, b.screen) << where;
    EXPECT_EQ(a.cursorRow, b.cursorRow) << where;
    EXPECT_EQ(a.cursorCol, b.cursorCol) << where;
    EXPECT_EQ(a.foreground, b.foreground) << where;
    EXPECT_EQ(a.background, b.background) << where;
    EXPECT_EQ(a.generator, b.generator) << where;
    EXPECT_EQ(a.tones, b.tones) << where;
    EXPECT_EQ(a.ports, b.ports) << where;
    EXPECT_EQ(a.turn, b.turn) << where;
    EXPECT_EQ(a.key, b.key) << where;
    EXPECT_EQ(a.message, b.message) << where;
    EXPECT_EQ(a.ended, b.ended) << where;
}

// One string is one key press, so the text is spelled a letter at a time and closed with enter.
// The list ends exactly at the first command prompt; the tests add their own keys after it.
const std::vector<std::string> kCreation = {"1", "A", "i", "n", "o", keys::enter, "2", "1"};
const std::vector<std::string> kTurns = {"6", "6", "2", "x", "8", keys::left, "5", "6", "6", "2", "2", "4"};

// Two scripts grow side by side and both are replayed from the start after each step. The help
// visits stay in the helped script, so a small trace left by an early one is carried into the
// later comparisons.
TEST(Help, TheGameGoesOnAsIfHelpAndItsClosingKeyWereNeverPressed) {
    std::vector<std::string> plain = kCreation;
    std::vector<std::string> helped = kCreation;
    // Through both legend pages, or out at once with Esc on any page.
    const std::vector<std::string> helpKeys[] = {{"?", "z", "6", "z"}, {keys::function(1), "6", keys::esc},
                                                 {"?", keys::esc}, {"?", "?", "?", "?"}};
    // At i = 0 the first half of the condition below is already true, so kTurns[i - 1] is not read
    // before the start of the list.
    for (std::size_t i = 0; i < kTurns.size(); ++i) {
        // Help at a fresh prompt and right after a beep, which reads again.
        if (i % 3 == 0 || kTurns[i - 1] == "x") {
            // Help opens at i = 0, 3, 4, 6 and 9, where 4 comes from the x at index 3. Modulo 4
            // these pick scripts 0, 3, 0, 2 and 1, so each script is used. Changing the length or
            // order of kTurns can lose that cover.
            const auto& h = helpKeys[i % 4];
            // A script must end exactly back at the prompt: a key left over would be taken as a
            // command, and one too few would swallow the next key of kTurns.
            helped.insert(helped.end(), h.begin(), h.end());
            expectSame(play(helped), play(plain), "help closed after " + std::to_string(plain.size()) + " keys");
        }
        plain.push_back(kTurns[i]);
        helped.push_back(kTurns[i]);
        expectSame(play(helped), play(plain), "after " + std::to_string(plain.size()) + " keys");
    }
    // At the prompt Esc ends the game, while inside the help it only closes the help. The ended
    // check below thus shows that this Esc reached the prompt and was not used up by an open page.
    plain.push_back(keys::esc);
    helped.push_back(keys::esc);
    const Outcome end = play(helped);
    EXPECT_TRUE(end.ended);
    expectSame(end, play(plain), "at the end");
}

TEST(Help, TheHelpShowsOverTheRoomOnRowsOneToTwentyFour) {
    std::vector<std::string> keys = kCreation;
    keys.push_back("?");
    GameFixture f;
    f.term.setTimeOfDay(kClock);
    for (const std::string& k : keys) f.term.script(k);
    // The baseline is a second game stopped one key earlier, since i + 1 leaves out the "?". With
    // the same clock and keys it has made the tones f makes before the help opens, so an equal
    // count at the end means the help was silent.
    const std::size_t tones = [&] {
        GameFixture before;
        before.term.setTimeOfDay(kClock);
        for (std::size_t i = 0; i + 1 < keys.size(); ++i) before.term.script(keys[i]);
        EXPECT_THROW(game::run(before.g), con::ScriptExhausted);
        return before.term.tones().size();
    }();
    EXPECT_THROW(game::run(f.g), con::ScriptExhausted);
    const con::Screen& s = f.con.screen();
    EXPECT_NE(con::rowText(s, 1).find("keys"), std::string::npos) << con::snapshot(s);
    const std::string all = con::snapshot(s);
    for (const char* word : {"Esc", "F1", "shoot", "spin kick", "spell", "yoga", "mood", "pick up", "wait", "move"})
        EXPECT_NE(all.find(word), std::string::npos) << word;
    EXPECT_EQ(con::rowText(s, 25), std::string(80, ' '));
    // Nothing printed wrapped into the next row: the key column and the words
    // column start every line.
    for (int row = 3; row <= 24; ++row) {
        const std::string text = con::rowText(s, row);
        EXPECT_EQ(text[0], ' ') << row;
    }
    EXPECT_EQ(f.term.tones().size(), tones);
}

TEST(Help, QuestionMarkAndF1AtTheTitleAreIgnoredLikeAnyOtherKey) {
    std::vector<std::string> plain = kCreation;
    std::vector<std::string> pressed = {"?", keys::function(1)};
    // The extra keys go in front, so if the title took either as a choice, the creation keys would
    // be read out of step and the outcomes would part.
    pressed.insert(pressed.end(), kCreation.begin(), kCreation.end());
    expectSame(play(pressed), play(plain), "title");
    EXPECT_TRUE(game::isHelpKey("?"));
    EXPECT_TRUE(game::isHelpKey(keys::function(1)));
    EXPECT_FALSE(game::isHelpKey(keys::function(2)));
    EXPECT_FALSE(game::isHelpKey("/"));
}

// In English the help speaks English alone, in the same rows and columns.
TEST(Help, InEnglishTheHelpIsInEnglish) {
    std::vector<std::string> keys = kCreation;
    keys.push_back("?");
    GameFixture f;
    f.g.language = con::Language::english;
    f.term.setTimeOfDay(kClock);
    for (const std::string& k : keys) f.term.script(k);
    EXPECT_THROW(game::run(f.g), con::ScriptExhausted);
    const con::Screen& s = f.con.screen();
    EXPECT_EQ(con::rowText(s, 1).substr(0, 12), " VIMBA: keys");
    EXPECT_EQ(con::rowText(s, 3).substr(0, 45), " 8 4 6 2, arrows move; into a monster: attack");
    const std::string all = con::snapshot(s);
    // The blanks around the slash are part of the search, so a slash without them would not fail
    // this check.
    for (const char* finnish : {" / ", "tai", "nuotio", "paina"}) EXPECT_EQ(all.find(finnish), std::string::npos) << finnish;
    // Index 17 is column 18. The blank after \x0F also ends the escape, which would otherwise take
    // in the c of campfire as a hex digit.
    EXPECT_EQ(con::rowText(s, 17).substr(17, 46), "you               \x0F campfire            + door");
}

// The screen after "?" and then `turns` more keys, in `language`.
con::Screen helpPage(int turns, con::Language language) {
    std::vector<std::string> keys = kCreation;
    keys.push_back("?");
    // With turns at 0 the key help stays up, 1 gives the monsters and 2 the items and spells. A
    // third key would close the help. A negative count would turn into a huge one in the cast.
    keys.insert(keys.end(), static_cast<std::size_t>(turns), " ");
    GameFixture f;
    f.g.language = language;
    f.term.setTimeOfDay(kClock);
    for (const std::string& k : keys) f.term.script(k);
    EXPECT_THROW(game::run(f.g), con::ScriptExhausted);
    // The screen belongs to the console inside f, so it has to be returned by value.
    return f.con.screen();
}

// Where `glyph` stands right before `name` on the page: the glyph's column
// and colour, or nothing.
bool glyphBeforeName(const con::Screen& s, char glyph, int color, std::string_view name) {
    for (int row = 1; row <= 24; ++row) {
        const std::string text = con::rowText(s, row);
        for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
            // With the name at index 10, which is column 11, the loop looks at columns 7, 8 and 9.
            // The glyph may stand two to four columns ahead; the column right before the name is
            // not looked at.
            for (int col = static_cast<int>(at) - 4; col < static_cast<int>(at) - 1; ++col) {
                if (col < 0) continue;
                const con::Cell& cell = s.at(row, col + 1);
                // A plain char can be signed, so without the cast a glyph above 127 could be
                // negative and never match.
                if (cell.byte == static_cast<std::uint8_t>(glyph) && cell.fg == color) return true;
            }
        }
    }
    return false;
}

TEST(Help, TheLegendShowsEveryMonsterWithItsGlyphsAndEveryItemAndSpell) {
    for (const con::Language language : {con::Language::finnish, con::Language::english}) {
        const bool english = language == con::Language::english;
        SCOPED_TRACE(english ? "English" : "Finnish");
        const con::Screen monsters = helpPage(1, language);
        EXPECT_NE(con::rowText(monsters, 1).find(english ? "monsters" : "hirvi\x94t"), std::string::npos)
            << con::snapshot(monsters);
        for (int slot = 1; slot <= 9; ++slot) {
            for (int kind = 1; kind <= 6; ++kind) {
                const game::MonsterKind& m = game::monsterKind(slot, kind);
                // Trailing blanks of a table name are cut off, so the legend need not print them.
                // The loop relies on each name holding at least one character that is not a blank.
                std::string name = con::shownText(language, game::englishTexts(), m.name);
                while (name.back() == ' ') name.pop_back();
                // A fixed colour is checked as it stands and a rolled one is expected in 15. The
                // -1 marks kinds with no single colour to expect, for which only the name is
                // looked for.
                const int color = m.colour == game::MonsterKind::Colour::fixed ? m.base
                                  : m.colour == game::MonsterKind::Colour::rolled ? 15
                                                                                  : -1;
                if (color < 0) {
                    EXPECT_NE(con::snapshot(monsters).find(name), std::string::npos) << name;
                    continue;
                }
                EXPECT_TRUE(glyphBeforeName(monsters, m.glyph, color, name)) << name << " " << m.glyph;
            }
        }
        const std::string items = con::snapshot(helpPage(2, language));
        const std::vector<std::string_view> words =
            english ? std::vector<std::string_view>{"plaster", "duct tape", "fire toy", "lightning toy", "bottle",
                                                    "banjo", "crossbow", "ammo", "earthquake", "heals"}
                    : std::vector<std::string_view>{"Laastari", "Jesse-teippi", "Tulilelu", "Salamalelu", "Pullo",
                                                    "Banjo", "Jalkajousi", "Ammuksia", "AfinoKeenoff", "Micro$oft"};
        for (const std::string_view w : words) EXPECT_NE(items.find(w), std::string::npos) << w;
        // Nothing wrapped: every row of both pages starts with a blank.
        for (const con::Screen& page : {monsters, helpPage(2, language)}) {
            for (int row = 1; row <= 24; ++row) EXPECT_EQ(con::rowText(page, row)[0], ' ') << row;
            EXPECT_EQ(con::rowText(page, 25), std::string(80, ' '));
        }
    }
}

}  // namespace
