// vimba's command line: a seeded start, recording, replay, help and version.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/language.hpp"
#include "console/numbers.hpp"

namespace game {

struct Options {
    enum class Action { play, resume, replay, scores, help, version };
    Action action = Action::play;
    std::optional<con::TimeOfDay> clock;  // --clock
    std::string recordFile;               // --record, empty for the state folder
    bool force = false;                   // --force: a recording may replace a file
    bool noRecord = false;                // --no-record
    std::string resumeFile;               // --resume FILE, empty for the newest unfinished game
    int recordDescriptor = -1;            // --record-fd N: the recording is the open descriptor N
    int resumeDescriptor = -1;            // --resume-fd N: go on with the recording in descriptor N
    std::string replayFile;               // --replay
    bool toEnd = false;                   // --to-end
    std::string dumpDirectory;            // --dump, empty for none
    std::optional<con::Language> language;  // --lang; else VIMBA_LANG decides
    std::size_t dumpLimit = 10'000;       // --dump-limit: the most screens a dump writes
};

// A bad command line; the text names the argument.
struct OptionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the arguments after the program name; throws OptionError.
Options parseOptions(std::span<const std::string_view> args);

// The one usage line, and the whole --help text.
extern const std::string_view kUsage;
extern const std::string_view kHelp;

}  // namespace game
