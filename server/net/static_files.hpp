// The page's files, read once at start from the build's web folder. A
// request names one of them by its fixed path; no path from a request ever
// reaches the file system.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace server {

struct StaticFile {
    std::string contentType;
    std::string body;
};

class StaticFiles {
public:
    // Throws std::runtime_error when a file of the page is missing.
    explicit StaticFiles(const std::filesystem::path& folder);
    const StaticFile* find(const std::string& target) const;

private:
    std::map<std::string, StaticFile> files_;
};

}  // namespace server
