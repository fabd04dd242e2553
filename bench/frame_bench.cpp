// What a frame costs on the terminal: bytes written and CPU time of the frame
// writer, for a game-like turn redraw (the whole screen drawn again, some 70
// cells really changed) and for a full repaint after a resize.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "console/frame_writer.hpp"
#include "console/screen.hpp"

namespace {

void put(con::Screen& s, int row, int col, int fg, int bg, const std::string& text) {
    s.locate(row, col);
    s.setColor(fg, bg);
    for (char c : text) s.writeByte(static_cast<std::uint8_t>(c));
}

// Turn `turn` of a game-like screen: a framed room with the player and
// monsters stepping about, a stats panel whose numbers change and a message
// line, all redrawn from a cleared screen as the game does every turn.
con::Screen turnScreen(int turn) {
    con::Screen s;
    s.setColor(7, 0);
    s.clear();
    for (int row = 1; row <= 9; ++row) {
        const bool edge = row == 1 || row == 9;
        put(s, row, 1, 6, 0, edge ? std::string(21, '\xdb') : "\xdb" + std::string(19, ' ') + "\xdb");
    }
    put(s, 1, 11, 14, 0, " ");
    put(s, 5, 21, 14, 0, " ");
    put(s, 4, 4, 30, 0, "*");
    put(s, 3 + turn % 5, 2 + turn % 19, 15, 0, "\x02");
    for (int m = 0; m < 6; ++m) put(s, 2 + (m + turn / 2) % 7, 3 + (m * 3 + turn) % 17, 9 + m, 0, std::string(1, 'a' + m));
    put(s, 6, 14, 12, 0, "\x0f");
    put(s, 7, 3, 7, 0, "\xb0\xb1\xb2");
    const std::array<const char*, 8> labels = {"Nimi", "Rotu", "Ammatti", "Taso", "Voima", "Terveys", "Mana", "Kulta"};
    for (int i = 0; i < 8; ++i) {
        const int value = i < 3 ? 0 : (turn * (i + 1)) % 97;
        put(s, 1 + i, 25, 11, 0, std::string(labels[static_cast<std::size_t>(i)]) + ":");
        put(s, 1 + i, 35, 15, 0, i < 3 ? "Aarne" : std::to_string(value) + "  ");
    }
    put(s, 15, 1, 14, 0,
        turn % 2 ? "Osut hirvi\xe4\xe4n ja teet 3 vahinkoa. Hirvi\xe4 kaatuu." : "Kuulet kaukaista murinaa. Ovi on pohjoisessa.");
    put(s, 25, 1, 7, 1, " Vuoro " + std::to_string(turn) + " ");
    return s;
}

int changedCells(const con::Screen& a, const con::Screen& b) {
    int n = 0;
    for (int row = 1; row <= con::kRows; ++row)
        for (int col = 1; col <= con::kTextWidth; ++col) n += !(a.at(row, col) == b.at(row, col));
    return n;
}

std::vector<con::Screen> turns() {
    std::vector<con::Screen> screens;
    for (int t = 0; t < 64; ++t) screens.push_back(turnScreen(t));
    return screens;
}

void BM_TurnFrame(benchmark::State& state) {
    const auto depth = state.range(0) ? con::ColorDepth::trueColor : con::ColorDepth::basic;
    const std::vector<con::Screen> screens = turns();
    con::FrameWriter writer(depth);
    writer.frame(screens.back(), false);
    double changed = 0;
    for (std::size_t k = 0; k < screens.size(); ++k)
        changed += changedCells(screens[k], screens[(k + screens.size() - 1) % screens.size()]);
    std::size_t i = 0, bytes = 0, frames = 0;
    for (auto _ : state) {
        const std::string& out = writer.frame(screens[i], false);
        benchmark::DoNotOptimize(out.data());
        bytes += out.size();
        ++frames;
        i = (i + 1) % screens.size();
    }
    state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
    state.counters["changed_cells"] = changed / static_cast<double>(screens.size());
}
BENCHMARK(BM_TurnFrame)->ArgName("truecolor")->Arg(0)->Arg(1);

// The worst picture for a repaint: every cell a different glyph and colours.
con::Screen motleyScreen() {
    con::Screen s;
    for (int row = 1; row <= con::kRows; ++row)
        for (int col = 1; col <= con::kTextWidth; ++col) {
            const int n = row * 80 + col;
            put(s, row, col, n % 32, n / 3 % 8, std::string(1, static_cast<char>(128 + n % 128)));
        }
    return s;
}

// Range 0: the colour depth; range 1: the game-like turn or the motley picture.
void BM_FullRepaint(benchmark::State& state) {
    const auto depth = state.range(0) ? con::ColorDepth::trueColor : con::ColorDepth::basic;
    const con::Screen screen = state.range(1) ? motleyScreen() : turnScreen(1);
    con::FrameWriter writer(depth);
    std::size_t bytes = 0, frames = 0;
    for (auto _ : state) {
        writer.forget();
        const std::string& out = writer.frame(screen, false);
        benchmark::DoNotOptimize(out.data());
        bytes += out.size();
        ++frames;
    }
    state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
}
BENCHMARK(BM_FullRepaint)->ArgNames({"truecolor", "motley"})->ArgsProduct({{0, 1}, {0, 1}});

// Nothing changed: the cost of the comparison alone, paid at every
// present of a busy loop.
void BM_UnchangedFrame(benchmark::State& state) {
    const con::Screen screen = turnScreen(1);
    con::FrameWriter writer;
    writer.frame(screen, false);
    for (auto _ : state) benchmark::DoNotOptimize(writer.frame(screen, false).size());
}
BENCHMARK(BM_UnchangedFrame);

}  // namespace
