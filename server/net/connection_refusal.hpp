// A connection the server does not take is told why (HTTP 503 with a JSON
// error) before it is closed, rather than cut off without a word.
#pragma once

#include <boost/asio/ip/tcp.hpp>

#include <string>

namespace server {

// Answers on `socket` and closes it at once: a refusal holds no descriptor
// past this call. What the client has sent already is read away first, so
// that closing sends the answer and a plain end rather than a reset.
void refuseConnection(boost::asio::ip::tcp::socket socket, const std::string& why);

}  // namespace server
