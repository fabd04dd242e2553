// screenshot: the README's pictures, drawn by the real programs' code on the
// in-memory terminal and written as SVG files: the game's first room after
// making a character, the viewer on a small text file, and the advert, each
// from a fixed clock time so that the same pictures come out every time.
//
// Usage: screenshot OUTPUT_DIR TEXT_FILE
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <iterator>

#include "advert/advert.hpp"
#include "console/console.hpp"
#include "console/testing.hpp"
#include "game/game.hpp"
#include "tools/svg_screen.hpp"
#include "viewer/viewer.hpp"

namespace {

namespace fs = std::filesystem;

constexpr con::TimeOfDay kClock{12, 0, 0, 0};

// Runs `program` until it ends or waits for a key the script does not hold,
// and returns the screen it shows then.
con::Screen drawn(const std::function<void(con::ScriptedTerminal&)>& script,
                  const std::function<void(con::Console&)>& program) {
    con::ScriptedTerminal term;
    term.setTimeOfDay(kClock);
    script(term);
    con::Console console(term);
    try {
        program(console);
    } catch (const con::ScriptExhausted&) {
    } catch (const con::ProgramEnded&) {
    }
    return console.screen();
}

bool write(const fs::path& file, const con::Screen& screen) {
    std::ofstream out(file, std::ios::binary);
    out << tools::svgOfScreen(screen);
    out.close();
    if (!out) {
        std::cerr << "screenshot: cannot write " << file.string() << '\n';
        return false;
    }
    std::cout << file.string() << '\n';
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: screenshot OUTPUT_DIR TEXT_FILE\n";
        return 2;
    }
    const fs::path dir = fs::absolute(argv[1]);
    // The viewer is given the file's name alone, so the picture does not
    // depend on where the checkout is.
    const fs::path text = argv[2];
    std::ifstream in(text, std::ios::binary);
    if (!in) {
        std::cerr << "screenshot: cannot read " << text.string() << '\n';
        return 1;
    }
    const std::string textFile = text.filename().string();
    const std::string textBytes{std::istreambuf_iterator<char>(in), {}};

    // Title, "1", a name, human, fighter: the first room, waiting for a command.
    const con::Screen game = drawn(
        [](con::ScriptedTerminal& t) {
            t.script("1");
            t.scriptText("Kulkija\r");
            t.script("2");
            t.script("1");
        },
        [](con::Console& c) {
            con::Rng rng;
            game::Game g{{}, c, rng};
            game::run(g);
        });
    // The file's name at the prompt; the last page then waits for Esc.
    const con::Screen viewer = drawn([&](con::ScriptedTerminal& t) {
                                         t.addFile(textFile, textBytes);
                                         t.scriptText(textFile + "\r");
                                     },
                                     [](con::Console& c) { viewer::runViewer(c); });
    const con::Screen advert = drawn([](con::ScriptedTerminal&) {},
                                     [](con::Console& c) {
                                         con::Rng rng;
                                         advert::showAdvert(c, rng);
                                     });

    const bool ok = write(dir / "vimba.svg", game) && write(dir / "selain.svg", viewer) &&
                    write(dir / "mainos.svg", advert);
    return ok ? 0 : 1;
}
