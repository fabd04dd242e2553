// Reads a directory with std::filesystem; an entry whose type cannot be told
// (a dangling link) counts as a file.
#include "system/directory_reader.hpp"

#include <system_error>

namespace con {

DirectoryContents readDirectory(const std::filesystem::path& dir) {
    DirectoryContents contents{dir.string(), false, {}};
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        contents.entries.push_back({it->path().filename().string(), it->is_directory(typeError)});
    }
    contents.readable = !ec;
    if (ec) contents.entries.clear();
    return contents;
}

}  // namespace con
