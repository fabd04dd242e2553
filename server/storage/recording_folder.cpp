/*
 * Keeps each recording as one file in a folder, named by its game id. fileFor turns an id into a
 * path and read goes through it, while ids does the reverse and takes the ids from the file names.
 * The same check of the id guards both directions.
 */
#include "server/storage/recording_folder.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "server/wire/protocol.hpp"

namespace server {

RecordingFolder::RecordingFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
    // Makes missing parent folders too, and leaves a folder that exists as it is.
    std::filesystem::create_directories(folder_);
}

std::filesystem::path RecordingFolder::fileFor(const std::string& id) {
    if (!protocol::isGameId(id)) throw std::invalid_argument("not a game id");
    return folder_ / (id + ".rec");
}

std::optional<std::string> RecordingFolder::read(const std::string& id) {
    // Checked here as well because fileFor throws on a malformed id, while a reader should just
    // find nothing.
    if (!protocol::isGameId(id)) return std::nullopt;
    std::ifstream in(fileFor(id), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

std::vector<std::string> RecordingFolder::ids() {
    std::vector<std::string> out;
    std::error_code ec;
    // With an error code given, a folder that cannot be opened yields an empty range instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
        const std::filesystem::path& file = entry.path();
        if (file.extension() == ".rec" && protocol::isGameId(file.stem().string()) && entry.is_regular_file(ec))
            out.push_back(file.stem().string());
    }
    // The order in which a directory is listed is not specified.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace server
