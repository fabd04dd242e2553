// vimba-web-script SCRIPT [en|fi] [RECORDING]: plays a key script on the
// page's terminal natively (a new game, or the recorded one continued) and
// prints what the game showed and sounded, then "recording\n" and its
// recording; for the test that compares it with the module's.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "web/script_host.hpp"
#include "web/web_game.hpp"

namespace {

std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::cerr << "usage: vimba-web-script SCRIPT [en|fi] [RECORDING]\n";
        return 2;
    }
    try {
        web::ScriptHost host(web::parseKeyScript(readFile(argv[1])));
        const con::Language language =
            argc > 2 && std::string_view(argv[2]) == "en" ? con::Language::english : con::Language::finnish;
        const web::GameEnd end =
            argc > 3 ? web::continueGame(host, readFile(argv[3]), language) : web::playNewGame(host, language);
        std::cout << host.log() << "recording\n" << host.recording();
        if (end.status != 0) std::cerr << end.message << '\n';
        return end.status;
    } catch (const std::exception& e) {
        std::cerr << "vimba-web-script: " << e.what() << '\n';
        return 2;
    }
}
