// The file a game is recorded into, and a recording read back from a file.
// A recording is written through at once, key by key, so that a game ended
// by a signal or a closed terminal leaves a recording valid up to its last
// key. A file is replaced only when asked, and only once the game it is
// replaced by has begun.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "console/recording.hpp"
#include "console/recording_terminal.hpp"

namespace con {

class RecordingFile final : public KeyLog {
public:
    // What a key that cannot be written does: end the game (a recording
    // asked for by name), or stop the recording and let the game go on (one
    // kept by default), with failure() saying why.
    enum class OnFailure { endGame, stopRecording };

    // Makes ready to record into `path`; throws std::runtime_error with the
    // reason when it cannot ("FILE: File exists"). A new file is created at
    // once. With `overwrite` an existing file, or a symbolic link, is left
    // as it is until start(), which puts the new recording in its place;
    // a link is replaced, never followed.
    RecordingFile(const std::string& path, bool overwrite, OnFailure onFailure = OnFailure::endGame);
    // Records into a descriptor opened by the program that runs the game,
    // which keeps the file where the game cannot reach it by name. What the
    // descriptor holds must begin as start()'s text does (a recording being
    // continued, or nothing); the rest is cut off, so that the recording is
    // whole at every moment. `name` stands for the file in messages.
    RecordingFile(int descriptor, std::string name);
    ~RecordingFile() override;
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    // The header, once the clock is known. Write failures end the program
    // with ProgramFailed. A file never started is removed again, and an old
    // one it was to replace stays.
    void start(std::string_view header);
    void keyPressed(const std::string& key) override;

    const std::string& path() const { return path_; }
    // Why the recording stopped ("FILE: No space left on device"), or nothing.
    const std::string& failure() const { return failure_; }

private:
    void write(std::string_view bytes);
    void keepOnly(std::string_view text);

    std::string path_;
    std::string writtenPath_;  // the file being written: path_, or a new one beside it; empty for a descriptor
    int fd_ = -1;
    bool ownsFile_ = true;     // false for a descriptor given: never closed by name, never removed
    bool started_ = false;
    OnFailure onFailure_;
    std::string failure_;
};

// A running game's hold on the recording it writes: a lock on the file
// (flock) that the kernel lets go of when the process ends, however it
// ends, so that a game killed outright leaves nothing that blocks.
// RecordingFile holds the file it writes; --resume holds the old one too
// until the new one is in place.
struct RecordingHeld : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class RecordingHold {
public:
    // Throws RecordingHeld ("FILE: another running game is writing this
    // recording") when a running game holds it, std::runtime_error with the
    // reason when it cannot be opened.
    explicit RecordingHold(const std::string& path);
    // The same hold on a recording given as a descriptor, which stays open.
    RecordingHold(int descriptor, const std::string& name);
    ~RecordingHold();
    RecordingHold(const RecordingHold&) = delete;
    RecordingHold& operator=(const RecordingHold&) = delete;

private:
    int fd_ = -1;
};

// Reads the recording at `path` once, whole, and checks it: a regular file,
// a pipe or a FIFO. Throws std::runtime_error with one line naming the file
// (and the line of the recording) when it cannot be read or is no recording.
recording::Recording loadRecording(const std::string& path,
                                   recording::CutLine cut = recording::CutLine::refuse);
// The same for a recording given as a descriptor, read from its start.
recording::Recording loadRecording(int descriptor, const std::string& name,
                                   recording::CutLine cut = recording::CutLine::refuse);

}  // namespace con
