// The advert picture, cell by cell, for clock times whose draw picks
// different slogans.
#include "advert/advert.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/numbers.hpp"
#include "console/testing.hpp"

namespace {

struct Seeded {
    con::TimeOfDay time;
    std::uint32_t stateAfterDraw;
};

// The first time of day whose seeding makes the first draw R(27) equal `value`,
// found the way the advert seeds: from the clock, then one draw.
std::optional<Seeded> timeForDraw(int value) {
    for (int h = 0; h < 24; ++h)
        for (int m = 0; m < 60; ++m)
            for (int s = 0; s < 60; ++s)
                for (int c = 0; c < 100; ++c) {
                    const con::TimeOfDay t{h, m, s, c};
                    con::Rng spare;
                    con::seedFromClock(spare, con::secondsSinceMidnight(t));
                    if (con::R(spare, 27) == value) return Seeded{t, spare.x};
                }
    return std::nullopt;
}

// The picture as it should look, painted region by region on a cleared screen
// (spaces, light grey on black, as the console starts).
class Picture {
public:
    void paint(int row, int col, std::string_view text, int fg, int bg, bool blink = false) {
        for (char c : text) {
            cells_[index(row, col++)] = con::Cell{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(fg),
                                                  static_cast<std::uint8_t>(bg), blink};
        }
    }
    const con::Cell& at(int row, int col) const { return cells_[index(row, col)]; }

private:
    static std::size_t index(int row, int col) { return static_cast<std::size_t>((row - 1) * con::kTextWidth + col - 1); }
    std::array<con::Cell, con::kRows * con::kTextWidth> cells_{};
};

Picture expectedPicture(std::string_view top, std::string_view bottom) {
    Picture p;
    const std::string blocks43(43, '\xDB');
    const std::string blocks45(45, '\xDB');
    // Green frame; the light shade ends each row: column 45 on the short top
    // and bottom rows, column 46 on rows 2 to 9.
    p.paint(1, 2, blocks43 + "\xB0", 2, 0);
    for (int row = 2; row <= 9; ++row) p.paint(row, 1, blocks45 + "\xB0", 2, 0);
    p.paint(10, 2, blocks43 + "\xB0", 2, 0);
    // Slogan light green on red; web line blinking black on grey; mail line
    // grey on blue. Rows 3, 6 and 8 keep only the frame.
    p.paint(4, 2, top, 10, 4);
    p.paint(5, 2, bottom, 10, 4);
    p.paint(7, 2, "   http://www.zandoviks.example.com/moxa/  ", 0, 7, true);
    p.paint(9, 2, "    <mailto:moxa@zandoviks.example.org>    ", 7, 1);
    // Alias red on green over the top edge, banner red on black below it,
    // blinking stars around the label and a yellow dollar after it.
    p.paint(1, 11, "MOXA-the God of weirdness", 4, 2);
    p.paint(2, 8, "    ZANDOVIKS   production    ", 4, 0);
    p.paint(2, 11, "*", 4, 0, true);
    p.paint(2, 21, "*", 4, 0, true);
    p.paint(2, 34, "$", 14, 0);
    p.paint(18, 1, " ", 14, 0);
    return p;
}

std::string differences(const con::Screen& screen, const Picture& want) {
    std::string out;
    for (int row = 1; row <= con::kRows; ++row)
        for (int col = 1; col <= con::kTextWidth; ++col) {
            const con::Cell& got = screen.at(row, col);
            const con::Cell& expected = want.at(row, col);
            if (got == expected) continue;
            out += "(" + std::to_string(row) + "," + std::to_string(col) + ") byte " + std::to_string(got.byte) +
                   " fg " + std::to_string(got.fg) + " bg " + std::to_string(got.bg) + " blink " +
                   std::to_string(got.blink) + ", want byte " + std::to_string(expected.byte) + " fg " +
                   std::to_string(expected.fg) + " bg " + std::to_string(expected.bg) + " blink " +
                   std::to_string(expected.blink) + "\n";
        }
    return out;
}

struct SloganCase {
    int draw;
    std::string_view top;
    std::string_view bottom;
};

TEST(Advert, DrawsTheWholePictureForTheSloganOfTheClockDraw) {
    const SloganCase cases[] = {
        {4, "    Ei semmoista bugia, jota emme tekisi   ", "  Ei semmoista lagia, jolla emme tienaisi  "},
        // Draws past the table show slogan 4 as well.
        {23, "    Ei semmoista bugia, jota emme tekisi   ", "  Ei semmoista lagia, jolla emme tienaisi  "},
        {9, "         Minne tahansa menemmekin          ", "            siell\xE4  me olemme              "},
        {11, "              Olisipa meill\xE4 motto         ", std::string_view(
                                                                  "                                           ")},
    };
    for (const SloganCase& c : cases) {
        SCOPED_TRACE("draw " + std::to_string(c.draw));
        ASSERT_EQ(c.top.size(), 43u);
        ASSERT_EQ(c.bottom.size(), 43u);
        const std::optional<Seeded> seeded = timeForDraw(c.draw);
        ASSERT_TRUE(seeded.has_value());

        con::ScriptedTerminal term;
        term.setTimeOfDay(seeded->time);
        con::Console con(term);
        // Leftovers of whatever ran before must be cleared away.
        con.locate(14, 5);
        con.printText("left over");
        con::Rng rng;
        EXPECT_THROW(advert::showAdvert(con, rng), con::ProgramEnded);

        EXPECT_EQ(rng.x, seeded->stateAfterDraw) << "seeded from the clock, then exactly one draw";
        EXPECT_EQ(differences(con.screen(), expectedPicture(c.top, c.bottom)), "") << con::snapshot(con.screen());
        EXPECT_EQ(con.screen().cursorRow(), 19);
        EXPECT_EQ(con.screen().cursorCol(), 1);
        ASSERT_EQ(term.ports().size(), 1u);
        EXPECT_EQ(term.ports()[0], std::make_pair(0x3F2, 0x1C));
        EXPECT_TRUE(term.ended());
    }
}

con::Screen advertIn(con::Language language, const con::TimeOfDay& time) {
    con::ScriptedTerminal term;
    term.setTimeOfDay(time);
    con::Console con(term);
    con::Rng rng;
    EXPECT_THROW(advert::showAdvert(con, rng, language), con::ProgramEnded);
    return con.screen();
}

// In English only the slogan's letters change: every slogan is in the
// catalogue (its cells all marked), and every other cell, every colour and
// the cursor are the Finnish picture's.
TEST(Advert, InEnglishOnlyTheSloganChanges) {
    for (int draw = 0; draw < 17; ++draw) {
        SCOPED_TRACE("draw " + std::to_string(draw));
        const std::optional<Seeded> seeded = timeForDraw(draw);
        ASSERT_TRUE(seeded.has_value());
        const con::Screen fi = advertIn(con::Language::finnish, seeded->time);
        const con::Screen en = advertIn(con::Language::english, seeded->time);
        const con::Screen marked = advertIn(con::Language::marked, seeded->time);
        EXPECT_EQ(fi.cursorRow(), en.cursorRow());
        EXPECT_EQ(fi.cursorCol(), en.cursorCol());
        for (int row = 1; row <= con::kRows; ++row) {
            for (int col = 1; col <= con::kTextWidth; ++col) {
                const con::Cell& a = fi.at(row, col);
                const con::Cell& b = en.at(row, col);
                const bool slogan = (row == 4 || row == 5) && col >= 2 && col <= 44;
                EXPECT_EQ(marked.at(row, col).byte == static_cast<std::uint8_t>(con::kTextMark), slogan)
                    << row << "," << col;
                EXPECT_TRUE(a.fg == b.fg && a.bg == b.bg && a.blink == b.blink) << row << "," << col;
                if (!slogan) {
                    EXPECT_EQ(a.byte, b.byte) << row << "," << col;
                }
            }
        }
    }
    const std::optional<Seeded> four = timeForDraw(4);
    ASSERT_TRUE(four.has_value());
    const con::Screen en = advertIn(con::Language::english, four->time);
    EXPECT_EQ(con::rowText(en, 4).substr(1, 43), "  No bug so bad that we would not make it  ");
    EXPECT_EQ(con::rowText(en, 5).substr(1, 43), " No lag so long that we would not sell it  ");
}

}  // namespace
