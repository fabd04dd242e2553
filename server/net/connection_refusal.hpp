// A connection the server does not take is told why (HTTP 503 with a JSON
// error) before it is closed, rather than cut off without a word.
#pragma once

#include <boost/asio/ip/tcp.hpp>

#include <string>

namespace server {

// Answers on `socket` and closes it; the request is read away meanwhile, for
// a few seconds at most, so that closing does not reset the answer away
// before the client has read it.
void refuseConnection(boost::asio::ip::tcp::socket socket, const std::string& why);

}  // namespace server
