// "dir /w /p" carried out by the console itself: the names of a directory in
// five columns of sixteen, directories in brackets, sorted by name, with a
// pause after every screenful.
#include "directory_listing.hpp"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "cp437.hpp"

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
// (controls, malformed UTF-8, characters outside the code page) becomes '?'.
std::string screenName(const std::string& raw) {
    std::string out;
    std::size_t i = 0;
    while (i < raw.size()) {
        const auto lead = static_cast<unsigned char>(raw[i]);
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        if (lead > 0xF4) length = 0;
        char32_t cp = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool ok = length != 0 && i + length <= raw.size();
        for (std::size_t k = 1; ok && k < length; ++k) {
            const auto next = static_cast<unsigned char>(raw[i + k]);
            ok = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        const char32_t lowest[] = {0, 0, 0x80, 0x800, 0x10000};
        ok = ok && cp >= lowest[length] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        const auto byte = ok && cp >= 0x20 && cp != 0x7F ? cp437FromCodePoint(cp) : std::nullopt;
        out += byte ? static_cast<char>(*byte) : '?';
        i += ok ? length : 1;
    }
    return out;
}

std::vector<Entry> readEntries(const std::filesystem::path& dir, std::error_code& ec) {
    std::vector<Entry> entries;
    std::filesystem::directory_iterator it(dir, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        entries.push_back({screenName(it->path().filename().string()), it->is_directory(typeError)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

// The listing as lines; a name wider than a column takes as many as it needs.
std::vector<std::string> listingLines(const std::filesystem::path& dir) {
    std::vector<std::string> lines{" Directory of " + screenName(dir.string()), ""};
    std::error_code ec;
    const std::vector<Entry> entries = readEntries(dir, ec);
    if (ec) {
        lines.emplace_back("File not found");
        return lines;
    }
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

void listDirectory(Console& con, const std::filesystem::path& dir) {
    int onPage = 0;
    for (std::string line : listingLines(dir)) {
        if (onPage == kLinesPerPage) {
            con.printTextZone("Press any key to continue . . .");
            con.readKey();
            con.printText("");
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
