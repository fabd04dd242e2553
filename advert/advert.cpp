// The advert picture: a green block frame with a light-shade edge, one of
// seventeen two-line slogans inside it, the web and mail lines, and the alias
// and banner written over the top of the frame.
#include "advert/advert.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/drive_controller.hpp"

namespace advert {
namespace {

// The inside is printed from column 2, so 43 characters cover columns 2 to 44. A long frame row
// has blocks in columns 1 to 45, which leaves one block standing on each side of the text.
constexpr std::size_t kLineLength = 43;  // every line inside the frame

// Both views point at string literals, so they stay valid for the whole run. A hex escape in such
// a literal takes in every hex digit after it, so a letter from a to f or a digit straight after
// "\xE4" would need the literal split in two.
struct Slogan {
    std::string_view top;     // row 4
    std::string_view bottom;  // row 5
};

// "\xE4" is the a-umlaut of the screen's code page.
constexpr std::array<Slogan, 17> kSlogans{{
    {"  Oli kerran makkara, nimelt\xE4ns\xE4 makkara   ",
     "  Ja se makkara eli el\xE4m\xE4ns\xE4 loppuun asti. "},
    {"       Julkaisemme kaikkea, kaikkialla,    ",
     "              kaiken aikaa                 "},
    {"  Ei ne suuret tulot, vaan ne pienet menot ",
     "    Ei se laatu, vaan se, kuinka paljon    "},
    {"               Tulin, koodasin,            ",
     "              hautasin johonkin            "},
    {"    Ei semmoista bugia, jota emme tekisi   ",
     "  Ei semmoista lagia, jolla emme tienaisi  "},
    {"        Tulevaisuudessa emme ole           ",
     "        Menneisyyteen emme mene            "},
    {"     Jotakin, jota aikuiset vihaavat,      ",
     "     Jotakin, jota et kuitenkaan halua     "},
    {"         0le MODERNI Ja JUPPI!!!!!         ",
     "        TULEVAISUUDEN Bugit Jo NYT!        "},
    {" Ja kaikki on kokonaista, varsinkin hinta, ",
     "       Hinnasta emme leikkaa koskaan!      "},
    {"         Minne tahansa menemmekin          ",
     "            siell\xE4  me olemme              "},
    {"              Raha mieless\xE4                ",
     "              vesi kielell\xE4                "},
    {"              Olisipa meill\xE4 motto         ",
     "                                           "},
    {" *ZANDOVIKS* koneellasi, vain pappi puuttuu",
     "   <{[( koodin revimme panamahatusta )]}>  "},
    {"    Mutta tied\xE4n sen, ett\xE4 minulla on      ",
     "  miinus 24 tuntia aikaa korjata uutiset   "},
    {"     Saan eilisen lehden joka p\xE4iv\xE4,       ",
     "            En tied\xE4 miksi,                "},
    {"       Oi loisto VIMBA, tuomion maa        ",
     "         Surraa koodi laginen              "},
    {"       Joka c:n juureen ja haaraumaan      ",
     "         VIMBA:in tahdomme formata         "},
}};

// The size counts bytes, and "\xE4" is one byte for one screen cell. The same letter typed as
// UTF-8 would count as two and stop the build. The check covers kSlogans only. The first string of
// each kEnglish pair repeats a line from there, padding included, so a change to a slogan has to
// be made in both tables.
constexpr bool allLinesFit() {
    for (const Slogan& s : kSlogans) {
        if (s.top.size() != kLineLength || s.bottom.size() != kLineLength) return false;
    }
    return true;
}
static_assert(allLinesFit(), "every slogan line fills the frame's inside exactly");

// The slogans in English, each centred in the frame as its Finnish one is.
constexpr con::Translation kEnglish[] = {
    {"  Oli kerran makkara, nimelt\xE4ns\xE4 makkara   ", " Once there was a sausage, called sausage"},
    {"  Ja se makkara eli el\xE4m\xE4ns\xE4 loppuun asti. ", " And the sausage lived till the very end."},
    {"       Julkaisemme kaikkea, kaikkialla,    ", "    We publish everything, everywhere,"},
    {"              kaiken aikaa                 ", "               all the time"},
    {"  Ei ne suuret tulot, vaan ne pienet menot ", "Not the big income but the small outgoings"},
    {"    Ei se laatu, vaan se, kuinka paljon    ", "    Not the quality, but how much of it"},
    {"               Tulin, koodasin,            ", "             I came, I coded,"},
    {"              hautasin johonkin            ", "           I buried it somewhere"},
    {"    Ei semmoista bugia, jota emme tekisi   ", "  No bug so bad that we would not make it"},
    {"  Ei semmoista lagia, jolla emme tienaisi  ", " No lag so long that we would not sell it"},
    {"        Tulevaisuudessa emme ole           ", "         In the future we are not"},
    {"        Menneisyyteen emme mene            ", "          Into the past we go not"},
    {"     Jotakin, jota aikuiset vihaavat,      ", "      Something that grown-ups hate,"},
    {"     Jotakin, jota et kuitenkaan halua     ", "   Something that you still do not want"},
    {"         0le MODERNI Ja JUPPI!!!!!         ", "        Be M0DERN And a YUPPIE!!!!!"},
    {"        TULEVAISUUDEN Bugit Jo NYT!        ", "      The Bugs Of TOMORROW Right NOW!"},
    {" Ja kaikki on kokonaista, varsinkin hinta, ", "  All of it whole, the price most of all,"},
    {"       Hinnasta emme leikkaa koskaan!      ", "    We never cut a thing off the price!"},
    {"         Minne tahansa menemmekin          ", "            Wherever we may go"},
    {"            siell\xE4  me olemme              ", "               there we are"},
    {"              Raha mieless\xE4                ", "             Money on the mind"},
    {"              vesi kielell\xE4                ", "            water in the mouth"},
    {"              Olisipa meill\xE4 motto         ", "          If only we had a motto"},
    {"                                           ", "                     "},
    {" *ZANDOVIKS* koneellasi, vain pappi puuttuu", " *ZANDOVIKS* in your PC: now call a priest"},
    {"   <{[( koodin revimme panamahatusta )]}>  ", "  <{[( we pull the code out of a hat )]}>"},
    {"    Mutta tied\xE4n sen, ett\xE4 minulla on      ", "        But this I know: I have got"},
    {"  miinus 24 tuntia aikaa korjata uutiset   ", "      minus 24 hours to fix the news"},
    {"     Saan eilisen lehden joka p\xE4iv\xE4,       ", "    I get yesterday's paper every day,"},
    {"            En tied\xE4 miksi,                ", "            I do not know why,"},
    {"       Oi loisto VIMBA, tuomion maa        ", "      O glorious VIMBA, land of doom"},
    {"         Surraa koodi laginen              ", "            Hums the laggy code"},
    {"       Joka c:n juureen ja haaraumaan      ", "      To every root and branch of c:"},
    {"         VIMBA:in tahdomme formata         ", "          VIMBA we want to format"},
};

// The draw is R(27); the ten values past the table all show slogan 4, which
// makes it the most frequent one.
constexpr int kDrawRange = 27;
// This is a zero-based index, the fifth entry, so a slogan inserted before it changes which one is
// favoured. With its own draw and the ten surplus ones it comes up in 11 of 27 draws. A slogan
// added to the table takes over one of the surplus values.
constexpr int kFavouriteSlogan = 4;

// The padding is part of the picture: printed from column 2, the spaces replace the green blocks
// over the whole inside, so the background colour forms an unbroken bar. Neither this line nor the
// mail line goes through the translation.
constexpr std::string_view kWebLine = "   http://www.zandoviks.example.com/moxa/  ";
constexpr std::string_view kMailLine = "    <mailto:moxa@zandoviks.example.org>    ";
static_assert(kWebLine.size() == kLineLength && kMailLine.size() == kLineLength);

// These two are narrower than the inside on purpose, so frame blocks stay visible on both sides.
// The star and dollar columns in showAdvert are counted from the spaces in kBannerLine, so a
// change in its spacing moves those columns too.
constexpr std::string_view kAliasLine = "MOXA-the God of weirdness";
constexpr std::string_view kBannerLine = "    ZANDOVIKS   production    ";

constexpr char kFullBlock = '\xDB';
constexpr char kLightShade = '\xB0';

// The frame's shadow edge is one light-shade cell after the blocks.
std::string frameRow(std::size_t blocks) {
    // The parentheses matter, since braces would build a string from a list of characters instead
    // of repeating one. The result is one longer than the count: 43 blocks give 44 characters.
    return std::string(blocks, kFullBlock) + kLightShade;
}

// Draws below the table size pick their own entry and larger ones fall back, so 3 gives entry 3
// and 20 gives entry 4. Only the upper end is tested, so the draw must not be negative. The size
// is cast to int to keep the comparison signed.
const Slogan& sloganFor(int draw) {
    return kSlogans[draw < static_cast<int>(kSlogans.size()) ? draw : kFavouriteSlogan];
}

}  // namespace

// The picture is painted in layers, and each later print replaces cells of an earlier one: first
// the frame, then the lines inside it, then alias and banner, and last the single characters on
// the banner. Changing that order would hide the upper layers.
void showAdvert(con::Console& con, con::Rng& rng, con::Language language) {
    // Seeding has to come before the draw below. The clock is the only thing that varies the seed,
    // so the same time of day gives the same slogan.
    con::seedFromClock(rng, con::secondsSinceMidnight(con.timeOfDay()));
    con.clearScreen();
    con.writePort(con::drive::kControlPort, con::drive::kMotorAOn);

    con.setColor(2, 0);
    const std::string shortRow = frameRow(43);
    const std::string longRow = frameRow(45);
    // The top and bottom rows start one column in and end one column earlier than the long rows,
    // with blocks in 2 to 44 against 1 to 45. That leaves the corners of the frame cut off.
    con.locate(1, 2);
    con.printText(shortRow);
    con.locate(2, 1);
    // Each print ends its line and goes on at column 1 of the next row, so one locate serves all
    // eight rows. The short row after them needs its own locate because it starts in column 2.
    for (int row = 2; row <= 9; ++row) con.printText(longRow);
    con.locate(10, 2);
    con.printText(shortRow);

    const Slogan& slogan = sloganFor(static_cast<int>(con::R(rng, kDrawRange)));
    con.setColor(10, 4);
    con.locate(4, 2);
    // The Finnish line is passed along with the table whose pairs begin with the Finnish text, so
    // it has to be spelled there exactly as in kSlogans.
    con.printText(con::shownText(language, kEnglish, slogan.top));
    con.locate(5, 2);
    con.printText(con::shownText(language, kEnglish, slogan.bottom));

    con.setColor(16, 7);
    con.locate(7, 2);
    con.printText(kWebLine);
    con.setColor(7, 1);
    con.locate(9, 2);
    con.printText(kMailLine);

    // The 25 characters fall on columns 11 to 35 of the top row, inside its blocks.
    con.locate(1, 11);
    con.setColor(4, 2);
    con.printText(kAliasLine);
    con.setColor(4, 8);
    // The 30 characters fall on columns 8 to 37. The first word then stands in columns 12 to 20
    // and the second in 24 to 33.
    con.locate(2, 8);
    con.printText(kBannerLine);

    // Blinking stars on both sides of the label, a dollar after "production".
    con.locate(2, 11);
    // Columns 11 and 21 are the banner's spaces directly beside its first word, and column 34 is
    // the one after its second. The colour stays set, so it serves both stars.
    con.setColor(20, 8);
    con.printText("*");
    con.locate(2, 21);
    con.printText("*");
    con.setColor(14, 8);
    con.locate(2, 34);
    con.printText("$");

    // Leaves the cursor on row 19, below the picture, for whatever runs next.
    con.locate(18, 1);
    con.printText(" ");
    // The function is declared [[noreturn]], so this call must not come back; running past the
    // closing brace would be undefined behaviour.
    con.endProgram();
}

}  // namespace advert
