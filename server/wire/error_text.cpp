/*
 * Both overloads end in con::printable; the exception one first cuts a Boost system error that
 * ends in ']' at its last " [", so earlier brackets in the reason stay.
 */
#include "server/wire/error_text.hpp"

#include <boost/system/system_error.hpp>

#include "console/printable.hpp"

namespace server {

std::string errorText(const std::exception& e) {
    std::string_view text = e.what();
    if (dynamic_cast<const boost::system::system_error*>(&e) != nullptr && text.ends_with(']'))
        if (const std::size_t detail = text.rfind(" ["); detail != std::string_view::npos) text = text.substr(0, detail);
    return errorText(text);
}

std::string errorText(std::string_view message) { return con::printable(message); }

}  // namespace server
