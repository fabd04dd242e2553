// libvterm's screen; the picture is written as the model writes it, cell by
// cell with only the colour changes between neighbours.
#include "vterm_reference.hpp"

#include <vterm.h>

#include <cstdint>

namespace test_support {

namespace {

// Gives -1 for the default colour and also for an exact RGB colour, so comparing cells alone
// cannot tell those two apart; only picture() writes the exact values.
int paletteIndex(const VTermColor& colour, bool foreground) {
    // The default check comes first because libvterm marks a default with a flag on a colour that
    // still carries a value of its own.
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
    return -1;
}

// The SGR parameters of a colour as the game writes them: 30-37 and 90-97
// for palette colours, 38;2 for exact ones.
void appendColour(std::string& out, const VTermColor& colour, bool foreground) {
    // A default adds no parameter, as the 0 that opens every sequence from sgr() has already
    // restored it.
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return;
    if (VTERM_COLOR_IS_INDEXED(&colour)) {
        const int i = colour.indexed.idx;
        // Foreground 11 gives 90 + 11 % 8 = 93, and background 2 gives 40 + 2 = 42.
        const int base = foreground ? (i < 8 ? 30 : 90) : (i < 8 ? 40 : 100);
        out += ';' + std::to_string(base + i % 8);
        return;
    }
    out += foreground ? ";38;2;" : ";48;2;";
    out += std::to_string(colour.rgb.red) + ';' + std::to_string(colour.rgb.green) + ';' +
           std::to_string(colour.rgb.blue);
}

// Starting from a reset makes each sequence complete in itself, whatever pen came before:
// foreground 11 on background 2 with blink gives ESC[0;93;42;5m.
std::string sgr(const VTermColor& fg, const VTermColor& bg, bool blink) {
    std::string out = "\x1b[0";
    appendColour(out, fg, true);
    appendColour(out, bg, false);
    if (blink) out += ";5";
    out += 'm';
    return out;
}

bool sameColour(const VTermColor& a, const VTermColor& b) { return vterm_color_is_equal(&a, &b); }

void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+2588 takes this branch and becomes E2 96 88: the top 4 bits, then two groups of 6.
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The characters end at the first zero or when the array is full. A cell that holds none reads as
// a space, so an erased cell equals one written with a blank.
std::string glyphOf(const VTermScreenCell& cell) {
    std::string out;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) appendUtf8(out, cell.chars[i]);
    return out.empty() ? " " : out;
}

std::string cursorTo(int row, int col) { return "\x1b[" + std::to_string(row) + ';' + std::to_string(col) + 'H'; }

}  // namespace

VtermReference::VtermReference(int rows, int cols) : rows_(rows), cols_(cols), vt_(vterm_new(rows, cols)) {
    vterm_set_utf8(vt_, 1);
    // Answers to queries would go back to the game; the game asks none.
    vterm_output_set_callback(vt_, [](const char*, size_t, void*) {}, nullptr);
    screen_ = vterm_obtain_screen(vt_);
    state_ = vterm_obtain_state(vt_);
    // The table is static because libvterm keeps the pointer to it rather than a copy.
    static const VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks c{};
        c.settermprop = [](VTermProp prop, VTermValue* value, void* self) {
            return onTermProp(prop, value, self);
        };
        return c;
    }();
    // Registered before the reset, so that properties the reset sets are reported too. libvterm
    // holds on to this object's address, which must therefore not change.
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_reset(screen_, 1);
}

// This frees the screen and state as well, since both belong to vt_.
VtermReference::~VtermReference() { vterm_free(vt_); }

int VtermReference::onTermProp(int prop, void* value, void* self) {
    if (prop == VTERM_PROP_CURSORVISIBLE)
        static_cast<VtermReference*>(self)->cursorVisible_ = static_cast<VTermValue*>(value)->boolean != 0;
    // A return of 0 would refuse the property, and libvterm would then not apply it.
    return 1;
}

// An escape sequence cut at the end of one call continues in the next, but a chunk must not end on
// the first byte of a multi-byte character.
void VtermReference::feed(std::string_view bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
}

std::string VtermReference::picture() const {
    // The pen is reset before the erase, which would otherwise fill the screen with the current
    // background.
    std::string out = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
    out.reserve(4096);
    for (int row = 0; row < rows_; ++row) {
        out += cursorTo(row + 1, 1);
        // Each row opens with its own colours, even when they match the end of the row above.
        bool first = true;
        VTermScreenCell previous{};
        for (int col = 0; col < cols_; ++col) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen_, {row, col}, &cell);
            if (first || !sameColour(cell.fg, previous.fg) || !sameColour(cell.bg, previous.bg) ||
                cell.attrs.blink != previous.attrs.blink)
                out += sgr(cell.fg, cell.bg, cell.attrs.blink);
            out += glyphOf(cell);
            previous = cell;
            first = false;
        }
    }
    // Drawing leaves the last cell's colours and position behind, so the stream's own pen and
    // cursor are restored after the cells.
    VTermValue fg{}, bg{}, blink{};
    vterm_state_get_penattr(state_, VTERM_ATTR_FOREGROUND, &fg);
    vterm_state_get_penattr(state_, VTERM_ATTR_BACKGROUND, &bg);
    vterm_state_get_penattr(state_, VTERM_ATTR_BLINK, &blink);
    out += sgr(fg.color, bg.color, blink.boolean != 0);
    out += cursorTo(cursorRow(), cursorCol());
    // The opening bytes hid the cursor, so a hidden one needs nothing more.
    if (cursorVisible_) out += "\x1b[?25h";
    return out;
}

server::TerminalModel::Cell VtermReference::cell(int row, int col) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, {row - 1, col - 1}, &cell);
    return {glyphOf(cell), paletteIndex(cell.fg, true), paletteIndex(cell.bg, false), cell.attrs.blink != 0};
}

int VtermReference::cursorRow() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(state_, &pos);
    return pos.row + 1;
}

// After a character in the last column the cursor stays there until the next one wraps, so an
// 80-column screen reports 80, not 81.
int VtermReference::cursorCol() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(state_, &pos);
    return pos.col + 1;
}

}  // namespace test_support
