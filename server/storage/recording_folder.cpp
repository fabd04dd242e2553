#include "server/storage/recording_folder.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "server/wire/protocol.hpp"

namespace server {

RecordingFolder::RecordingFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
}

std::filesystem::path RecordingFolder::fileFor(const std::string& id) {
    if (!protocol::isGameId(id)) throw std::invalid_argument("not a game id");
    return folder_ / (id + ".rec");
}

std::optional<std::string> RecordingFolder::read(const std::string& id) {
    if (!protocol::isGameId(id)) return std::nullopt;
    std::ifstream in(fileFor(id), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

}  // namespace server
