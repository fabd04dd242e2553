/*
 * Sorts a program's arguments into tagged entries in one pass from left to right, then works out
 * from those entries alone what the line asks for. An argument is tried as a full option name,
 * then as a dash and letter, then as name=value; the rest is unknown or an operand. Entries view
 * the characters of both the table and the arguments, so both must outlive the result.
 */
#include "console/command_line.hpp"

#include <algorithm>

namespace con {

namespace {

const Option* named(std::span<const Option> options, std::string_view name) {
    const auto it = std::find_if(options.begin(), options.end(), [&](const Option& o) { return o.name == name; });
    return it == options.end() ? nullptr : &*it;
}

const Option* lettered(std::span<const Option> options, std::string_view a) {
    // A lone "-" fails the size test before a[1] is read, and ends up as an operand.
    if (a.size() != 2 || a[0] != '-' || a[1] == '-') return nullptr;
    const auto it = std::find_if(options.begin(), options.end(), [&](const Option& o) { return o.letter == a[1]; });
    return it == options.end() ? nullptr : &*it;
}

}  // namespace

std::vector<Argument> readCommandLine(std::span<const std::string_view> args, std::span<const Option> options) {
    std::vector<Argument> out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "--") {
            for (++i; i < args.size(); ++i) out.push_back({Argument::Kind::operand, {}, args[i], false, true});
            break;
        }
        const Option* option = named(options, a);
        if (!option) option = lettered(options, a);
        if (option) {
            Argument found;
            found.kind = Argument::Kind::option;
            found.name = option->name;
            if (option->takes == Takes::value) {
                const bool given = i + 1 < args.size() && !args[i + 1].empty();
                // An empty next argument is consumed too, though it counts as missing; otherwise
                // it would come back as an operand.
                if (i + 1 < args.size()) found.value = args[++i];
                found.hasValue = given;
                if (!given) found.kind = Argument::Kind::missingValue;
            } else if (option->takes == Takes::optionalValue && i + 1 < args.size() && !args[i + 1].starts_with('-')) {
                found.value = args[++i];
                found.hasValue = true;
            }
            out.push_back(found);
            continue;
        }
        // The first '=' splits, so "--clock=a=b" gives the value "a=b". For an option that takes
        // nothing, the whole text falls through to unknown.
        if (const std::size_t eq = a.find('='); a.starts_with("--") && eq != std::string_view::npos) {
            const Option* withValue = named(options, a.substr(0, eq));
            if (withValue && withValue->takes != Takes::nothing) {
                const std::string_view value = a.substr(eq + 1);
                const bool missing = withValue->takes == Takes::value && value.empty();
                out.push_back({missing ? Argument::Kind::missingValue : Argument::Kind::option, withValue->name, value,
                               !missing});
                continue;
            }
        }
        if (a.starts_with('-') && a.size() > 1)
            out.push_back({Argument::Kind::unknown, a, {}, false, false});
        else
            out.push_back({Argument::Kind::operand, {}, a, false, false});
    }
    return out;
}

Asked askedFor(std::span<const Argument> arguments) {
    const auto asked = [&](std::string_view name) {
        return std::any_of(arguments.begin(), arguments.end(), [&](const Argument& a) {
            // A "--help" taken as another option's value, or standing after "--", is not in an
            // option entry's name and so doesn't count.
            return a.kind == Argument::Kind::option && a.name == name;
        });
    };
    if (asked("--help")) return Asked::help;
    if (asked("--version")) return Asked::version;
    return Asked::run;
}

}  // namespace con
