// Texts of the game are code page 437 bytes; the table is UTF-8, with every
// name made printable, so a name typed into a game cannot drive the terminal
// the list is read on.
#include "score_list.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <tuple>

#include "console/cp437.hpp"
#include "console/printable.hpp"
#include "english_texts.hpp"
#include "vocabulary.hpp"

namespace game {

namespace {

// Lower sorts first. Quit and running share a rank, so level and points decide between them.
int outcomeRank(Ending e) {
    switch (e) {
        case Ending::victory: return 0;
        case Ending::quit:
        case Ending::running: return 1;
        case Ending::death: return 2;
    }
    return 3;
}

std::string utf8(std::string_view cp437) {
    std::string out;
    for (const char c : cp437) {
        // char may be signed, and then a byte such as 0x84 would be negative and fall into the
        // ASCII branch.
        const auto b = static_cast<unsigned char>(c);
        if (b < 128)
            out += c;
        else
            out += con::cp437Glyph(b);
    }
    return con::printable(out);
}

// "2026-12-25-034512-07.rec" reads "2026-12-25 03:45"; another name, "-".
std::string dateOf(const std::string& file) {
    const std::string name = std::filesystem::path(file).filename().string();
    // The length test comes first, since the checks after it read up to index 16. The seconds must
    // be digits too, though the result leaves them out.
    const bool stamped = name.size() >= 17 && name[4] == '-' && name[7] == '-' && name[10] == '-' &&
                         std::all_of(name.begin() + 11, name.begin() + 17, [](char c) { return c >= '0' && c <= '9'; });
    if (!stamped) return "-";
    return name.substr(0, 10) + " " + name.substr(11, 2) + ":" + name.substr(13, 2);
}

// Counts the bytes that do not continue a UTF-8 character (10xxxxxx), one column a character, so a
// two-byte letter counts 1.
std::size_t width(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The comparison guards the unsigned subtraction, which would wrap to a huge count for a text
// wider than its column; such a text is kept whole.
std::string padded(const std::string& text, std::size_t columns) {
    return text + std::string(columns > width(text) ? columns - width(text) : 0, ' ');
}

std::string number(float value) { return std::to_string(static_cast<long>(value)); }

// Counts bytes, not columns, which is enough for the digits and ASCII headings passed to it.
std::string rightAligned(const std::string& text, std::size_t columns) {
    return std::string(columns > text.size() ? columns - text.size() : 0, ' ') + text;
}

// A text cut to `columns`, its last letter then a tilde.
std::string cut(const std::string& text, std::size_t columns) {
    if (width(text) <= columns || columns == 0) return text;
    std::string out;
    std::size_t shown = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (starts && ++shown == columns) break;
        out += text[i];
    }
    return out + "~";
}

constexpr std::size_t kTableColumns = 80;
constexpr std::size_t kShortestName = 4;
constexpr std::size_t kDateColumns = 16;  // "2026-12-25 03:45"

}  // namespace

void rankScores(std::vector<ScoreEntry>& entries) {
    // Tuples compare field by field in ascending order, so level and points are negated to put the
    // higher first. Turn and file name stay as they are: fewer turns and the earlier stamp come
    // first.
    const auto key = [](const ScoreEntry& e) {
        const Player& p = e.result.player;
        return std::make_tuple(outcomeRank(e.result.ending), -p.level, -p.points, p.turn, e.file);
    };
    std::stable_sort(entries.begin(), entries.end(),
                     [&key](const ScoreEntry& a, const ScoreEntry& b) { return key(a) < key(b); });
}

std::string scoreTable(const std::vector<ScoreEntry>& entries, con::Language language) {
    const auto shown = [language](std::string_view finnish) {
        std::string text = con::shownText(language, englishTexts(), finnish);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return utf8(text);
    };
    using Row = std::array<std::string, 8>;  // date, name, race, profession, outcome, level, points, turns
    std::vector<Row> rows = {{"date", "name", "race", "profession", "outcome", "level", "points", "turns"}};
    for (const ScoreEntry& e : entries) {
        const Player& p = e.result.player;
        const bool created = p.turn >= 1;
        rows.push_back({dateOf(e.file), created ? utf8(p.name) : "-", created ? shown(raceText(p.race)) : "-",
                        created ? shown(professionText(p.profession)) : "-", std::string(endingName(e.result.ending)),
                        number(p.level), number(p.points), number(p.turn)});
    }
    // Each column as wide as its widest text; the numbers right-aligned.
    std::array<std::size_t, 8> widths{kDateColumns};
    for (const Row& r : rows)
        for (std::size_t c = 0; c < r.size(); ++c) widths[c] = std::max(widths[c], width(r[c]));
    // Two spaces between columns, one when that is too wide; the names are
    // cut to what is left, so that the table fits the screen's 80 columns.
    std::size_t gap = 2;
    const auto total = [&] {
        std::size_t sum = 0;
        for (const std::size_t w : widths) sum += w;
        return sum + gap * (widths.size() - 1);
    };
    if (total() > kTableColumns) gap = 1;
    if (total() > kTableColumns) widths[1] -= std::min(widths[1] - kShortestName, total() - kTableColumns);
    std::string table;
    for (const Row& r : rows) {
        std::string line;
        for (std::size_t c = 0; c < r.size(); ++c) {
            if (c > 0) line += std::string(gap, ' ');
            line += c >= 5 ? rightAligned(r[c], widths[c]) : padded(cut(r[c], widths[c]), widths[c]);
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        table += line + "\n";
    }
    return table;
}

}  // namespace game
