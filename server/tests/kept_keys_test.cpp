// A game rebuilt from its kept keys has the recording the game itself
// would have written: the base, then each key of each message by its name,
// arrows and a lone Esc and typed UTF-8 as the game's terminal decodes them.
#include <gtest/gtest.h>

#include "server/play/kept_keys.hpp"

namespace {

TEST(KeptKeys, TheRecordingGoesOnFromTheBaseKeyByKey) {
    const std::string base = "vimba-recording 1 vimba 1.0.0\nclock 10:20:30.00\n1\n";
    struct Case {
        std::vector<std::string> messages;
        std::string keys;
    };
    for (const Case& c : std::vector<Case>{
             {{}, ""},
             {{"K", "ir", "a\r"}, "K\ni\nr\na\nEnter\n"},
             {{"\x1b[A", "\x1b", "6"}, "Up\nEsc\n6\n"},
             {{"\x1b", "[A"}, "Esc\n[\nA\n"},  // an Esc that ended its message stood alone
             {{"\xc3\xa4", "\x1bOP"}, "\xc3\xa4\nF1\n"},
         }) {
        EXPECT_EQ(server::recordingOf({base, c.messages}), base + c.keys) << ::testing::PrintToString(c.messages);
    }
}

}  // namespace
