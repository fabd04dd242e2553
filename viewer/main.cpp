// selain: the paged letter viewer on the terminal; "selain FILE" opens FILE
// at once. As a pager ("cat FILE | selain", or "selain -") it shows standard
// input and takes its keys from the controlling terminal.
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/command_line.hpp"
#include "console/printable.hpp"
#include "system/run_on_terminal.hpp"
#include "system/pager_input.hpp"
#include "system/standard_output.hpp"
#include "viewer/viewer.hpp"

namespace {

constexpr std::string_view kUsage = "usage: selain [--lang fi|en] [FILE | -] | -h | --help | -V | --version";

constexpr std::string_view kHelp =
    "selain: a paged viewer of the letters of a text file, for an 80x25 text screen.\n"
    "\n"
    "usage: selain [--lang fi|en] [FILE | -]\n"
    "       selain -h | --help | -V | --version\n"
    "\n"
    "Without FILE it lists the directory and asks for a file name (filukka:).\n"
    "With - , or with text piped in (cat FILE | selain), it shows standard input\n"
    "and takes its keys from the terminal.\n"
    "It shows only the letters A to Z, [ \\ ] ^ _ ` and a to z, 79 to a row, a page at a time.\n"
    "Keys: any key turns the page at [Enter], Esc ends.\n"
    "--lang en (or VIMBA_LANG=en) asks for the file name in English.\n"
    "\n"
    "Manual: man 1 selain\n";

constexpr std::string_view kStandardInput = "standard input";

// Hands back the exit status 2, so main can refuse an argument with a single return, before the
// terminal is touched.
int usageError(std::string_view message) {
    std::cerr << "selain: " << message << '\n' << kUsage << '\n';
    return 2;
}

// The variant holds either a descriptor to read or the reason there is none; the reason goes to
// standard error and ends the run with status 2. No language is passed on, since this path never
// asks for a file name.
int runPager() {
    const std::variant<int, std::string> data = con::standardInputAsFile();
    if (const auto* why = std::get_if<std::string>(&data)) {
        std::cerr << "selain: " << *why << '\n';
        return 2;
    }
    // Copied into the lambda below; runViewerOn takes over the descriptor and closes it, so it
    // must not be closed here as well.
    const int file = std::get<int>(data);
    return con::runOnTerminal("selain", [file](con::Console& c) {
        viewer::runViewerOn(c, file, std::string(kStandardInput));
    });
}

}  // namespace

int main(int argc, char** argv) {
    constexpr con::Option kOptions[] = {
        {"--help", con::Takes::nothing, 'h'}, {"--version", con::Takes::nothing, 'V'}, {"--lang", con::Takes::value}};
    const std::vector<std::string_view> given(argv + 1, argv + argc);
    std::optional<std::string> file;
    con::Language language = con::languageFromSetting(std::getenv("VIMBA_LANG"));
    bool pager = false;  // "-": standard input
    // In order: what comes first decides, a bad argument before --help too.
    for (const con::Argument& a : con::readCommandLine(given, kOptions)) {
        using Kind = con::Argument::Kind;
        if (a.kind == Kind::option && a.name == "--help") return con::printAndEnd("selain", kHelp);
        if (a.kind == Kind::option && a.name == "--version")
            return con::printAndEnd("selain", "selain " VIMBA_VERSION "\n");
        if (a.name == "--lang") {
            const std::optional<con::Language> named =
                a.kind == Kind::option ? con::languageNamed(a.value) : std::nullopt;
            if (!named) return usageError("--lang needs fi or en");
            language = *named;
        } else if (a.kind == Kind::unknown) {
            return usageError("unknown argument: " + con::printable(a.name));
        } else if (file) {
            return usageError("one file only: " + con::printable(a.value));
        } else {
            pager = a.value == "-" && !a.afterEnd;
            file = std::string(a.value);
        }
    }
    if (pager || (!file && !con::standardInputIsTerminal())) return runPager();
    // The data on standard input is not the viewer's: its keys come from the
    // terminal, as a pager's do.
    con::keysFromControllingTerminal();
    return con::runOnTerminal("selain", [&](con::Console& c) { viewer::runViewer(c, file, language); });
}
