// The language the programs' texts are shown in. Finnish is the programs'
// own: every text is written in Finnish in the code and shown as it is
// written. In English each text is looked up in its program's catalogue and
// shown padded with spaces to the Finnish text's length, so that it takes
// the very cells the Finnish one would, in the same colours, and everything
// after it stays in place.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace con {

enum class Language {
    finnish,
    english,
    // Every catalogued text as a run of kTextMark, for tests that find the
    // cells a text covers.
    marked,
};

inline constexpr char kTextMark = '\xFE';

struct Translation {
    std::string_view finnish;
    std::string_view english;  // at most as long as the Finnish
};

// "fi" or "en"; nothing for any other name.
std::optional<Language> languageNamed(std::string_view name);

// The language VIMBA_LANG asks for, when the command line does not: Finnish
// unless it names English.
Language languageFromSetting(const char* setting);

// The text shown for `finnish`. A text missing from the catalogue is shown
// as it is written.
std::string shownText(Language language, std::span<const Translation> catalogue, std::string_view finnish);

// A text joined from padded pieces, with every run of spaces closed up to
// one and the spaces so saved put at its end: it reads as one sentence and
// still covers the same cells.
std::string closedUp(std::string_view text);

}  // namespace con
