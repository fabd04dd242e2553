// A game's status by name, as the stores keep it and the lobby shows it,
// whichever store keeps it.
#include "server/storage/storage.hpp"

namespace server {

std::string_view statusName(GameStatus status) {
    switch (status) {
        case GameStatus::live: return "live";
        case GameStatus::resumable: return "resumable";
        case GameStatus::finished: return "finished";
    }
    return "resumable";
}

std::optional<GameStatus> statusFromName(std::string_view name) {
    for (GameStatus s : {GameStatus::live, GameStatus::resumable, GameStatus::finished})
        if (statusName(s) == name) return s;
    return std::nullopt;
}

}  // namespace server
