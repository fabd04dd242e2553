// The short forms and "--name=value", rewritten before a program's parser
// sees the arguments, so that every parser keeps its one spelling.
#include "console/command_line.hpp"

#include <algorithm>

namespace con {

// One pass from left to right builds the result without copying characters: pieces of an argument
// are views into it, and the rewritten short forms view string literals, which outlive the call.
std::vector<std::string_view> usualArguments(std::span<const std::string_view> args,
                                             std::initializer_list<std::string_view> optionsWithValue) {
    const auto takesValue = [&](std::string_view name) {
        return std::find(optionsWithValue.begin(), optionsWithValue.end(), name) != optionsWithValue.end();
    };
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "--") {
            out.insert(out.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        if (a == "-h") {
            out.push_back("--help");
        } else if (a == "-V") {
            out.push_back("--version");
        } else if (takesValue(a)) {
            out.push_back(a);
            // Stepping past the value here keeps it from being matched as an option itself, so
            // "-h" after such a name stays "-h". A name that comes last goes out alone.
            if (i + 1 < args.size()) out.push_back(args[++i]);
        } else if (const std::size_t eq = a.find('='); a.starts_with("--") && eq != std::string_view::npos &&
                                                        takesValue(a.substr(0, eq))) {
            out.push_back(a.substr(0, eq));
            // Only the first '=' splits: "--name=a=b" gives "a=b", and "--name=" gives an empty
            // value.
            out.push_back(a.substr(eq + 1));
        } else {
            out.push_back(a);
        }
    }
    return out;
}

}  // namespace con
