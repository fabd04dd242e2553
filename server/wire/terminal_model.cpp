// The model follows a terminal's rules where the game's bytes rely on them:
// a glyph in the last column leaves the next one to wrap, a line feed on the
// last row scrolls, erases take the pen's colours and blink, and
// moves stop at the edges. The picture is written cell by cell with only the
// colour changes between neighbours, about 2 to 4 kB for a game's screen.
#include "server/wire/terminal_model.hpp"

#include <algorithm>
#include <charconv>

namespace server {

namespace {

constexpr unsigned char kEsc = 0x1b;
constexpr unsigned char kCancel = 0x18;      // CAN: ends a sequence unfinished
constexpr unsigned char kSubstitute = 0x1a;  // SUB: the same
constexpr char32_t kReplacement = 0xFFFD;
constexpr int kLargestParam = 9999;

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendNumber(std::string& out, int n) {
    char buf[12];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, end);
}

void appendCursorTo(std::string& out, int row, int col) {
    out += "\x1b[";
    appendNumber(out, row);
    out += ';';
    appendNumber(out, col);
    out += 'H';
}

}  // namespace

TerminalModel::TerminalModel(int rows, int cols)
    : rows_(std::max(rows, 1)), cols_(std::max(cols, 1)), cells_(static_cast<std::size_t>(rows_ * cols_)) {}

void TerminalModel::feed(std::string_view bytes) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        switch (parse_) {
            case Parse::text:
                if (byte < 0x20)
                    control(byte);
                else
                    textByte(byte);
                break;
            case Parse::escape:
            case Parse::escapeIntermediate:
                if (byte < 0x20)
                    control(byte);
                else if (byte >= 0x80)
                    textByte(byte);  // not a sequence after all
                else
                    escapeFinal(byte);
                break;
            case Parse::csi:
                if (byte < 0x20)
                    control(byte);
                else
                    csiByte(byte);
                break;
            case Parse::string:
                // A string's contents (a title, a device's data) draw nothing.
                if (byte == 0x07 || byte == kCancel || byte == kSubstitute) parse_ = Parse::text;
                if (byte == kEsc) parse_ = Parse::stringEscape;
                break;
            case Parse::stringEscape:
                if (byte == '\\') {
                    parse_ = Parse::text;
                } else {
                    // A new sequence cuts the string short.
                    parse_ = Parse::escape;
                    if (byte < 0x20)
                        control(byte);
                    else if (byte < 0x80)
                        escapeFinal(byte);
                    else
                        textByte(byte);
                }
                break;
        }
        noteUnfinished(c);
    }
}

void TerminalModel::noteUnfinished(char byte) {
    // Long enough for any sequence the game and the viewer write; a longer
    // one (or an 8-bit one) reaches a picture cut short.
    constexpr std::size_t kLongest = 64;
    if (parse_ == Parse::text && utf8Left_ == 0) return unfinished_.clear();
    // A string draws nothing: what matters is that one is open, and whether
    // an Esc in it may be ending it.
    if (parse_ == Parse::string) {
        unfinished_ = "\x1b]";
        return;
    }
    if (parse_ == Parse::stringEscape) {
        unfinished_ = "\x1b]\x1b";
        return;
    }
    const auto b = static_cast<unsigned char>(byte);
    // An Esc starts the sequence anew; any other control inside one has acted
    // already, and is not to act twice.
    if (b == kEsc)
        unfinished_.assign(1, byte);
    else if (b >= 0x20 && unfinished_.size() < kLongest)
        unfinished_ += byte;
}

void TerminalModel::control(unsigned char byte) {
    if (utf8Left_ != 0) {
        utf8Left_ = 0;
        put(kReplacement);
    }
    if (byte == kEsc) {
        parse_ = Parse::escape;
        return;
    }
    if (byte == kCancel || byte == kSubstitute) {
        parse_ = Parse::text;
        return;
    }
    // Other controls act inside a sequence too, which then goes on.
    const int row = row_, col = col_;
    switch (byte) {
        case '\b':
            if (col_ > 0) --col_;
            break;
        case '\t':
            col_ = std::min(cols_ - 1, (col_ / 8 + 1) * 8);
            break;
        case '\n':
        case '\v':
        case '\f': lineFeed(); break;
        case '\r': col_ = 0; break;
        default: break;  // BEL and the rest draw nothing
    }
    if (row != row_ || col != col_) wrapPending_ = false;
}

void TerminalModel::escapeFinal(unsigned char byte) {
    if (byte <= 0x2F) {
        parse_ = Parse::escapeIntermediate;
        return;
    }
    if (parse_ == Parse::escape && byte == '[') {
        parse_ = Parse::csi;
        paramCount_ = 1;
        params_[0] = -1;
        paramsFull_ = false;
        csiPrefix_ = 0;
        csiIgnored_ = false;
        return;
    }
    // Strings: an operating system command, a device control string and
    // their kin, up to the string terminator.
    if (parse_ == Parse::escape && (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_')) {
        parse_ = Parse::string;
        return;
    }
    // Any other escape (a charset, a keypad mode, a reset) changes nothing
    // the game draws with.
    parse_ = Parse::text;
}

void TerminalModel::csiByte(unsigned char byte) {
    if (byte >= '0' && byte <= '9') {
        if (paramsFull_) return;
        int& p = params_[paramCount_ - 1u];
        p = std::min((p < 0 ? 0 : p) * 10 + (byte - '0'), kLargestParam);
    } else if (byte == ';' || byte == ':') {
        if (paramCount_ == kMostParams)
            paramsFull_ = true;
        else
            params_[paramCount_++] = -1;
    } else if (byte >= 0x3C && byte <= 0x3F) {
        // A private marker, such as '?', stands first; anywhere else the
        // sequence is malformed.
        if (paramCount_ == 1 && params_[0] < 0 && csiPrefix_ == 0 && !csiIgnored_)
            csiPrefix_ = byte;
        else
            csiIgnored_ = true;
    } else if (byte <= 0x2F) {
        csiIgnored_ = true;  // an intermediate: a sequence the game never writes
    } else if (byte <= 0x7E) {
        parse_ = Parse::text;
        if (!csiIgnored_) csiDispatch(byte);
    }
    // DEL and bytes above 0x7F inside a sequence are dropped.
}

int TerminalModel::param(std::size_t i, int missing) const {
    return i < paramCount_ && params_[i] >= 0 ? params_[i] : missing;
}

int TerminalModel::count(std::size_t i) const {
    const int n = param(i, 1);
    return n == 0 ? 1 : n;
}

void TerminalModel::moveTo(int row, int col) {
    row_ = std::clamp(row, 0, rows_ - 1);
    col_ = std::clamp(col, 0, cols_ - 1);
    wrapPending_ = false;
}

void TerminalModel::csiDispatch(unsigned char final) {
    if (csiPrefix_ == '?') {
        if (final == 'h' || final == 'l')
            for (std::size_t i = 0; i < paramCount_; ++i)
                if (params_[i] == 25) cursorVisible_ = final == 'h';
        return;
    }
    if (csiPrefix_ != 0) return;
    switch (final) {
        case 'A': moveTo(row_ - count(0), col_); break;
        case 'B':
        case 'e': moveTo(row_ + count(0), col_); break;
        case 'C':
        case 'a': moveTo(row_, col_ + count(0)); break;
        case 'D': moveTo(row_, col_ - count(0)); break;
        case 'E': moveTo(row_ + count(0), 0); break;
        case 'F': moveTo(row_ - count(0), 0); break;
        case 'G':
        case '`': moveTo(row_, param(0, 1) - 1); break;
        case 'd': moveTo(param(0, 1) - 1, col_); break;
        case 'H':
        case 'f': moveTo(param(0, 1) - 1, param(1, 1) - 1); break;
        case 'J': eraseDisplay(param(0, 0)); break;
        case 'K': eraseLine(param(0, 0)); break;
        case 'X': erase(row_, col_, std::min(cols_, col_ + count(0))); break;
        case 'm': setGraphics(); break;
        default: break;
    }
}

void TerminalModel::textByte(unsigned char byte) {
    parse_ = Parse::text;
    if (byte == 0x7F) return;
    if (utf8Left_ != 0) {
        if ((byte & 0xC0) == 0x80) {
            utf8_ = utf8_ << 6 | (byte & 0x3Fu);
            if (--utf8Left_ == 0) put(utf8_);
            return;
        }
        utf8Left_ = 0;
        put(kReplacement);
    }
    if (byte < 0x80) {
        put(byte);
    } else if (byte >= 0xC2 && byte <= 0xDF) {
        utf8_ = byte & 0x1Fu;
        utf8Left_ = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        utf8_ = byte & 0x0Fu;
        utf8Left_ = 2;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        utf8_ = byte & 0x07u;
        utf8Left_ = 3;
    } else {
        put(kReplacement);
    }
}

void TerminalModel::put(char32_t codePoint) {
    // A cell holds one character of the basic plane; the game's glyphs are
    // all there. A control spelt as a long UTF-8 form is no glyph, and the
    // picture must never write it.
    if (codePoint > 0xFFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint < 0x20 ||
        (codePoint >= 0x7F && codePoint < 0xA0))
        codePoint = kReplacement;
    if (wrapPending_) {
        lineFeed();
        col_ = 0;
        wrapPending_ = false;
    }
    at(row_, col_) = {static_cast<char16_t>(codePoint), pen_};
    if (col_ == cols_ - 1)
        wrapPending_ = true;
    else
        ++col_;
}

void TerminalModel::lineFeed() {
    if (row_ < rows_ - 1) {
        ++row_;
        return;
    }
    std::copy(cells_.begin() + cols_, cells_.end(), cells_.begin());
    erase(rows_ - 1, 0, cols_);
}

void TerminalModel::erase(int row, int fromCol, int toCol) {
    const Stored blank{u' ', pen_};
    for (int col = fromCol; col < toCol; ++col) at(row, col) = blank;
}

void TerminalModel::eraseDisplay(int how) {
    if (how == 0) {
        erase(row_, col_, cols_);
        for (int row = row_ + 1; row < rows_; ++row) erase(row, 0, cols_);
    } else if (how == 1) {
        for (int row = 0; row < row_; ++row) erase(row, 0, cols_);
        erase(row_, 0, col_ + 1);
    } else if (how == 2) {
        for (int row = 0; row < rows_; ++row) erase(row, 0, cols_);
    }
}

void TerminalModel::eraseLine(int how) {
    if (how == 0) erase(row_, col_, cols_);
    if (how == 1) erase(row_, 0, col_ + 1);
    if (how == 2) erase(row_, 0, cols_);
}

void TerminalModel::setGraphics() {
    for (std::size_t i = 0; i < paramCount_; ++i) {
        const int p = param(i, 0);
        if (p == 0) {
            pen_ = Look{};
        } else if (p == 5 || p == 25) {
            pen_.blink = p == 5;
        } else if (p >= 30 && p <= 37) {
            pen_.fg = static_cast<std::uint8_t>(p - 30);
        } else if (p >= 90 && p <= 97) {
            pen_.fg = static_cast<std::uint8_t>(p - 90 + 8);
        } else if (p >= 40 && p <= 47) {
            pen_.bg = static_cast<std::uint8_t>(p - 40) & 0x7F;
        } else if (p >= 100 && p <= 107) {
            pen_.bg = static_cast<std::uint8_t>(p - 100 + 8) & 0x7F;
        } else if (p == 39) {
            pen_.fg = kDefault;
        } else if (p == 49) {
            pen_.bg = kDefault;
        } else if (p == 38 || p == 48) {
            // 38;5;n a palette entry (the first 16 are kept), 38;2;r;g;b an
            // exact colour; the parameters they need, or what is left.
            std::uint8_t colour = 0;
            bool chosen = false;
            const int kind = param(i + 1, -1);
            if (kind == 5 && i + 2 < paramCount_) {
                const int n = param(i + 2, 0);
                chosen = n < 16;
                colour = static_cast<std::uint8_t>(n);
                i += 2;
            } else if (kind == 2 && i + 4 < paramCount_) {
                const auto part = [&](std::size_t k) { return static_cast<std::uint32_t>(std::min(param(k, 0), 255)); };
                colour = exactColour(part(i + 2) << 16 | part(i + 3) << 8 | part(i + 4));
                chosen = true;
                i += 4;
            } else if (kind == 5 || kind == 2) {
                i = paramCount_;
            }
            if (chosen && p == 38) pen_.fg = colour;
            if (chosen && p == 48) pen_.bg = colour & 0x7F;
        }
        // Bold, underline, reverse and the rest: the game draws without them.
    }
}

std::uint8_t TerminalModel::exactColour(std::uint32_t rgb) {
    const auto found = std::find(exact_.begin(), exact_.end(), rgb);
    if (found != exact_.end()) return static_cast<std::uint8_t>(kFirstExact + (found - exact_.begin()));
    if (exact_.size() <= static_cast<std::size_t>(kLastExact - kFirstExact)) {
        exact_.push_back(rgb);
        return static_cast<std::uint8_t>(kFirstExact + exact_.size() - 1);
    }
    // Out of room (the game uses 16): the nearest colour kept stands in.
    const auto distance = [rgb](std::uint32_t other) {
        int sum = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int d = static_cast<int>(rgb >> shift & 0xFF) - static_cast<int>(other >> shift & 0xFF);
            sum += d * d;
        }
        return sum;
    };
    const auto nearest = std::min_element(exact_.begin(), exact_.end(),
                                          [&](std::uint32_t a, std::uint32_t b) { return distance(a) < distance(b); });
    return static_cast<std::uint8_t>(kFirstExact + (nearest - exact_.begin()));
}

// The SGR parameters of a colour as the game writes them: 30-37 and 90-97
// for palette colours, 38;2 for exact ones.
void TerminalModel::appendColour(std::string& out, std::uint8_t colour, bool foreground) const {
    if (colour == kDefault) return;
    out += ';';
    if (colour < kDefault) {
        const int base = foreground ? (colour < 8 ? 30 : 90) : (colour < 8 ? 40 : 100);
        appendNumber(out, base + colour % 8);
        return;
    }
    const std::uint32_t rgb = exact_[static_cast<std::size_t>(colour - kFirstExact)];
    out += foreground ? "38;2;" : "48;2;";
    appendNumber(out, static_cast<int>(rgb >> 16));
    out += ';';
    appendNumber(out, static_cast<int>(rgb >> 8 & 0xFF));
    out += ';';
    appendNumber(out, static_cast<int>(rgb & 0xFF));
}

void TerminalModel::appendSgr(std::string& out, Look look) const {
    out += "\x1b[0";
    appendColour(out, look.fg, true);
    appendColour(out, look.bg, false);
    if (look.blink) out += ";5";
    out += 'm';
}

std::string TerminalModel::picture() const {
    std::string out = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
    out.reserve(4096);
    for (int row = 0; row < rows_; ++row) {
        appendCursorTo(out, row + 1, 1);
        for (int col = 0; col < cols_; ++col) {
            const Stored& cell = at(row, col);
            if (col == 0 || cell.look.fg != at(row, col - 1).look.fg || cell.look.bg != at(row, col - 1).look.bg ||
                cell.look.blink != at(row, col - 1).look.blink)
                appendSgr(out, cell.look);
            appendUtf8(out, cell.glyph);
        }
    }
    appendSgr(out, pen_);
    appendCursorTo(out, cursorRow(), cursorCol());
    if (cursorVisible_) out += "\x1b[?25h";
    return out + unfinished_;
}

TerminalModel::Cell TerminalModel::cell(int row, int col) const {
    const Stored& stored = at(std::clamp(row, 1, rows_) - 1, std::clamp(col, 1, cols_) - 1);
    std::string glyph;
    appendUtf8(glyph, stored.glyph);
    const auto palette = [](std::uint8_t colour) { return colour < kDefault ? int{colour} : -1; };
    return {std::move(glyph), palette(stored.look.fg), palette(stored.look.bg), stored.look.blink != 0};
}

std::string TerminalModel::rowText(int row) const {
    std::string out;
    const int r = std::clamp(row, 1, rows_) - 1;
    for (int col = 0; col < cols_; ++col) appendUtf8(out, at(r, col).glyph);
    return out;
}

}  // namespace server
