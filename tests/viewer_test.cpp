// The viewer on the in-memory terminal, over small files given as bytes:
// rows, pages, dropped bytes, keys while streaming, and the files it must
// refuse. What the system says of real files is in linux_files_test.
#include "viewer/viewer.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "console/keys.hpp"
#include "console/testing.hpp"

namespace {

// `n` letters cycling through every shown byte, "A" to "z".
std::string letters(std::size_t n, std::size_t from = 0) {
    std::string out;
    for (std::size_t i = from; i < from + n; ++i) out += static_cast<char>('A' + i % 58);
    return out;
}

constexpr std::size_t kRow = 79;
constexpr std::size_t kPage = 20 * kRow;

enum class End { ended, waiting, failed };

struct Outcome {
    End end;
    std::string message;  // of a failure
};

using Rows = std::vector<std::pair<int, std::string>>;

// One run of the viewer on the in-memory terminal.
struct Viewer {
    con::ScriptedTerminal term;
    con::Console con{term};

    // Types `name` at the prompt, then presses `keys`, one for each wait.
    Outcome view(const std::string& name, const std::vector<std::string>& keys) {
        term.scriptText(name + "\r");
        for (const std::string& k : keys) term.script(k);
        try {
            viewer::runViewer(con);
        } catch (const con::ProgramEnded&) {
            return {End::ended, {}};
        } catch (const con::ScriptExhausted&) {
            return {End::waiting, {}};
        } catch (const con::ProgramFailed& failure) {
            return {End::failed, failure.message};
        }
    }

    // Every row of the viewport in the viewer's colours, black on light grey,
    // holding `rows` (row number, text from column 1) and spaces elsewhere.
    void expectRows(const Rows& rows) const {
        const con::Screen& screen = con.screen();
        std::string want;
        std::string got;
        for (int row = 1; row <= con::kViewportRows; ++row) {
            std::string line(con::kTextWidth, ' ');
            for (const auto& [r, text] : rows)
                if (r == row) line.replace(0, text.size(), text);
            want += line + "\n";
            got += con::rowText(screen, row) + "\n";
            for (int col = 1; col <= con::kTextWidth; ++col) {
                const con::Cell& cell = screen.at(row, col);
                ASSERT_TRUE(cell.fg == 0 && cell.bg == 7 && !cell.blink) << "(" << row << "," << col << ")";
            }
        }
        EXPECT_EQ(got, want);
    }
};

Rows fullPage() {
    Rows rows;
    for (int r = 1; r <= 20; ++r) rows.emplace_back(r, letters(kRow, static_cast<std::size_t>(r - 1) * kRow));
    return rows;
}

Rows fullPageAndPause() {
    auto rows = fullPage();
    rows.emplace_back(22, "[Enter]");
    return rows;
}

TEST(ViewerTest, StreamsLettersIntoRowsAndPages) {
    const std::string esc = con::keys::esc;
    struct Case {
        const char* what;
        std::string content;
        std::vector<std::string> keys;  // after the name
        End end;
        Rows rows;
    };
    const Case cases[] = {
        {"an empty file shows nothing; only Esc ends the wait", "", {"x", esc}, End::ended, {}},
        {"79 letters fill row 1", letters(79), {esc}, End::ended, {{1, letters(79)}}},
        {"the 80th letter opens row 2", letters(80), {esc}, End::ended, {{1, letters(79)}, {2, letters(1, 79)}}},
        {"a full page and no more letters does not pause", letters(kPage), {esc}, End::ended, fullPage()},
        {"one letter past a full page pauses at row 22", letters(kPage + 1), {}, End::waiting, fullPageAndPause()},
        {"a key turns the page onto a clean screen", letters(kPage + 1), {"x", esc}, End::ended,
         {{1, letters(1, kPage)}}},
        {"Esc at the pause ends the viewer on the full page", letters(kPage + 2), {esc}, End::ended,
         fullPageAndPause()},
        {"only the bytes A to z are shown",
         "Ab1 c,d\r\ne\t\xE4\xF6" "f{|}~@[\\]^_`Zz\x7F\x80\xFF" + std::string(1, '\0') + "0", {esc}, End::ended,
         {{1, "Abcdef[\\]^_`Zz"}}},
        {"letters on both sides of a read block", std::string(65535, ' ') + "Hi", {esc}, End::ended, {{1, "Hi"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Viewer v;
        v.term.addFile("kirja.txt", c.content);
        const Outcome outcome = v.view("kirja.txt", c.keys);
        EXPECT_EQ(outcome.end, c.end) << outcome.message;
        EXPECT_TRUE(v.term.scriptDone()) << "every scripted key is used";
        v.expectRows(c.rows);
    }
}

// Dropped bytes are skipped in bulk, in lanes, scan steps and read blocks:
// letters just before, on and just after each of those edges are all shown,
// in order.
TEST(ViewerTest, LettersAtEveryBlockEdgeAreShownInOrder) {
    struct Case {
        const char* what;
        std::size_t size;                   // bytes of filler, every one dropped
        std::vector<std::size_t> letterAt;  // offsets that hold a letter instead
    };
    const Case cases[] = {
        {"around the first lanes", 300, {0, 62, 63, 64, 65, 127, 128, 129, 191, 192}},
        {"a letter alone at the end of a lane", 64, {63}},
        {"around a scan step", 9000, {4094, 4095, 4096, 4097, 8191, 8192}},
        {"around a read block", 200000, {65534, 65535, 65536, 65537, 131071, 131072, 199999}},
        {"a letter alone at the end of a read block", 65536, {65535}},
        {"a letter alone after a block of nothing", 65537, {65536}},
        {"many letter-free blocks, then letters", 1000000, {999997, 999998, 999999}},
    };
    // The filler holds every dropped byte, those next to the kept range too.
    const std::string dropped = std::string("@{ \n\r\t09\x7f\x80\xff", 11) + std::string(1, '\0');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string content(c.size, ' ');
        for (std::size_t i = 0; i < c.size; ++i) content[i] = dropped[i % dropped.size()];
        std::string shown;
        for (std::size_t k = 0; k < c.letterAt.size(); ++k) {
            const char letter = k % 2 ? static_cast<char>('a' + k) : static_cast<char>('A' + k);
            content[c.letterAt[k]] = letter;
            shown += letter;
        }
        Viewer v;
        v.term.addFile("kirja.txt", content);
        EXPECT_EQ(v.view("kirja.txt", {con::keys::esc}).end, End::ended);
        v.expectRows(shown.empty() ? Rows{} : Rows{{1, shown}});
    }
}

// The keyboard is looked at while a long run of dropped bytes is skipped,
// so Esc there ends the viewer before the letters after the run.
TEST(ViewerTest, EscDuringALongRunOfDroppedBytesEndsBeforeTheLettersAfterIt) {
    Viewer v;
    v.term.addFile("kirja.txt", std::string(1000000, ' ') + "Hi");
    // Esc pressed at the third poll of the stream, once the name is typed and
    // the screen cleared.
    v.term.onPoll = [&v, streamPolls = 0](con::ScriptedTerminal& term, long) mutable {
        if (!term.scriptDone() || con::rowText(v.con.screen(), 1) != std::string(80, ' ')) return;
        if (++streamPolls == 3) term.typeAhead(con::keys::esc);
    };
    EXPECT_EQ(v.view("kirja.txt", {}).end, End::ended);
    v.expectRows({});
}

TEST(ViewerTest, EscWhileStreamingEndsTheViewerAfterAPageTurn) {
    Viewer v;
    v.term.addFile("kirja.txt", std::string(kPage, 'a') + "XYZWVU");
    // Esc pressed once the new page shows "XYZ": the next poll takes it.
    v.term.onPoll = [&v, pressed = false](con::ScriptedTerminal& term, long) mutable {
        if (!pressed && con::rowText(v.con.screen(), 1).starts_with("XYZ ")) {
            term.typeAhead(con::keys::esc);
            pressed = true;
        }
    };
    EXPECT_EQ(v.view("kirja.txt", {"x"}).end, End::ended);
    EXPECT_TRUE(v.term.scriptDone());
    v.expectRows({{1, "XYZ"}});
}

// A long file is left with one Esc at its first pause, not page by page.
TEST(ViewerTest, OneEscAtTheFirstPauseLeavesALongFile) {
    Viewer v;
    v.term.addFile("kirja.txt", letters(17 * kPage));
    EXPECT_EQ(v.view("kirja.txt", {con::keys::esc}).end, End::ended);
    EXPECT_TRUE(v.term.scriptDone());
    v.expectRows(fullPageAndPause());
}

// Esc at a pause of the directory listing ends the listing, and the prompt
// for the file name follows at once.
TEST(ViewerTest, EscAtTheListingsPauseGoesOnToThePrompt) {
    con::DirectoryContents dir{"/home/kirjasto", true, {{"kirja.txt", false}}};
    // Three screenfuls: paging on would take letters of the typed name.
    for (int i = 0; i < 400; ++i) dir.entries.push_back({"f" + std::to_string(1000 + i), false});
    Viewer v;
    v.term.addFile("kirja.txt", "Hei");
    v.term.setDirectory(dir);
    v.term.script(con::keys::esc);
    EXPECT_EQ(v.view("kirja.txt", {con::keys::esc}).end, End::ended);
    EXPECT_TRUE(v.term.scriptDone());
    v.expectRows({{1, "Hei"}});
}

TEST(ViewerTest, KeyWhileStreamingIsSwallowedWithoutPausing) {
    const std::string text = letters(200);
    Viewer v;
    v.term.addFile("kirja.txt", text);
    // "q" pressed once ten letters show.
    v.term.onPoll = [&v, &text, pressed = false](con::ScriptedTerminal& term, long) mutable {
        if (!pressed && con::rowText(v.con.screen(), 1) == text.substr(0, 10) + std::string(70, ' ')) {
            term.typeAhead("q");
            pressed = true;
        }
    };
    // The only scripted key is the Esc that ends the wait at the end of the file.
    EXPECT_EQ(v.view("kirja.txt", {con::keys::esc}).end, End::ended);
    EXPECT_TRUE(v.term.scriptDone());
    EXPECT_EQ(v.term.queued(), 0u);
    v.expectRows({{1, text.substr(0, 79)}, {2, text.substr(79, 79)}, {3, text.substr(158)}});
}

// The terminal's reason follows the name; a read that fails ends the viewer
// as an opening that fails does.
TEST(ViewerTest, RefusesWhatItCannotRead) {
    struct Case {
        std::string name;
        std::string message;
    };
    const Case cases[] = {
        {"kirja.txt", "selain: kirja.txt: No such file or directory"},
        {"kansio", "selain: kansio: Is a directory"},
        {"", "selain: no file name given"},
        {"rikki.txt", "selain: rikki.txt: Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("name \"" + c.name + "\"");
        Viewer v;
        v.term.refuseFile("kansio", "Is a directory");
        v.term.failReading("rikki.txt", "Input/output error");
        const Outcome outcome = v.view(c.name, {});
        EXPECT_EQ(outcome.end, End::failed);
        EXPECT_EQ(outcome.message, c.message);
    }
}

// The keyboard types code page 437 bytes; the name on disk is UTF-8.
TEST(ViewerTest, OpensANameTypedWithCodePageLetters) {
    Viewer v;
    v.term.addFile("p\xC3\xA4iv\xC3\xA4.txt", "Hei maailma");
    EXPECT_EQ(v.view("p\x84iv\x84.txt", {}).end, End::waiting);
    v.expectRows({{1, "Heimaailma"}});
}

}  // namespace

namespace {

// As a pager the viewer is given standard input open already: no listing, no
// prompt, the same pages, and the file closed at the end.
TEST(ViewerTest, AnOpenFileIsShownAtOnceWithoutListingOrPrompt) {
    Viewer v;
    v.term.addFile("kirja.txt", letters(kPage + 1));
    const con::FileOpening opened = v.term.openForReading("kirja.txt");
    ASSERT_GE(opened.file, 0);
    v.term.script("x");
    v.term.script(con::keys::esc);
    EXPECT_THROW(viewer::runViewerOn(v.con, opened.file, "standard input"), con::ProgramEnded);
    EXPECT_TRUE(v.term.scriptDone());
    v.expectRows({{1, letters(1, kPage)}});
}

}  // namespace
