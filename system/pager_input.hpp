// A pager's two inputs: the data to show comes on standard input, the keys
// from the controlling terminal.
#pragma once

#include <string>
#include <variant>

namespace con {

// Moves the data on standard input to a descriptor of its own (read without
// waiting) and puts the controlling terminal in standard input's place, so
// that the console takes its keys from there. Returns the data's descriptor,
// or why it cannot be done.
std::variant<int, std::string> standardInputAsFile();

// When standard input is not a terminal, the controlling terminal takes its
// place as the keyboard; the data there is left unread. Returns false when
// there is no controlling terminal, which leaves everything as it was.
bool keysFromControllingTerminal();

// Whether standard input is a terminal.
bool standardInputIsTerminal();

}  // namespace con
