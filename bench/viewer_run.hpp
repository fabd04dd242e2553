// The viewer run in memory over a file: the name typed at the prompt, a key
// at every page pause, then Esc.
#pragma once

#include <cstddef>
#include <string>

#include "console/console.hpp"
#include "console/keys.hpp"
#include "console/testing.hpp"
#include "viewer/viewer.hpp"

// Whether the viewer read the whole file, taking every scripted key.
inline bool viewWholeFile(const std::string& name, std::size_t pauses) {
    con::ScriptedTerminal term;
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
