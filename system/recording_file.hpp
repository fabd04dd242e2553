// The file a game is recorded into: created new (or over an old one only
// when asked), each key written through at once, so that a game ended by a
// signal or a closed terminal leaves a recording valid up to its last key.
#pragma once

#include <string>
#include <string_view>

#include "console/recording_terminal.hpp"

namespace con {

class RecordingFile final : public KeyLog {
public:
    // Creates the file; throws std::runtime_error with the reason when it
    // cannot ("FILE: File exists").
    RecordingFile(const std::string& path, bool overwrite);
    ~RecordingFile() override;
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    // The header, once the clock is known. Write failures end the program
    // with ProgramFailed. A file never started is removed again.
    void start(std::string_view header);
    void keyPressed(const std::string& key) override;

private:
    void write(std::string_view bytes);

    std::string path_;
    int fd_ = -1;
    bool started_ = false;
};

}  // namespace con
