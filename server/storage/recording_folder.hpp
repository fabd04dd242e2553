// The recording store on one machine: data/recordings/ID.rec. Only ids of
// the server's own form name a file, so no id reaches outside the folder.
#pragma once

#include <filesystem>

#include "server/storage/storage.hpp"

namespace server {

class RecordingFolder final : public RecordingStore {
public:
    explicit RecordingFolder(std::filesystem::path folder);
    std::filesystem::path fileFor(const std::string& id) override;
    std::optional<std::string> read(const std::string& id) override;
    std::vector<std::string> ids() override;
    // On one machine the file is where every reader looks already.
    void keep(const std::string&, const std::string&) override {}
    std::filesystem::path fileToResume(const std::string& id) override { return fileFor(id); }

private:
    std::filesystem::path folder_;
};

}  // namespace server
