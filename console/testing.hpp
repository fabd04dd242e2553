// The in-memory terminal for tests: scripted keys, a fake clock, a directory
// listing that is set, files whose bytes the test gives, and records of the
// frames, tones, port writes and commands; snapshot.hpp comes with it. It
// offers every service itself.
#pragma once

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

class ScriptedTerminal : public Terminal,
                         public ToneOutput,
                         public FileReader,
                         public CommandShell,
                         public PortOutput {
public:
    struct ToneCall {
        int frequency;
        double seconds;
        double startedAt;  // fake-clock time it starts sounding
    };

    // A key already waiting in the queue before the program looks.
    void typeAhead(std::string key);
    // A key pressed the next time the program waits for one (readKey,
    // inputLine, waitForKey). Each wait presses exactly one scripted key.
    void script(std::string key);
    // Every byte of `bytes` as one scripted key.
    void scriptText(std::string_view bytes);
    // From now on says when its queue is empty, as the real terminal does:
    // the console then looks at the queue, and onPoll is called, only at
    // every so many polls.
    void reportEmptyQueue() {
        reportsEmpty_ = true;
        noteQueue();
    }
    bool scriptDone() const { return script_.empty(); }
    std::size_t queued() const { return queue_.size(); }

    // Called at every takeQueuedKey, so a test can press keys while the
    // program is busy (the argument counts those calls so far, from 1).
    std::function<void(ScriptedTerminal&, long)> onPoll;

    // Called at every queueTypedKeys, where a terminal that says when its
    // queue is empty gets the keys typed while the program is busy.
    std::function<void(ScriptedTerminal&)> onCollect;

    void setTimeOfDay(TimeOfDay t) { timeOfDay_ = t; }
    void advance(double seconds) { now_ += seconds; }
    // Every reading of the clock moves it on by `seconds` first, as if the
    // program were busy in between.
    void advanceAtEveryReading(double seconds) { step_ = seconds; }
    // Output that runShell returns for a command line.
    void setShellOutput(std::string line, std::string output);
    // What workingDirectory returns; an empty, readable directory until set.
    void setDirectory(DirectoryContents contents) { directory_ = std::move(contents); }
    // A file the program may open and read, holding `bytes`. Any other name
    // is refused as missing.
    void addFile(std::string name, std::string bytes);
    // The same for a large file that several runs share.
    void addFile(std::string name, std::shared_ptr<const std::string> bytes);
    // Opening `name` fails with `error` (a directory, a file not permitted).
    void refuseFile(std::string name, std::string error);
    // `name` opens, but its first read fails with `error`.
    void failReading(std::string name, std::string error);

    const std::vector<ToneCall>& tones() const { return tones_; }
    const std::vector<std::pair<int, int>>& ports() const { return ports_; }
    const std::vector<std::string>& commands() const { return commands_; }
    long presents() const { return presents_; }
    long collects() const { return collects_; }
    bool lastCursorVisible() const { return lastCursorVisible_; }
    bool ended() const { return ended_; }

    void present(const Screen& screen, bool cursorVisible) override;
    // Only notes that the program has ended.
    void showLastPicture(const Screen&) override { ended_ = true; }
    std::string takeQueuedKey() override;
    // Scripted keys are queued already: only counted, and onCollect called.
    void queueTypedKeys() override {
        ++collects_;
        if (onCollect) onCollect(*this);
    }
    // With the queue empty, presses the next scripted key.
    void blockForQueuedKey() override;
    void blockForNewKey() override;
    double now() override { return now_ += step_; }
    void sleepUntil(double time) override;
    TimeOfDay timeOfDay() override { return timeOfDay_; }
    Services services() override { return {this, this, this, this}; }

    void startTone(int frequency, double seconds) override;
    void writePort(int port, int value) override;
    std::string runShell(std::string_view line) override;
    DirectoryContents workingDirectory() override { return directory_; }
    // Every read gives data, the end or a failure, never a wait.
    FileOpening openForReading(const std::string& name) override;
    FileChunk readFile(int file, std::span<unsigned char> buffer) override;
    void blockForFile(int) override {}
    void closeFile(int file) override { open_.erase(file); }

private:
    struct File {
        std::shared_ptr<const std::string> bytes;
        std::string openError;
        std::string readError;
    };
    struct OpenFile {
        const File* file;
        std::size_t pos;
    };

    void noteQueue() {
        if (reportsEmpty_) setMayHaveKeys(!queue_.empty());
    }

    bool reportsEmpty_ = false;
    std::deque<std::string> queue_;
    std::deque<std::string> script_;
    long polls_ = 0;
    double now_ = 0.0;
    double step_ = 0.0;
    TimeOfDay timeOfDay_{};
    std::map<std::string, std::string, std::less<>> shellOutput_;
    std::vector<ToneCall> tones_;
    std::vector<std::pair<int, int>> ports_;
    std::vector<std::string> commands_;
    DirectoryContents directory_{"", true, {}};
    std::map<std::string, File, std::less<>> files_;
    std::map<int, OpenFile> open_;
    int nextFile_ = 3;
    long presents_ = 0;
    long collects_ = 0;
    bool lastCursorVisible_ = false;
    bool ended_ = false;
};

}  // namespace con
