// The viewer: a directory listing, a prompt for the file name, then the file's
// letters streamed to the screen a page at a time. Only the bytes "A" to "z"
// are shown; everything else, spaces and line breaks included, is dropped.
#include "viewer/viewer.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/cp437.hpp"
#include "console/keys.hpp"
#include "console/printable.hpp"

namespace viewer {
namespace {

constexpr int kForeground = 0;  // black
constexpr int kBackground = 7;  // on light grey
constexpr std::size_t kRowLetters = 79;
constexpr int kPageRows = 20;
constexpr int kPauseRow = 22;
constexpr std::string_view kPauseMark = "[Enter]";
constexpr std::string_view kPrompt = "filukka:";
// The viewer's one word of its own in English.
constexpr con::Translation kEnglish[] = {{kPrompt, "a file: "}};
constexpr std::size_t kBlockSize = 64 * 1024;
// Dropped bytes are skipped this many at most between two looks at the
// keyboard, a few microseconds of work.
constexpr std::size_t kScanStep = 4096;
constexpr std::size_t kLane = 64;
// What FileBytes::nextShown gives besides a byte.
constexpr int kEnd = -1;
constexpr int kNothingYet = -2;

bool isShown(unsigned char byte) { return static_cast<unsigned char>(byte - 'A') <= 'z' - 'A'; }

// The first shown byte in [from, to), or `to`. Text has a letter every few
// bytes, so the first few are looked at one by one; then whole lanes are
// tested without an early exit, which the compiler turns into vector
// compares.
const unsigned char* findShown(const unsigned char* from, const unsigned char* to) {
    for (const unsigned char* near = from + std::min<std::ptrdiff_t>(8, to - from); from != near; ++from)
        if (isShown(*from)) return from;
    while (to - from >= static_cast<std::ptrdiff_t>(kLane)) {
        unsigned char any = 0;
        for (std::size_t i = 0; i < kLane; ++i) any |= isShown(from[i]) ? 1 : 0;
        if (any != 0) break;
        from += kLane;
    }
    while (from != to && !isShown(*from)) ++from;
    return from;
}

// The keyboard gives code page 437 bytes (a typed ä is 0x84), while names on
// disk are UTF-8: each byte above 127 stands for the glyph it shows.
std::string systemName(std::string_view typed) {
    std::string name;
    for (char c : typed) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 128) name += c;
        else name += con::cp437Glyph(byte);
    }
    return name;
}

[[noreturn]] void failOn(con::Console& con, const std::string& name, std::string_view reason) {
    con.exitWithError("selain: " + con::printable(name) + ": " + std::string(reason));
}

// The named file, opened for reading only (the viewer never creates or
// changes a file) and read a block at a time, so memory stays the same
// whatever the file's size. The terminal opens and reads it without waiting,
// so a FIFO or a slow device never holds the viewer: while it has nothing to
// give, keys and signals are still handled.
class FileBytes {
public:
    FileBytes(con::Console& con, std::string name) : con_(con), name_(std::move(name)), block_(kBlockSize) {
        if (name_.empty()) con_.exitWithError("selain: no file name given");
        const con::FileOpening opened = con_.openFile(name_);
        if (opened.file < 0) failOn(con_, name_, opened.error);
        file_ = opened.file;
    }
    // A file opened already, named `label` in error lines.
    FileBytes(con::Console& con, int file, std::string label)
        : con_(con), name_(std::move(label)), file_(file), block_(kBlockSize) {}
    ~FileBytes() { con_.closeFile(file_); }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    // The next shown byte; kNothingYet when the file has nothing to give yet
    // or kScanStep bytes were dropped without one; kEnd once the file is
    // exhausted. A failed read ends the program with its reason.
    int nextShown() {
        if (pos_ == end_) {
            const con::FileChunk chunk = con_.readFile(file_, block_);
            if (chunk.status == con::FileChunk::Status::failed) failOn(con_, name_, chunk.error);
            if (chunk.status == con::FileChunk::Status::end) return kEnd;
            if (chunk.status == con::FileChunk::Status::waiting) return kNothingYet;
            pos_ = 0;
            end_ = chunk.size;
        }
        const unsigned char* from = block_.data() + pos_;
        const unsigned char* to = from + std::min(kScanStep, end_ - pos_);
        const unsigned char* found = findShown(from, to);
        pos_ += static_cast<std::size_t>(found - from);
        if (found == to) return kNothingYet;
        ++pos_;
        return *found;
    }

    // Up to `most` shown bytes of the block read already, as as many calls
    // of nextShown would give them: each found within a scan step of the
    // one before. Stops short at the block's end.
    std::size_t takeShown(char* out, std::size_t most) {
        const unsigned char* const block = block_.data();
        const std::size_t end = end_;
        std::size_t n = 0;
        std::size_t at = pos_;
        std::size_t taken = at;  // just after the last byte taken
        // Every byte is stored and only a shown one counted, so that the
        // loop has no branch on the text's bytes.
        const auto take = [&] {
            const unsigned char byte = block[at++];
            const bool shown = isShown(byte);
            out[n] = static_cast<char>(byte);
            n += shown ? 1 : 0;
            taken = shown ? at : taken;
        };
        // No gap reaches a scan step within one of the start: that far the
        // gap needs no look.
        for (const std::size_t sure = std::min(end, at + kScanStep); n < most && at != sure;) take();
        while (n < most && at != end && at - taken != kScanStep) take();
        pos_ = taken;
        return n;
    }

private:
    con::Console& con_;
    std::string name_;
    int file_ = -1;
    std::vector<unsigned char> block_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};

// A full page waits for a key. Esc ends the viewer here, as it would a moment
// later while the next page streamed: a page streams in an instant, so an Esc
// that only turned the page left no way out of a long file but to page through
// all of it. Any other key turns the page, and the next page starts on a clean
// screen, so no letter of the old page is left over.
void turnPage(con::Console& con) {
    con.locate(kPauseRow, 1);
    con.printText(kPauseMark);
    if (con.readKey() == con::keys::esc) con.endProgram();
    con.clearScreen();
}

// When the file is exhausted the last page stays until Esc.
[[noreturn]] void waitForEsc(con::Console& con) {
    for (;;) {
        if (con.readKey() == con::keys::esc) con.endProgram();
    }
}

// Streams the file's shown bytes, page by page, until Esc.
[[noreturn]] void showFile(con::Console& con, FileBytes& file) {
    con.clearScreen();
    // The stream's colours, set once: nothing while it runs sets others.
    con.setColor(kForeground, kBackground);

    std::size_t rowLetters = 0;
    int screenRow = 1;
    for (;;) {
        // Esc ends the viewer; any other key pressed while letters stream is
        // taken and ignored. The keyboard is looked at before each letter and
        // between the runs of dropped bytes.
        if (con.pollKey() == con::keys::esc) con.endProgram();
        const int byte = file.nextShown();
        if (byte == kNothingYet) continue;
        if (byte == kEnd) waitForEsc(con);

        // A row holds 79 letters; the next one starts the next row, and after
        // the last row of a page it starts the first row of the next page.
        if (rowLetters == kRowLetters) {
            rowLetters = 0;
            if (++screenRow > kPageRows) {
                turnPage(con);
                screenRow = 1;
            }
        }
        // The row grows one letter at a time. Only the new letter is written:
        // the ones before it stand unchanged in the same colours, so this
        // leaves the same cells and cursor as reprinting the row from column 1.
        ++rowLetters;
        const char letter = static_cast<char>(byte);
        con.locate(screenRow, rowLetters);
        con.printText(std::string_view(&letter, 1));
        // While the keyboard is known to be quiet, the passes up to its next
        // look find no key: the letters they take from the block read
        // already go onto the row in one step, up to the row's end.
        if (const int quiet = con.quietPolls(); quiet > 0 && rowLetters < kRowLetters) {
            char run[kRowLetters];
            const std::size_t n = file.takeShown(run, std::min(static_cast<std::size_t>(quiet), kRowLetters - rowLetters));
            con.makeQuietPolls(static_cast<int>(n));
            con.printEachAt(screenRow, static_cast<int>(rowLetters) + 1, std::string_view(run, n));
            rowLetters += n;
        }
    }
}

}  // namespace

void runViewer(con::Console& con, const std::optional<std::string>& fileName, con::Language language) {
    con.setColor(kForeground, kBackground);
    // A name from the command line is already the system's spelling.
    std::string name;
    if (fileName) {
        name = *fileName;
    } else {
        con.runCommand("dir /w /p");
        name = systemName(con.inputLine(con::shownText(language, kEnglish, kPrompt)));
    }
    FileBytes file(con, name);
    showFile(con, file);
}

void runViewerOn(con::Console& con, int file, const std::string& label) {
    con.setColor(kForeground, kBackground);
    FileBytes bytes(con, file, label);
    showFile(con, bytes);
}

}  // namespace viewer
