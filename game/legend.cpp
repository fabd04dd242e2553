// The legend pages. The monsters come from the monster table itself, so the
// legend cannot drift from what the rooms hold: one line a name, with every
// glyph and fixed colour the name stands in. A colour rolled anew in every
// room is shown as white. The items and the spells are a few words each.
// Like the rest of the help, its own Finnish texts spell a-umlaut and
// o-umlaut with the code page's letters (0x84, 0x94); a monster's name is
// written as the room's messages write it.
#include "legend.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "monster_table.hpp"

namespace game {

namespace {

constexpr int kTitleColor = 14;
constexpr int kKeyColor = 15;
constexpr int kWordColor = 7;
constexpr int kRolledColor = 15;
constexpr int kMonstersPerColumn = 15;
constexpr int kFirstRow = 3;
constexpr std::array<int, 2> kGlyphColumns{2, 42};
constexpr int kNameOffset = 4;
// Row 24 would scroll the screen when its line ends.
constexpr int kLastRow = 23;
constexpr int kSlotCount = 9;
constexpr int kKindCount = 6;

struct Bilingual {
    std::string_view finnish;
    std::string_view english;
};

constexpr Bilingual kAnyKey{"paina mit\x84 tahansa n\x84pp\x84int\x84", "press any key"};

// What a player sees of one monster name: its glyphs with their colours.
struct Seen {
    std::string_view name;
    std::vector<std::pair<char, int>> glyphs;
};

int shownColor(const MonsterKind& kind, const Player& p) {
    switch (kind.colour) {
        case MonsterKind::Colour::fixed: return kind.base;
        case MonsterKind::Colour::rolled: return kRolledColor;
        case MonsterKind::Colour::player: return static_cast<int>(p.glyphColor);
    }
    return kRolledColor;
}

std::vector<Seen> monstersSeen(const Player& p) {
    std::vector<Seen> seen;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        for (int k = 1; k <= kKindCount; ++k) {
            const MonsterKind& kind = monsterKind(slot, k);
            Seen* entry = nullptr;
            for (Seen& s : seen)
                if (s.name == kind.name) entry = &s;
            if (!entry) entry = &seen.emplace_back(Seen{kind.name, {}});
            const std::pair<char, int> glyph{kind.glyph, shownColor(kind, p)};
            bool known = false;
            for (const auto& g : entry->glyphs) known = known || g == glyph;
            if (!known) entry->glyphs.push_back(glyph);
        }
    }
    return seen;
}

// "finnish / english" in Finnish, the English alone in English.
std::string words(const Game& g, const Bilingual& b) {
    if (g.language == con::Language::english) return std::string(b.english);
    return std::string(b.finnish) + " / " + std::string(b.english);
}

// A monster's name: the English name beside the Finnish one where it differs.
std::string monsterName(const Game& g, std::string_view name) {
    std::string english = con::shownText(con::Language::english, englishTexts(), name);
    while (!english.empty() && english.back() == ' ') english.pop_back();
    if (g.language == con::Language::english) return english;
    if (english == name) return std::string(name);
    return std::string(name) + " / " + english;
}

// "VIMBA: " and the page's name.
void title(Game& g, const Bilingual& name) {
    g.con.setColor(kTitleColor, 0);
    g.con.clearScreen();
    g.con.locate(1, 2);
    g.con.printText("VIMBA: " + words(g, name));
}

void line(Game& g, int row, std::string_view key, const std::string& text) {
    g.con.setColor(kKeyColor);
    g.con.locate(row, 2);
    g.con.printText(key);
    g.con.setColor(kWordColor);
    g.con.locate(row, 6);
    g.con.printText(text);
}

void anyKeyLine(Game& g) {
    g.con.setColor(kWordColor);
    g.con.locate(kLastRow, 6);
    g.con.printText(words(g, kAnyKey));
}

constexpr std::array<std::pair<std::string_view, Bilingual>, 4> kMonsterNotes{{
    {"L .", {"litsi, superlitsi: ampuvat salamalla", "litsi, superlitsi: lightning"}},
    {"S", {"Sampomonsteri: kimpoileva salama", "Sampo monster: a bouncing bolt"}},
    {"M", {"kaaosmaagi: hyppii, tuli, maanj\x84ristys", "chaos mage: jumps, fire, quakes"}},
    {"", {"valkoinen: v\x84ri vaihtuu", "white: the colour varies"}},
}};

constexpr std::array<std::pair<std::string_view, Bilingual>, 8> kItems{{
    {"L", {"Laastari: yksi terveyspiste", "plaster: one point of health"}},
    {"J", {"Jesse-teippi: terveys t\x84yteen", "duct tape: health back to full"}},
    {"T", {"Tulilelu: tulta ymp\x84rille", "fire toy: fire all around you"}},
    {"S", {"Salamalelu: kimpoileva salama", "lightning toy: a bouncing bolt"}},
    {"P", {"Pullo: vett\x84, viinaa tai hy\x94ty\x84", "bottle: water, booze or a gain"}},
    {"B", {"Banjo: hyvin soitettu pys\x84ytt\x84\x84", "banjo: well played, monsters stop"}},
    {"a", {"Jousi, Jalkajousi, Linko: ammu", "bow, crossbow, sling: shoot"}},
    {"A", {"Ammuksia: niill\x84 ammutaan", "ammo: what you shoot"}},
}};

constexpr std::array<std::pair<std::string_view, Bilingual>, 9> kSpells{{
    {"1", {"AfinoKeenoff: parantaa haavoja", "heals some wounds"}},
    {"2", {"Sivujenga: polttaa viereisen ruudun", "burns a square next to you"}},
    {"3", {"QWESA: kimpoileva salama", "a bolt that bounces off the walls"}},
    {"4", {"@/%&#: tulta joka ruutuun ymp\x84rill\x84", "fire on every square around you"}},
    {"5", {"(a+b)=a+b: kasa kasvaa", "the pile of items grows"}},
    {"6", {"YLVA: siirt\x84\x84 sinut muualle huoneeseen", "takes you elsewhere in the room"}},
    {"7", {"ALPO: terveys t\x84yteen", "health back to full"}},
    {"8", {"IIK: kova isku yhteen suuntaan", "a heavy blow in one direction"}},
    {"9", {"Micro$oft: maanj\x84ristys koko huoneeseen", "an earthquake that hurts everyone"}},
}};

}  // namespace

void drawMonsterLegend(Game& g) {
    title(g, {"hirvi\x94t", "monsters"});
    const std::vector<Seen> seen = monstersSeen(g.state.player);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const int row = kFirstRow + static_cast<int>(i) % kMonstersPerColumn;
        const int col = kGlyphColumns[i / kMonstersPerColumn];
        for (std::size_t n = 0; n < seen[i].glyphs.size(); ++n) {
            g.con.setColor(seen[i].glyphs[n].second, 0);
            g.con.locate(row, col + static_cast<int>(n));
            g.con.printText(std::string(1, seen[i].glyphs[n].first));
        }
        g.con.setColor(kWordColor);
        g.con.locate(row, col + kNameOffset);
        g.con.printText(monsterName(g, seen[i].name));
    }
    int row = kFirstRow + kMonstersPerColumn;
    for (const auto& [key, text] : kMonsterNotes) line(g, row++, key, words(g, text));
    anyKeyLine(g);
}

void drawItemAndSpellLegend(Game& g) {
    title(g, {"esineet (u) ja loitsut (s)", "items (u) and spells (s)"});
    int row = kFirstRow;
    for (const auto& [key, text] : kItems) line(g, row++, key, words(g, text));
    ++row;
    for (const auto& [key, text] : kSpells) line(g, row++, key, words(g, text));
    anyKeyLine(g);
}

}  // namespace game
