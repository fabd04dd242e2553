// The run's progress line (progress_line.hpp) written to a descriptor each
// time the game waits for a key and the line has changed since the last one
// written: VIMBA_PROGRESS=fd:N, which the game server sets. What reads it
// can never hold the game up: a line that does not fit is left for the next
// wait.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "console/forwarding_terminal.hpp"
#include "game.hpp"

namespace game {

class ProgressTerminal final : public con::ForwardingTerminal {
public:
    ProgressTerminal(con::Terminal& inner, int descriptor) : ForwardingTerminal(inner), descriptor_(descriptor) {}

    // The run to report on, once it exists.
    void follow(const Player& player, const Ending& ending) {
        player_ = &player;
        ending_ = &ending;
    }

    std::string takeQueuedKey() override;
    void blockForQueuedKey() override;
    void blockForNewKey() override;

private:
    void report();

    int descriptor_;
    const Player* player_ = nullptr;
    const Ending* ending_ = nullptr;
    std::size_t keys_ = 0;
    std::string written_;
};

// N of VIMBA_PROGRESS=fd:N; nothing when it is unset or says something else.
std::optional<int> progressDescriptor(const char* setting);

}  // namespace game
