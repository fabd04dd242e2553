// keyecho: a test program of the console on a real terminal. It draws one of
// the known pictures, then prints every key it reads as hex bytes, one line
// per key, until 'q' ends it.
//   keyecho            the text-mode picture
//   keyecho graphics   the graphics-mode picture
//   keyecho busy       first a second of tones, while keys pile up unread
//   keyecho fail       ends through exitWithError at the first key
//   keyecho throw      lets an exception out at the first key
//   keyecho tones      a silence of 24 ticks, a line, 440 Hz and 880 Hz for a
//                      tick each, another line
//   keyecho long       a tone of 440 Hz for 10 seconds
//   keyecho flood      prints numbered lines without ever waiting, until 'q'
// It never leaves a core file: the tests send it crash signals.
#include <sys/resource.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "system/run_on_terminal.hpp"
#include "known_picture.hpp"

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    return con::runOnTerminal("keyecho", [mode](con::Console& con) {
        if (mode == "graphics")
            terminal_test::drawGraphicsPicture(con);
        else
            terminal_test::drawKnownPicture(con);
        if (mode == "flood") {
            for (long line = 0;; ++line) {
                con.printText("line " + std::to_string(line));
                if (con.pollKey() == "q") con.endProgram();
            }
        }
        if (mode == "busy") {
            con.tone(0, 18.2);
            con.tone(0, 18.2);
        }
        if (mode == "tones") {
            con.tone(0, 24);
            con.printText("after the silence");
            con.tone(440, 1);
            con.tone(880, 1);
            con.printText("after the tones");
        }
        if (mode == "long") con.tone(440, 182);
        for (;;) {
            const std::string key = con.readKey();
            if (key == "q") con.endProgram();
            if (mode == "fail") con.exitWithError("keyecho: failed on purpose");
            if (mode == "throw") throw std::runtime_error("thrown on purpose");
            std::string line = "key";
            for (char c : key) {
                char hex[4];
                std::snprintf(hex, sizeof hex, " %02x", static_cast<unsigned char>(c));
                line += hex;
            }
            con.printText(line);
        }
    });
}
