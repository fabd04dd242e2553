// The in-memory terminal for tests: scripted keys, a fake clock, a directory
// listing that is set, files read through the C library, and records of the
// frames, tones, port writes and commands; snapshot.hpp comes with it.
#pragma once

#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "snapshot.hpp"
#include "terminal.hpp"

namespace con {

// Thrown when the program waits for a key and the script holds no more.
struct ScriptExhausted {};

class ScriptedTerminal : public Terminal {
public:
    struct ToneCall {
        int frequency;
        double seconds;
        double startedAt;  // fake-clock time of the start
    };

    // A key already waiting in the queue before the program looks.
    void typeAhead(std::string key);
    // A key pressed the next time the program waits for one (readKey,
    // inputLine, waitForKey). Each wait presses exactly one scripted key.
    void script(std::string key);
    // Every byte of `bytes` as one scripted key.
    void scriptText(std::string_view bytes);
    bool scriptDone() const { return script_.empty(); }
    std::size_t queued() const { return queue_.size(); }

    // Called at every takeKey, so a test can press keys while the program is
    // busy (the argument counts the takeKey calls so far, from 1).
    std::function<void(ScriptedTerminal&, long)> onPoll;

    void setTimeOfDay(TimeOfDay t) { timeOfDay_ = t; }
    void advance(double seconds) { now_ += seconds; }
    // Output that runShell returns for a command line.
    void setShellOutput(std::string line, std::string output);
    // What workingDirectory returns; an empty, readable directory until set.
    void setDirectory(DirectoryContents contents) { directory_ = std::move(contents); }

    const std::vector<ToneCall>& tones() const { return tones_; }
    const std::vector<std::pair<int, int>>& ports() const { return ports_; }
    const std::vector<std::string>& commands() const { return commands_; }
    long presents() const { return presents_; }
    long collects() const { return collects_; }
    bool lastCursorVisible() const { return lastCursorVisible_; }
    bool ended() const { return ended_; }

    void present(const Screen& screen, bool cursorVisible) override;
    std::string takeKey() override;
    // Scripted keys are queued already: only counted.
    void collectKeys() override { ++collects_; }
    void waitForNewKey() override;
    // With the queue empty, presses the next scripted key.
    void waitForQueuedKey() override;
    double now() override { return now_; }
    void sleepUntil(double time) override;
    TimeOfDay timeOfDay() override { return timeOfDay_; }
    void startTone(int frequency, double seconds) override;
    void writePort(int port, int value) override;
    std::string runShell(std::string_view line) override;
    DirectoryContents workingDirectory() override { return directory_; }
    // Real files, read with the C library: every read gives data, the end
    // or a failure, never a wait.
    FileOpening openForReading(const std::string& name) override;
    FileChunk readFile(int file, std::span<unsigned char> buffer) override;
    void waitForFile(int) override {}
    void closeFile(int file) override { files_.erase(file); }
    // Only notes that the program has ended.
    void showLastPicture(const Screen&) override { ended_ = true; }

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };

    std::deque<std::string> queue_;
    std::deque<std::string> script_;
    long polls_ = 0;
    double now_ = 0.0;
    TimeOfDay timeOfDay_{};
    std::map<std::string, std::string, std::less<>> shellOutput_;
    std::vector<ToneCall> tones_;
    std::vector<std::pair<int, int>> ports_;
    std::vector<std::string> commands_;
    DirectoryContents directory_{"", true, {}};
    std::map<int, std::unique_ptr<std::FILE, Closer>> files_;
    int nextFile_ = 3;
    long presents_ = 0;
    long collects_ = 0;
    bool lastCursorVisible_ = false;
    bool ended_ = false;
};

}  // namespace con
