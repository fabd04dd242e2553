// Looking a text up in a catalogue. The catalogues hold a few hundred
// entries at most and are searched only when English is asked for.
#include "console/language.hpp"

#include <algorithm>

namespace con {

std::optional<Language> languageNamed(std::string_view name) {
    if (name == "fi") return Language::finnish;
    if (name == "en") return Language::english;
    return std::nullopt;
}

Language languageFromSetting(const char* setting) {
    return setting && std::string_view(setting) == "en" ? Language::english : Language::finnish;
}

std::string shownText(Language language, std::span<const Translation> catalogue, std::string_view finnish) {
    if (language == Language::finnish) return std::string(finnish);
    const auto found = std::find_if(catalogue.begin(), catalogue.end(),
                                    [finnish](const Translation& t) { return t.finnish == finnish; });
    if (found == catalogue.end()) return std::string(finnish);
    if (language == Language::marked) return std::string(finnish.size(), kTextMark);
    std::string shown(found->english.substr(0, finnish.size()));
    shown.resize(finnish.size(), ' ');
    return shown;
}

std::string closedUp(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += c;
    }
    out.resize(text.size(), ' ');
    return out;
}

}  // namespace con
