// Fuzzes the recording reader with arbitrary files: each is refused with a
// line inside the file, or read into keys that are PC key texts whose names
// read back to them; a file that reads is then replayed through the game in
// memory, which must end by the recording running out or the game ending.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/key_names.hpp"
#include "console/recording.hpp"
#include "console/replay_terminal.hpp"
#include "fuzz_check.hpp"
#include "game/replay.hpp"

namespace {

bool wellFormed(const std::string& key) { return key.size() == 1 || (key.size() == 2 && key[0] == '\0'); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t keys = 0;
    try {
        std::istringstream in(text);
        con::recording::Reader reader(in);
        while (const auto key = reader.next()) {
            fuzz::check(wellFormed(*key), "a key that is no PC key text");
            fuzz::check(con::keyFromName(con::keyName(*key)) == *key, "a key whose name reads as another");
            ++keys;
        }
    } catch (const con::recording::FormatError& e) {
        const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        fuzz::check(e.line >= 1 && e.line <= lines, "an error on a line the file does not have");
        return 0;
    }
    std::istringstream in(text);
    const con::recording::Recording recording = con::recording::readRecording(in);
    fuzz::check(recording.keys.size() == keys, "the whole recording holds other keys than its reader gave");
    con::NoReplayControls quiet;
    fuzz::check(game::replayInMemory(recording, quiet).keys <= keys, "more keys delivered than recorded");
    return 0;
}
