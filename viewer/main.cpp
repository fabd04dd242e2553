// selain: the paged letter viewer on the terminal; "selain FILE" opens FILE
// at once.
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "console/printable.hpp"
#include "system/linux_terminal.hpp"
#include "system/standard_output.hpp"
#include "viewer/viewer.hpp"

namespace {

constexpr std::string_view kUsage = "usage: selain [FILE] | --help | --version";

constexpr std::string_view kHelp =
    "selain: a paged viewer of the letters of a text file, for an 80x25 text screen.\n"
    "\n"
    "usage: selain [FILE]\n"
    "       selain --help | --version\n"
    "\n"
    "Without FILE it lists the directory and asks for a file name (filukka:).\n"
    "It shows only the letters A to z, 79 to a row, a page at a time.\n"
    "Keys: any key turns the page at [Enter], Esc ends.\n"
    "\n"
    "Manual: man 1 selain\n";

int usageError(std::string_view message) {
    std::cerr << "selain: " << message << '\n' << kUsage << '\n';
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::string> file;
    bool names = false;  // after "--", every argument is a file name
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (!names && a == "--help") {
            return con::printAndEnd("selain", kHelp);
        }
        if (!names && a == "--version") {
            return con::printAndEnd("selain", "selain " VIMBA_VERSION "\n");
        }
        if (!names && a == "--") {
            names = true;
        } else if (!names && a.starts_with('-') && a.size() > 1) {
            return usageError("unknown argument: " + con::printable(a));
        } else if (file) {
            return usageError("one file only: " + con::printable(a));
        } else {
            file = std::string(a);
        }
    }
    return con::runOnTerminal("selain", [&file](con::Console& c) { viewer::runViewer(c, file); });
}
