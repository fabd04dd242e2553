// selain: the paged letter viewer on the terminal.
#include "system/linux_terminal.hpp"
#include "viewer/viewer.hpp"

int main() {
    return con::runOnTerminal("selain", [](con::Console& c) { viewer::runViewer(c); });
}
