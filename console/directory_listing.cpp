// "dir /w /p" carried out by the console itself: the names of a directory in
// five columns of sixteen, directories in brackets, sorted by name, with a
// pause after every screenful.
#include "directory_listing.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "cp437.hpp"
#include "keys.hpp"
#include "utf8.hpp"

namespace con {

namespace {

constexpr int kColumns = 5;
constexpr std::size_t kColumnWidth = 16;
constexpr std::size_t kLineWidth = kColumns * kColumnWidth;
// A screenful is the 24 rows of the viewport, the last one for the prompt.
constexpr int kLinesPerPage = kViewportRows - 1;

struct Entry {
    std::string name;  // code page 437 bytes
    bool directory = false;
};

// A file name's UTF-8 as code page 437 bytes; whatever the screen cannot show
// (controls, malformed UTF-8, characters outside the code page) becomes '?',
// one for each byte that is not part of a character.
std::string screenName(std::string_view raw) {
    std::string out;
    while (!raw.empty()) {
        const Utf8Char c = decodeUtf8(raw);
        const bool ok = c.status == Utf8Char::Status::complete;
        const auto byte = ok && c.codePoint >= 0x20 && c.codePoint != 0x7F ? cp437FromCodePoint(c.codePoint) : std::nullopt;
        out += byte ? static_cast<char>(*byte) : '?';
        raw.remove_prefix(ok ? c.size : 1);
    }
    return out;
}

std::vector<Entry> screenEntries(const DirectoryContents& dir) {
    std::vector<Entry> entries;
    for (const DirectoryEntry& e : dir.entries) entries.push_back({screenName(e.name), e.directory});
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

// The listing as lines; a name wider than a column takes as many as it needs.
std::vector<std::string> listingLines(const DirectoryContents& dir) {
    std::vector<std::string> lines{" Directory of " + screenName(dir.path), ""};
    if (!dir.readable) {
        lines.emplace_back("File not found");
        return lines;
    }
    const std::vector<Entry> entries = screenEntries(dir);
    std::string line;
    int files = 0;
    int dirs = 0;
    for (const Entry& e : entries) {
        (e.directory ? dirs : files) += 1;
        std::string shown = e.directory ? "[" + e.name + "]" : e.name;
        if (shown.size() >= kLineWidth) shown.resize(kLineWidth - 1);
        const std::size_t width = (shown.size() / kColumnWidth + 1) * kColumnWidth;
        if (line.size() + width > kLineWidth) {
            lines.push_back(line);
            line.clear();
        }
        shown.resize(width, ' ');
        line += shown;
    }
    if (!line.empty()) lines.push_back(line);
    auto count = [](int n, const char* what) {
        std::string number = std::to_string(n);
        return std::string(number.size() < 9 ? 9 - number.size() : 0, ' ') + number + what;
    };
    lines.push_back(count(files, " file(s)"));
    lines.push_back(count(dirs, " dir(s)"));
    return lines;
}

}  // namespace

void listDirectory(Console& con, const DirectoryContents& dir) {
    int onPage = 0;
    for (std::string line : listingLines(dir)) {
        if (onPage == kLinesPerPage) {
            con.printTextZone("Press any key to continue . . .");
            const std::string key = con.readKey();
            con.printText("");
            // Esc stops the listing, so that a large directory need not be
            // paged through to its end to reach what comes after it.
            if (key == keys::esc) return;
            onPage = 0;
        }
        // A full-width line wraps by itself; trailing spaces only matter for
        // the column layout, not on screen.
        while (!line.empty() && line.back() == ' ' && line.size() != kLineWidth) line.pop_back();
        con.printText(line);
        ++onPage;
    }
}

}  // namespace con
