/*
 * Draws fixed pictures through the console's own calls, so that a real terminal and a screen in
 * memory, given the same calls, can be compared cell by cell.
 */
#include "known_picture.hpp"

#include <string>

namespace terminal_test {

void drawKnownPicture(con::Console& con) {
    con.setColor(7, 0);
    con.clearScreen();
    for (int byte = 0; byte < 256; ++byte) {
        // Adding 16 to a foreground makes it blink. Byte 21 gets 5 + 16 = 21 on background (1 +
        // 21) % 8 = 6, at row 2, column 26.
        const int fg = byte % 16 + (byte % 7 == 0 ? 16 : 0);
        const int bg = (byte / 16 + byte) % 8;
        con.setColor(fg, bg);
        con.locate(1 + byte / 16, 1 + (byte % 16) * 5);
        con.printTextZone(std::string(1, static_cast<char>(byte)));
    }
    con.setColor(14, 4);
    con.locate(25, 1);
    con.printTextZone("row 25 \xe4\xb0\xb1\xb2\xdb");
    con.setColor(7, 0);
    con.locate(20, 7);
}

void drawGraphicsPicture(con::Console& con) {
    con.setGraphicsMode();
    con.setColor(1, 1);
    con.locate(3, 5);
    con.printText("Graphics \x02\x0f\xdb");
    con.locate(25, 40);
    con.printTextZone("Z");
    con.locate(10, 10);
}

}  // namespace terminal_test
