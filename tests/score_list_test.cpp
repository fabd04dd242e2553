// The score list and the end-of-run line: figures from replays, the order
// best first, and what is said of each way a run ends.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/recording.hpp"
#include "game/run_report.hpp"
#include "game/score_list.hpp"
#include "replay_collector.hpp"

namespace {

namespace fs = std::filesystem;
const fs::path kGolden = GOLDEN_DIR;

// Plays the recording text through to its end, so the figures come from the replay and not from
// anything the test states. No file is opened here: the file argument only labels the entry and
// may be any string.
game::ScoreEntry entryOf(const std::string& file, const std::string& text) {
    std::istringstream in(text);
    con::NoReplayControls quiet;
    return {file, game::replayInMemory(con::recording::readRecording(in), quiet)};
}

// A recording that cannot be opened gives an empty string, not a failure here, so a missing file
// first shows in whatever the caller does with the text.
std::string golden(const std::string& name) {
    std::ifstream in(kGolden / (name + ".rec"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reduces the entries to their labels in their present order, so that a whole ranking is compared
// in one expectation.
std::vector<std::string> files(const std::vector<game::ScoreEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.file);
    return names;
}

TEST(ScoreList, GoldenGamesRankBestFirstByWhatTheirReplaysShow) {
    std::vector<game::ScoreEntry> entries;
    for (const char* name : {"level-up", "resurrection", "victory", "shoot-and-kick", "spells"})
        entries.push_back(entryOf(name, golden(name)));
    // The victory without its last line of keys, a hand-made claim of a
    // game that is ranked as what its replay shows: one still to be won.
    std::string cut = golden("victory");
    // The search starts at the second last character to step over the final newline, and the + 1
    // keeps the newline it finds. With "a\nb\n", size 4, it starts at index 2, finds index 1 and
    // leaves "a\n".
    cut = cut.substr(0, cut.rfind('\n', cut.size() - 2) + 1);
    entries.push_back(entryOf("victory-cut", cut));
    game::rankScores(entries);
    EXPECT_EQ(files(entries),
              (std::vector<std::string>{"victory", "spells", "victory-cut", "resurrection", "level-up", "shoot-and-kick"}));
    // These indexes hold only after the ranking above: 0 is the full victory and 2 the cut one,
    // which stops at turn 37 where the full game runs to 53.
    EXPECT_EQ(entries[0].result.ending, game::Ending::victory);
    EXPECT_EQ(entries[2].result.ending, game::Ending::running);
    EXPECT_EQ(entries[2].result.player.turn, 37);

    // No language is passed, so this also pins the default, which gives Finnish race and
    // profession names under English headings. The date is a dash because the label "victory"
    // carries no time stamp.
    const std::string table = game::scoreTable(entries);
    std::istringstream rows(table);
    std::string heading, first;
    std::getline(rows, heading);
    std::getline(rows, first);
    EXPECT_EQ(heading, "date              name    race     profession  outcome     level  points  turns");
    EXPECT_EQ(first, "-                 QZX     Ihminen  Taistelija  victory        66       2     53");
}

// The table fits the screen's 80 columns whatever the names, and names
// races and professions in the language asked for.
TEST(ScoreList, FitsEightyColumnsAndFollowsTheLanguage) {
    std::string longest = golden("victory");
    // Swaps the three name keys for thirty, written like the recording's own with a space between
    // each: one W and 29 times " W", 59 characters. If the golden file no longer held "Q Z X",
    // replace would throw out_of_range.
    longest.replace(longest.find("Q Z X"), 5, [] {
        std::string keys = "W";
        for (int i = 0; i < 29; ++i) keys += " W";
        return keys;
    }());
    std::vector<game::ScoreEntry> entries = {entryOf("2026-12-25-034512-07.rec", longest),
                                             entryOf("2026-12-26-101010-00.rec", golden("level-up"))};
    for (const con::Language language : {con::Language::finnish, con::Language::english}) {
        const std::string table = game::scoreTable(entries, language);
        std::istringstream rows(table);
        int lines = 0;
        for (std::string line; std::getline(rows, line); ++lines) {
            std::size_t columns = 0;
            // Counts characters, not bytes: UTF-8 continuation bytes have 10 as their top two bits
            // and are skipped, so a two-byte letter such as ä adds one column.
            for (const char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            EXPECT_LE(columns, 80u) << line;
        }
        // The heading and one row for each of the two entries.
        EXPECT_EQ(lines, 3);
        EXPECT_NE(table.find("WWWW"), std::string::npos) << "a long name, cut: " << table;
        EXPECT_NE(table.find("2026-12-25 03:45"), std::string::npos) << table;
        EXPECT_NE(table.find(language == con::Language::english ? "Human" : "Ihminen"), std::string::npos) << table;
        EXPECT_NE(table.find(language == con::Language::english ? "Fighter" : "Taistelija"), std::string::npos) << table;
    }
}

TEST(ScoreList, DeathsComeLastAndTiesGoByPointsThenTurns) {
    // Builds an entry without a replay, setting just the fields the ranking is tested on; the rest
    // of the result keeps its defaults.
    const auto entry = [](const char* file, game::Ending ending, float level, float points, float turn) {
        game::ScoreEntry e{file, {}};
        e.result.ending = ending;
        e.result.player.level = level;
        e.result.player.points = points;
        e.result.player.turn = turn;
        return e;
    };
    // Listed out of order so that an unsorted list fails. The win at level 1 must still lead and
    // the death at level 9 must still come last; the two entries with level 2 and 5 points are
    // parted by 9 turns against 10.
    std::vector<game::ScoreEntry> entries = {
        entry("dead-high", game::Ending::death, 9, 0, 10), entry("quit-low", game::Ending::quit, 1, 0, 10),
        entry("quit-more-points", game::Ending::quit, 2, 5, 10), entry("unfinished-fewer-turns", game::Ending::running, 2, 5, 9),
        entry("won-low", game::Ending::victory, 1, 0, 99)};
    game::rankScores(entries);
    EXPECT_EQ(files(entries), (std::vector<std::string>{"won-low", "unfinished-fewer-turns", "quit-more-points",
                                                        "quit-low", "dead-high"}));
}

TEST(EndOfRun, OneLineSaysHowTheRunEndedAndHowToGoOn) {
    game::RunReport report;
    report.player.turn = 57;
    report.player.level = 3;
    const struct {
        game::Ending ending;
        int signal;
        bool failed;
        const char* line;
    } cases[] = {
        {game::Ending::quit, 0, false, "vimba: quit on turn 57, level 3. To go on: vimba --resume"},
        {game::Ending::death, 0, false, "vimba: died on turn 57, level 3"},
        {game::Ending::victory, 0, false, "vimba: won on turn 57, level 3"},
        {game::Ending::running, SIGHUP, false, "vimba: the terminal closed on turn 57, level 3. To go on: vimba --resume"},
        {game::Ending::running, SIGTERM, false, "vimba: ended by SIGTERM on turn 57, level 3. To go on: vimba --resume"},
        {game::Ending::running, 0, true, "vimba: ended by an error on turn 57, level 3. To go on: vimba --resume"},
    };
    for (const auto& c : cases) {
        report.ending = c.ending;
        // The resume command is passed in every case, so the lines for death and victory also show
        // that it is left out once the game is over.
        EXPECT_EQ(game::endOfRunLine(report, c.signal, c.failed, "vimba --resume"), c.line);
    }
    report.ending = game::Ending::quit;
    EXPECT_EQ(game::endOfRunLine(report, 0, false, ""), "vimba: quit on turn 57, level 3");
    // At turn 0 the wording changes and the level is dropped, though the report still holds level
    // 3.
    report.player.turn = 0;
    EXPECT_EQ(game::endOfRunLine(report, 0, false, "vimba --resume x"), "vimba: quit before the first turn. To go on: vimba --resume x");
    EXPECT_EQ(game::shellWord("/home/a/game.rec"), "/home/a/game.rec");
    // A single quote cannot stand inside a single-quoted shell word, so the quoting is closed, an
    // escaped quote added and the quoting opened again.
    EXPECT_EQ(game::shellWord("my game's.rec"), "'my game'\\''s.rec'");
}

}  // namespace
