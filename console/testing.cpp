// The in-memory terminal: keys come from a queue and a script, time from a
// fake clock that only sleeps move, and everything the machine would do is
// recorded for the test to inspect.
#include "testing.hpp"

#include <algorithm>
#include <cstring>

namespace con {

void ScriptedTerminal::typeAhead(std::string key) {
    queue_.push_back(std::move(key));
    // Each change to the queue is followed by this call: once empty queues are reported, a stale
    // flag would tell a busy loop there is no key to take.
    noteQueue();
}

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

std::string ScriptedTerminal::takeQueuedKey() {
    ++polls_;
    // Runs before the empty check, so a key the hook types ahead can be returned by this same
    // call.
    if (onPoll) onPoll(*this, polls_);
    if (queue_.empty()) return {};
    std::string key = std::move(queue_.front());
    queue_.pop_front();
    noteQueue();
    return key;
}

void ScriptedTerminal::blockForNewKey() {
    // With no key left to press, the wait could not end, so it throws instead of hanging the test.
    if (script_.empty()) throw ScriptExhausted{};
    // Joins at the back, so keys typed ahead are still taken first.
    queue_.push_back(std::move(script_.front()));
    script_.pop_front();
    noteQueue();
}

void ScriptedTerminal::blockForQueuedKey() {
    // A key already queued satisfies the wait and leaves the script untouched.
    if (queue_.empty()) blockForNewKey();
}

// A time already past leaves the clock where it is; it is not turned back.
void ScriptedTerminal::sleepUntil(double time) { now_ = std::max(now_, time); }

// A tone started while the one before still sounds starts at that one's end.
void ScriptedTerminal::startTone(int frequency, double seconds) {
    // With the clock at 0, tones of 0.5 s and 0.25 s start at 0 and 0.5, and a third at 0.75; had
    // the clock reached 2 by then, the third would start at 2.
    const double start = tones_.empty() ? now_ : std::max(now_, tones_.back().startedAt + tones_.back().seconds);
    tones_.push_back({frequency, seconds, start});
}

void ScriptedTerminal::writePort(int port, int value) { ports_.emplace_back(port, value); }

std::string ScriptedTerminal::runShell(std::string_view line) {
    // Recorded even when no output was set for the line.
    commands_.emplace_back(line);
    const auto found = shellOutput_.find(line);
    return found == shellOutput_.end() ? std::string() : found->second;
}

void ScriptedTerminal::addFile(std::string name, std::string bytes) {
    addFile(std::move(name), std::make_shared<const std::string>(std::move(bytes)));
}

void ScriptedTerminal::addFile(std::string name, std::shared_ptr<const std::string> bytes) {
    files_[std::move(name)] = {std::move(bytes), {}, {}};
}

void ScriptedTerminal::refuseFile(std::string name, std::string error) {
    // The bytes stay null, so `error` must not be empty: it alone makes openForReading refuse the
    // name.
    files_[std::move(name)] = {nullptr, std::move(error), {}};
}

void ScriptedTerminal::failReading(std::string name, std::string error) {
    files_[std::move(name)] = {nullptr, {}, std::move(error)};
}

FileOpening ScriptedTerminal::openForReading(const std::string& name) {
    const auto found = files_.find(name);
    if (found == files_.end()) return {-1, "No such file or directory"};
    if (!found->second.openError.empty()) return {-1, found->second.openError};
    const int file = nextFile_++;
    // Each opening has its own position. The pointer stays good as files are added, since map
    // elements do not move.
    open_[file] = {&found->second, 0};
    return {file, {}};
}

FileChunk ScriptedTerminal::readFile(int file, std::span<unsigned char> buffer) {
    OpenFile& f = open_.at(file);
    // Must come before the bytes are touched, which are null for a file set by failReading.
    if (!f.file->readError.empty()) return {FileChunk::Status::failed, 0, f.file->readError};
    const std::string& bytes = *f.file->bytes;
    // A 10-byte file read through a 4-byte buffer gives 4, 4 and 2 bytes, then the end.
    const std::size_t n = std::min(buffer.size(), bytes.size() - f.pos);
    if (n == 0) return {FileChunk::Status::end, 0, {}};
    std::memcpy(buffer.data(), bytes.data() + f.pos, n);
    f.pos += n;
    return {FileChunk::Status::data, n, {}};
}

}  // namespace con
