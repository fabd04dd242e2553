/* The peer the viewer's stream is measured against: a minimal viewer in
 * plain C doing the same job on the same terminal. It shows the bytes 'A' to
 * 'z' of a file, 79 to a row and 20 rows to a page, black on light grey;
 * each page goes out in one write; a full page shows "[Enter]" and waits in
 * a blocking read for a key, Esc ending it; at the end of the file it waits
 * for Esc. No frame writer, no model, no signals: the least a viewer can do.
 *
 * Usage: minimal_viewer FILE */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

enum { kRowLetters = 79, kPageRows = 20, kEsc = 27 };

static char page[64 + kPageRows * (16 + kRowLetters)];
static size_t used;

static void put(const char* text, size_t n) {
    memcpy(page + used, text, n);
    used += n;
}

static void startPage(void) {
    used = 0;
    put("\x1b[0;30;47m\x1b[H\x1b[2J", 17);
}

static void startRow(int row) {
    char move[16];
    const int n = snprintf(move, sizeof move, "\x1b[%d;1H", row);
    put(move, (size_t)n);
}

static void flushPage(void) {
    for (size_t done = 0; done < used;) {
        const ssize_t n = write(STDOUT_FILENO, page + done, used - done);
        if (n <= 0) return;
        done += (size_t)n;
    }
    used = 0;
}

/* Blocks for one key; 1 when it is Esc or the terminal has gone. */
static int escPressed(void) {
    unsigned char key;
    return read(STDIN_FILENO, &key, 1) != 1 || key == kEsc;
}

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const int file = open(argv[1], O_RDONLY);
    if (file < 0) return 1;
    struct termios saved, raw;
    tcgetattr(STDIN_FILENO, &saved);
    raw = saved;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);

    static unsigned char block[1 << 16];
    int row = 1, letters = 0, done = 0;
    startPage();
    startRow(row);
    for (ssize_t n; !done && (n = read(file, block, sizeof block)) > 0;) {
        for (ssize_t i = 0; i < n && !done; ++i) {
            const unsigned char b = block[i];
            if ((unsigned char)(b - 'A') > 'z' - 'A') continue;
            if (letters == kRowLetters) {
                letters = 0;
                if (++row > kPageRows) {
                    put("\x1b[22;1H[Enter]", 14);
                    flushPage();
                    if (escPressed()) done = 1;
                    startPage();
                    row = 1;
                }
                startRow(row);
            }
            page[used++] = (char)b;
            ++letters;
        }
    }
    flushPage();
    while (!done && !escPressed()) {
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return 0;
}
