// The usual spellings of a command line, brought to the one spelling the
// programs' parsers read: "-h" is "--help", "-V" is "--version", and
// "--name=value" is "--name" "value" for an option that takes a value. The
// value after such an option, and everything after "--", is left as it is.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace con {

// The results view the same characters as `args`.
std::vector<std::string_view> usualArguments(std::span<const std::string_view> args,
                                             std::initializer_list<std::string_view> optionsWithValue);

}  // namespace con
