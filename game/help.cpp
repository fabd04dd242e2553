// The help screen: every key of the game with a few words in Finnish and in
// English (in English alone for a player who asked for it), on rows 1 to 24,
// then the two pages of the legend. Its own texts spell a-umlaut and o-umlaut with the
// code page's letters (0x84, 0x94), so that they read as written; the game's
// texts keep their 0xE4.
#include "help.hpp"

#include <array>
#include <string>

#include "console/keys.hpp"
#include "legend.hpp"

namespace game {

namespace {

struct HelpLine {
    std::string_view keys;
    std::string_view words;
};

constexpr int kKeyColumn = 2;
constexpr int kWordColumn = 18;
constexpr int kTitleColor = 14;
constexpr int kKeyColor = 15;
constexpr int kWordColor = 7;

constexpr std::string_view kTitle = "VIMBA: n\x84pp\x84imet / keys";

constexpr std::array<HelpLine, 19> kLines{{
    {"8 4 6 2, nuolet", "liiku; p\x84in hirvi\x94\x94n ly\x94t / move; into a monster: attack"},
    {"5 tai .", "odota vuoro / wait a turn"},
    {"a", "ammu, sitten suunta 8 2 4 6 (z peruu) / shoot, then a direction"},
    {"k", "py\x94r\x84hdyspotku / spin kick"},
    {"s tai z", "loitsu: 1-9, 0 peruu / spell: 1-9, 0 cancels"},
    {"u", "k\x84yt\x84 esinett\x84 (kirjain), z ei mit\x84\x84n / use an item"},
    {",", "poimi kasa jalkojesi alta / pick up the pile you stand on"},
    {"j", "jooga: IQ takaisin / yoga: IQ back"},
    {"t", "mieliala: + ja -, z valmis / mood: + and -, z done"},
    {"? tai F1", "t\x84m\x84 ohje / this help"},
    {"Esc", "lopeta heti / quit at once"},
    {"", ""},
    {"I D H S", "tason nousu: IQ, Dex, Hlt, St / level-up: pick one"},
    {"", ""},
    {"\x02", "sin\x84 / you        \x0F nuotio / campfire   + ovi / door"},
    {"\xB0\xB1\xB2\xDB", "kasa: esineit\x84 / a pile of items"},
    {"*", "t\x84hti: astu sen p\x84\x84lle / the star: step on it to win"},
    {"", ""},
    {"", "n\x84pp\x84in: selitteet, Esc: peliin / key: the legend, Esc: back"},
}};

// The same lines for a player who asked for English.
constexpr std::string_view kTitleEnglish = "VIMBA: keys";

constexpr std::array<HelpLine, 19> kLinesEnglish{{
    {"8 4 6 2, arrows", "move; into a monster: attack"},
    {"5 or .", "wait a turn"},
    {"a", "shoot, then a direction 8 2 4 6 (z cancels)"},
    {"k", "spin kick: every monster next to you"},
    {"s or z", "spell: 1-9, 0 cancels"},
    {"u", "use an item (its letter), z nothing"},
    {",", "pick up the pile you stand on"},
    {"j", "yoga: IQ back"},
    {"t", "mood: + and -, z done"},
    {"? or F1", "this help"},
    {"Esc", "quit at once"},
    {"", ""},
    {"I D H S", "level-up: IQ, Dex, Hlt or St"},
    {"", ""},
    {"\x02", "you" "               " "\x0F campfire" "            " "+ door"},
    {"\xB0\xB1\xB2\xDB", "a pile of one to four items"},
    {"*", "the star: step on it to win"},
    {"", ""},
    {"", "any key: monsters, items and spells; Esc: back to the game"},
}};

}  // namespace

bool isHelpKey(std::string_view key) { return key == "?" || key == con::keys::function(1); }

void showHelp(Game& g) {
    con::Console& c = g.con;
    const con::Screen saved = c.screen();
    c.setColor(kWordColor, 0);
    c.clearScreen();
    c.setColor(kTitleColor);
    c.locate(1, kKeyColumn);
    const bool english = g.language == con::Language::english;
    c.printText(english ? kTitleEnglish : kTitle);
    int row = 3;
    for (const HelpLine& line : english ? kLinesEnglish : kLines) {
        c.setColor(kKeyColor);
        c.locate(row, kKeyColumn);
        c.printText(line.keys);
        c.setColor(kWordColor);
        c.locate(row, kWordColumn);
        c.printText(line.words);
        ++row;
    }
    // Any key turns to the legend's pages and on back to the game; Esc goes
    // back at once.
    bool leave = false;
    for (const auto page : {drawMonsterLegend, drawItemAndSpellLegend}) {
        leave = c.readKey() == con::keys::esc;
        if (leave) break;
        page(g);
    }
    if (!leave) c.readKey();
    c.restoreScreen(saved);
}

}  // namespace game
