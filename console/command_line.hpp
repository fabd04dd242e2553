// Every program's command line read the one way: long options from a small
// table, "-h"-style letters for some, "--name=value" or "--name value" for an
// option that takes a value, and after "--" only operands. What the reader
// finds wrong it hands back in place, so that each program says it in its
// own words and decides what comes first (help wins over a bad option).
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace con {

enum class Takes {
    nothing,
    value,          // always: the next argument, whatever it is, or after "="
    optionalValue,  // the next argument unless it starts with '-', or after "="
};

struct Option {
    std::string_view name;  // "--clock"
    Takes takes = Takes::nothing;
    char letter = '\0';  // 'h' for "-h"; none when '\0'
};

struct Argument {
    enum class Kind {
        option,
        operand,
        unknown,       // looks like an option and is none of the table's
        missingValue,  // an option of Takes::value without one, or with an empty one
    };
    Kind kind = Kind::operand;
    std::string_view name;   // an option's name as in the table; the argument as typed when unknown
    std::string_view value;  // an option's value, or the operand
    bool hasValue = false;   // an option of Takes::optionalValue was given one
    bool afterEnd = false;   // an operand after "--", where "-" is a name like any other
};

// The arguments after the program's name, in their order. The results view
// the same characters as `args`.
std::vector<Argument> readCommandLine(std::span<const std::string_view> args, std::span<const Option> options);

// "--help" anywhere among the options wins over "--version", and either over
// everything else on the line, also over what is wrong with it.
enum class Asked { run, help, version };
Asked askedFor(std::span<const Argument> arguments);

}  // namespace con
