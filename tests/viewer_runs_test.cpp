// The viewer's stream on a terminal that says when its queue is empty, as
// the real one does: between two looks at the keyboard the letters go onto
// a row in runs. A run must leave what the passes one by one leave: the same
// cells and cursor, one letter a pass, keys acted on at the pass that looks,
// pages turned and files ending inside a run as elsewhere.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/keys.hpp"
#include "console/testing.hpp"
#include "viewer/viewer.hpp"

namespace {

constexpr std::size_t kRow = 79;
constexpr std::size_t kPage = 20 * kRow;

std::string letters(std::size_t n, std::size_t from = 0) {
    std::string out;
    for (std::size_t i = from; i < from + n; ++i) out += static_cast<char>('A' + i % 58);
    return out;
}

// The viewport as text, the cursor and how the run ended.
struct Picture {
    std::string rows;
    int cursorRow = 0;
    int cursorCol = 0;
    bool ended = false;
    bool allKeysUsed = false;
    friend bool operator==(const Picture&, const Picture&) = default;
};

struct Stream {
    con::ScriptedTerminal term;
    con::Console con{term};

    Picture view(const std::string& content, const std::vector<std::string>& keys) {
        term.addFile("kirja.txt", content);
        term.scriptText("kirja.txt\r");
        for (const std::string& k : keys) term.script(k);
        Picture p;
        try {
            viewer::runViewer(con);
        } catch (const con::ProgramEnded&) {
            p.ended = true;
        } catch (const con::ScriptExhausted&) {
        }
        for (int row = 1; row <= con::kViewportRows; ++row) p.rows += con::rowText(con.screen(), row) + "\n";
        p.cursorRow = con.screen().cursorRow();
        p.cursorCol = con.screen().cursorCol();
        p.allKeysUsed = term.scriptDone();
        return p;
    }

    std::size_t lettersShown() const {
        std::size_t n = 0;
        for (int row = 1; row <= 20; ++row)
            for (int col = 1; col <= con::kTextWidth; ++col) n += con.screen().at(row, col).byte != ' ';
        return n;
    }
};

// Filler of dropped bytes with clusters of letters around scan steps (4096)
// and read blocks (65536).
std::string clustered() {
    std::string content(200000, ' ');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = "@{ \n\r9\x80"[i % 7];
    const std::size_t at[] = {0, 3990, 4095, 8191, 12287, 65400, 65535, 69631, 131000, 199950};
    for (std::size_t k = 0; k < std::size(at); ++k)
        for (std::size_t i = 0; i < 50 + 40 * (k % 3) && at[k] + i < content.size(); ++i)
            content[at[k] + i] = static_cast<char>('a' + (k + i) % 26);
    // Lone letters exactly a scan step apart, and one past it.
    content[150000] = 'Q';
    content[150000 + 4096] = 'R';
    content[150000 + 4096 + 4097] = 'S';
    return content;
}

TEST(ViewerRuns, LeaveWhatThePassesOneByOneLeave) {
    const std::string esc = con::keys::esc;
    struct Case {
        const char* what;
        std::string content;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"a file ending inside a run", letters(1500), {esc}},
        {"a file ending inside the first run", letters(3), {esc}},
        {"a page boundary inside a run", letters(kPage + 100), {"x", esc}},
        {"three pages, the last ending mid-row", letters(3 * kPage + 41), {"x", "y", "z", esc}},
        {"Esc at a pause", letters(2 * kPage + 5), {esc}},
        {"letters around scan steps and read blocks", clustered(), {esc}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stream onePassAtATime;
        Stream inRuns;
        inRuns.term.reportEmptyQueue();
        const Picture want = onePassAtATime.view(c.content, c.keys);
        const Picture got = inRuns.view(c.content, c.keys);
        EXPECT_TRUE(want.ended && want.allKeysUsed);
        EXPECT_EQ(got, want);
    }
}

// With the queue known empty the keyboard is looked at every 64th pass (here
// every clock reading finds a millisecond gone, so each look collects what
// was typed), and each pass takes one letter, in a run or not.
TEST(ViewerRuns, EveryPassBetweenTwoLooksTakesOneLetter) {
    Stream r;
    r.term.reportEmptyQueue();
    r.term.advanceAtEveryReading(0.002);
    std::vector<std::size_t> shownAtLooks;
    r.term.onCollect = [&](con::ScriptedTerminal&) {
        if (r.lettersShown() > 0) shownAtLooks.push_back(r.lettersShown());
    };
    const std::string text = letters(1500);
    r.term.addFile("kirja.txt", text);
    r.term.scriptText("kirja.txt\r");
    r.term.script(con::keys::esc);
    EXPECT_THROW(viewer::runViewer(r.con), con::ProgramEnded);
    ASSERT_GE(shownAtLooks.size(), 20u);
    for (std::size_t i = 1; i < shownAtLooks.size() && shownAtLooks[i] < text.size(); ++i)
        EXPECT_EQ(shownAtLooks[i] - shownAtLooks[i - 1], 64u) << "look " << i;
    EXPECT_EQ(r.lettersShown(), text.size());
}

// A key pressed while letters stream is acted on at the next look: Esc ends
// the viewer before that pass's letter, any other key is swallowed.
TEST(ViewerRuns, AKeyIsTakenAtTheLookAfterItCame) {
    for (const bool esc : {true, false}) {
        SCOPED_TRACE(esc ? "Esc" : "x");
        Stream r;
        r.term.reportEmptyQueue();
        r.term.advanceAtEveryReading(0.002);
        std::size_t shownWhenPressed = 0;
        int looks = 0;
        r.term.onCollect = [&](con::ScriptedTerminal& term) {
            if (r.lettersShown() == 0 || ++looks != 5) return;
            shownWhenPressed = r.lettersShown();
            term.typeAhead(esc ? con::keys::esc : "x");
        };
        r.term.addFile("kirja.txt", letters(1500));
        r.term.scriptText("kirja.txt\r");
        if (!esc) r.term.script(con::keys::esc);
        EXPECT_THROW(viewer::runViewer(r.con), con::ProgramEnded);
        EXPECT_GT(shownWhenPressed, 4 * 64u);
        EXPECT_EQ(r.lettersShown(), esc ? shownWhenPressed : 1500u);
        EXPECT_EQ(r.term.queued(), 0u);
        EXPECT_TRUE(r.term.scriptDone());
    }
}

}  // namespace
