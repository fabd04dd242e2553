// The in-memory terminal: keys come from a queue and a script, time from a
// fake clock that only sleeps move, and everything the machine would do is
// recorded for the test to inspect.
#include "testing.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace con {

void ScriptedTerminal::typeAhead(std::string key) { queue_.push_back(std::move(key)); }

void ScriptedTerminal::script(std::string key) { script_.push_back(std::move(key)); }

void ScriptedTerminal::scriptText(std::string_view bytes) {
    for (char c : bytes) script_.emplace_back(1, c);
}

void ScriptedTerminal::setShellOutput(std::string line, std::string output) {
    shellOutput_[std::move(line)] = std::move(output);
}

void ScriptedTerminal::present(const Screen&, bool cursorVisible) {
    ++presents_;
    lastCursorVisible_ = cursorVisible;
}

std::string ScriptedTerminal::takeKey() {
    ++polls_;
    if (onPoll) onPoll(*this, polls_);
    if (queue_.empty()) return {};
    std::string key = std::move(queue_.front());
    queue_.pop_front();
    return key;
}

void ScriptedTerminal::waitForNewKey() {
    if (script_.empty()) throw ScriptExhausted{};
    queue_.push_back(std::move(script_.front()));
    script_.pop_front();
}

void ScriptedTerminal::waitForQueuedKey() {
    if (queue_.empty()) waitForNewKey();
}

void ScriptedTerminal::sleepUntil(double time) { now_ = std::max(now_, time); }

void ScriptedTerminal::startTone(int frequency, double seconds) {
    tones_.push_back({frequency, seconds, now_});
}

void ScriptedTerminal::writePort(int port, int value) { ports_.emplace_back(port, value); }

std::string ScriptedTerminal::runShell(std::string_view line) {
    commands_.emplace_back(line);
    const auto found = shellOutput_.find(line);
    return found == shellOutput_.end() ? std::string() : found->second;
}

FileOpening ScriptedTerminal::openForReading(const std::string& name) {
    std::error_code ignored;
    if (std::filesystem::is_directory(name, ignored)) return {-1, std::strerror(EISDIR)};
    errno = 0;
    std::unique_ptr<std::FILE, Closer> f(std::fopen(name.c_str(), "rb"));
    if (!f) return {-1, errno != 0 ? std::strerror(errno) : "cannot be opened"};
    const int file = nextFile_++;
    files_[file] = std::move(f);
    return {file, {}};
}

FileChunk ScriptedTerminal::readFile(int file, std::span<unsigned char> buffer) {
    std::FILE* f = files_.at(file).get();
    errno = 0;
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), f);
    if (n > 0) return {FileChunk::Status::data, n, {}};
    if (std::ferror(f)) return {FileChunk::Status::failed, 0, errno != 0 ? std::strerror(errno) : "read failed"};
    return {FileChunk::Status::end, 0, {}};
}

}  // namespace con
