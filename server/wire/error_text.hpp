// An error as the server and the client print it: the reason alone, with
// no library's source location, and outside text in it made printable.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace server {

// e.what(), without the " [category:value at file:line in function]" that
// Boost appends to a system error, through con::printable.
std::string errorText(const std::exception& e);
// Any message that may quote outside text, through con::printable.
std::string errorText(std::string_view message);

}  // namespace server
