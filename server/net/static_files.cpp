/*
 * Reads a fixed list of page files into memory when constructed, then answers lookups by request
 * path from that map alone. A file changed on disk afterwards is not seen by an existing object.
 */
#include "server/net/static_files.hpp"

#include <array>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace server {

namespace {

struct PageFile {
    const char* target;
    const char* file;
    const char* contentType;
    bool optional = false;  // served when the folder has it
};

// The target starts with a slash and is the lookup key; the file name must stay relative, since
// joining an absolute path to the folder would discard the folder.
constexpr std::array kPageFiles = {
    PageFile{"/", "index.html", "text/html; charset=utf-8"},
    PageFile{"/router.js", "router.js", "text/javascript; charset=utf-8"},
    PageFile{"/language.js", "language.js", "text/javascript; charset=utf-8"},
    PageFile{"/page.js", "page.js", "text/javascript; charset=utf-8"},
    PageFile{"/players.js", "players.js", "text/javascript; charset=utf-8"},
    PageFile{"/pad.js", "pad.js", "text/javascript; charset=utf-8"},
    PageFile{"/page.css", "page.css", "text/css; charset=utf-8"},
    PageFile{"/favicon.ico", "favicon.ico", "image/x-icon"},
    PageFile{"/xterm/xterm.js", "xterm/xterm.js", "text/javascript; charset=utf-8"},
    PageFile{"/xterm/xterm.css", "xterm/xterm.css", "text/css; charset=utf-8"},
    PageFile{"/xterm/addon-fit.js", "xterm/addon-fit.js", "text/javascript; charset=utf-8"},
    PageFile{"/offline.js", "offline.js", "text/javascript; charset=utf-8"},
    PageFile{"/service-worker.js", "service-worker.js", "text/javascript; charset=utf-8"},
    PageFile{"/manifest.webmanifest", "manifest.webmanifest", "application/manifest+json"},
    PageFile{"/icon.svg", "icon.svg", "image/svg+xml"},
    // The game for playing in the browser, which scripts/build-web makes.
    PageFile{"/vimba-web.js", "vimba-web.js", "text/javascript; charset=utf-8", true},
    PageFile{"/vimba-web.wasm", "vimba-web.wasm", "application/wasm", true},
};

}  // namespace

StaticFiles::StaticFiles(const std::filesystem::path& folder) {
    for (const PageFile& f : kPageFiles) {
        std::ifstream in(folder / f.file, std::ios::binary);
        // Tested before the throw, so a missing optional file just gets no entry: without
        // vimba-web.wasm, find("/vimba-web.wasm") returns null.
        if (!in && f.optional) continue;
        if (!in) throw std::runtime_error((folder / f.file).string() + ": missing (the page is not built)");
        std::ostringstream body;
        body << in.rdbuf();
        files_[f.target] = {f.contentType, std::move(body).str()};
    }
}

// The match is exact, so "/page.js?v=2" finds nothing. The map does not change after construction,
// so a returned pointer holds as long as this object does.
const StaticFile* StaticFiles::find(const std::string& target) const {
    const auto it = files_.find(target);
    return it == files_.end() ? nullptr : &it->second;
}

}  // namespace server
