/*
 * Turns the host's bytes into queued keys and the game's screens into bytes for the host. Input
 * takes one path, readInput, which feeds the decoder and then the queue; the blocking calls
 * alternate it with host waits. A wait that returns false throws ProgramEnded, which unwinds the
 * game.
 */
#include "web/web_terminal.hpp"

namespace web {

WebTerminal::WebTerminal(Host& host) : host_(host), writer_(con::ColorDepth::basic) { writer_.setExactFit(true); }

void WebTerminal::present(const con::Screen& screen, bool cursorVisible) {
    const std::string& bytes = writer_.frame(screen, cursorVisible);
    if (!bytes.empty()) host_.showFrame(bytes);
}

std::string WebTerminal::takeQueuedKey() {
    std::string key = queue_.take();
    setMayHaveKeys(!queue_.empty());
    return key;
}

void WebTerminal::readInput() {
    const double time = host_.now();
    decoded_.clear();
    const std::string bytes = host_.takeInput();
    if (!bytes.empty()) decoder_.feed(bytes, time, decoded_);
    // Runs even when no bytes came, so that a lone Esc becomes a key once its deadline passes.
    decoder_.resolve(time, decoded_);
    queue_.push(decoded_);
    setMayHaveKeys(!queue_.empty());
}

void WebTerminal::waitForInput() {
    if (!host_.wait(decoder_.deadline().value_or(kNoDeadline))) throw con::ProgramEnded{};
    readInput();
}

void WebTerminal::queueTypedKeys() { readInput(); }

void WebTerminal::blockForQueuedKey() {
    readInput();
    while (queue_.empty()) waitForInput();
}

void WebTerminal::blockForNewKey() {
    readInput();
    // Counted after the read, so keys already sent or queued do not end the wait.
    const unsigned long before = queue_.arrived();
    while (queue_.arrived() == before) waitForInput();
}

// Keys typed meanwhile stay with the page until the game looks.
void WebTerminal::sleepUntil(double time) {
    while (host_.now() < time)
        if (!host_.wait(time)) throw con::ProgramEnded{};
}

con::Services WebTerminal::services() {
    con::Services offered;
    offered.tones = this;
    return offered;
}

}  // namespace web
