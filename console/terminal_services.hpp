// What a terminal may offer beside its core: the speaker's tones, files for
// the viewer, the working directory and the shell, and the I/O ports. Each
// has a default that the console uses where a terminal offers none (silence;
// no files; an empty directory and a shell that prints nothing; ports whose
// last values are kept), so a front end that only shows the screen and takes
// keys implements the core alone.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace con {

class ToneOutput {
public:
    virtual ~ToneOutput() = default;
    // Starts a tone (0 Hz is a silence) that lasts `seconds`, or queues it
    // straight after the tone still sounding; returns at once.
    virtual void startTone(int frequency, double seconds) = 0;
};

// A file opened for reading: its number, or why it could not be opened.
struct FileOpening {
    int file = -1;
    std::string error;  // the system's reason, when `file` is -1
};

struct FileChunk {
    enum class Status {
        data,     // `size` bytes read
        waiting,  // nothing yet: a FIFO or a device still to give more
        end,
        failed,   // `error` says why
    };
    Status status = Status::end;
    std::size_t size = 0;
    std::string error;
};

// Files a program reads (the viewer's). Opening never waits, nor does a read:
// it gives what the file has now. A directory is refused.
class FileReader {
public:
    virtual ~FileReader() = default;
    virtual FileOpening openForReading(const std::string& name) = 0;
    virtual FileChunk readFile(int file, std::span<unsigned char> buffer) = 0;
    // Blocks, using no CPU, until `file` may have more, a key comes or a
    // signal arrives.
    virtual void blockForFile(int file) = 0;
    virtual void closeFile(int file) = 0;
};

struct DirectoryEntry {
    std::string name;  // the bytes of the name on disk
    bool directory = false;
};

struct DirectoryContents {
    std::string path;  // as the system spells it
    bool readable = false;
    std::vector<DirectoryEntry> entries;  // in no particular order
};

class CommandShell {
public:
    virtual ~CommandShell() = default;
    // Runs a command line through the shell, blocking until it ends, and
    // returns what it printed.
    virtual std::string runShell(std::string_view line) = 0;
    // The names in the working directory, for the directory listing.
    virtual DirectoryContents workingDirectory() = 0;
};

class PortOutput {
public:
    virtual ~PortOutput() = default;
    virtual void writePort(int port, int value) = 0;
};

// The services a terminal offers; a null one is the console's default.
struct Services {
    ToneOutput* tones = nullptr;
    FileReader* files = nullptr;
    CommandShell* shell = nullptr;
    PortOutput* ports = nullptr;
};

// The defaults.
class Silence final : public ToneOutput {
public:
    void startTone(int, double) override {}
};

class NoFiles final : public FileReader {
public:
    FileOpening openForReading(const std::string&) override { return {-1, "no files on this terminal"}; }
    FileChunk readFile(int, std::span<unsigned char>) override { return {FileChunk::Status::end, 0, {}}; }
    void blockForFile(int) override {}
    void closeFile(int) override {}
};

class EmptyDirectory final : public CommandShell {
public:
    std::string runShell(std::string_view) override { return {}; }
    DirectoryContents workingDirectory() override { return {"", true, {}}; }
};

// Nothing is reached through a port; the last value written to each is kept,
// as the register would hold it.
class PortLatch final : public PortOutput {
public:
    void writePort(int port, int value) override { values_[port] = value; }
    std::optional<int> value(int port) const {
        const auto found = values_.find(port);
        return found == values_.end() ? std::nullopt : std::optional<int>(found->second);
    }

private:
    std::map<int, int> values_;
};

}  // namespace con
