// The viewer run in memory over a file on disk: the name typed at the
// prompt, a key at every page pause, then Esc. The in-memory terminal reads
// the file through the Linux terminal's own file service, so the run costs
// the file's reads and not the file's size in memory.
#pragma once

#include <cstddef>
#include <string>

#include "console/console.hpp"
#include "console/keys.hpp"
#include "console/testing.hpp"
#include "system/linux_files.hpp"
#include "viewer/viewer.hpp"

class DiskFilesTerminal final : public con::ScriptedTerminal {
public:
    con::Services services() override {
        con::Services offered = ScriptedTerminal::services();
        offered.files = &files_;
        return offered;
    }

private:
    // A regular file never has to be waited for, and no signal is handled.
    struct NoWait final : con::InputWait {
        void handleSignals() override {}
        void blockForInput(int) override {}
    };
    NoWait wait_;
    con::LinuxFiles files_{wait_};
};

// Whether the viewer read the whole file, taking every scripted key.
inline bool viewWholeFile(const std::string& name, std::size_t pauses) {
    DiskFilesTerminal term;
    term.scriptText(name + "\r");
    for (std::size_t i = 0; i < pauses; ++i) term.script(" ");
    term.script(con::keys::esc);
    con::Console console(term);
    try {
        viewer::runViewer(console);
    } catch (const con::ProgramEnded&) {
    }
    return term.scriptDone();
}
