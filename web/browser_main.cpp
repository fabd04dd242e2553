// The module's side of the page: the host is the JavaScript object
// Module.host (the page's, or a test's), reached through these imports; a
// wait is the one import that yields to the browser (Asyncify), so the game
// runs as it does on a terminal, blocking for its keys. The two exports
// start a game; each returns, through a promise, once the game has ended.
#include <emscripten.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "web/web_game.hpp"

// clang-format off
EM_JS(char*, vimba_take_input, (), {
    const text = Module.host.takeInput();
    if (!text) return 0;
    const size = lengthBytesUTF8(text) + 1;
    const bytes = _malloc(size);
    stringToUTF8(text, bytes, size);
    return bytes;
});
EM_ASYNC_JS(int, vimba_wait, (double deadline), {
    return (await Module.host.wait(deadline)) ? 1 : 0;
});
EM_JS(double, vimba_now, (), { return Module.host.now(); });
EM_JS(void, vimba_time_of_day, (int* fields), {
    const t = Module.host.timeOfDay();
    HEAP32.set([t.hour, t.minute, t.second, t.hundredth], fields >> 2);
});
EM_JS(void, vimba_show_frame, (const char* bytes, int size), {
    Module.host.showFrame(HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, vimba_start_tone, (int frequency, double seconds), { Module.host.startTone(frequency, seconds); });
EM_JS(void, vimba_recording_started, (const char* text, int size), {
    Module.host.recordingStarted(UTF8ToString(text, size));
});
EM_JS(void, vimba_key_recorded, (const char* text, int size), { Module.host.keyRecorded(UTF8ToString(text, size)); });
EM_JS(void, vimba_game_ended, (int status, const char* message), {
    Module.host.ended(status, UTF8ToString(message));
});
// clang-format on

// In web::, so that the Asyncify list's "web::*" names its wait.
namespace web {
namespace {

class BrowserHost final : public Host {
public:
    std::string takeInput() override {
        char* bytes = vimba_take_input();
        if (!bytes) return {};
        std::string text(bytes);
        std::free(bytes);
        return text;
    }
    bool wait(double deadline) override { return vimba_wait(deadline) != 0; }
    double now() override { return vimba_now(); }
    con::TimeOfDay timeOfDay() override {
        int fields[4] = {};
        vimba_time_of_day(fields);
        return {fields[0], fields[1], fields[2], fields[3]};
    }
    void showFrame(std::string_view bytes) override { vimba_show_frame(bytes.data(), static_cast<int>(bytes.size())); }
    void startTone(int frequency, double seconds) override { vimba_start_tone(frequency, seconds); }
    void recordingStarted(std::string_view text) override {
        vimba_recording_started(text.data(), static_cast<int>(text.size()));
    }
    void keyRecorded(std::string_view line) override {
        vimba_key_recorded(line.data(), static_cast<int>(line.size()));
    }
};

con::Language languageNamed(const char* name) {
    return std::string_view(name) == "en" ? con::Language::english : con::Language::finnish;
}

void report(const GameEnd& end) { vimba_game_ended(end.status, end.message.c_str()); }

}  // namespace
}  // namespace web

extern "C" {

EMSCRIPTEN_KEEPALIVE void vimba_play(const char* language) {
    web::BrowserHost host;
    web::report(web::playNewGame(host, web::languageNamed(language)));
}

EMSCRIPTEN_KEEPALIVE void vimba_continue(const char* recording, const char* language) {
    web::BrowserHost host;
    web::report(web::continueGame(host, recording, web::languageNamed(language)));
}

}
