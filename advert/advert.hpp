// mainos: the one-shot advert screen, a framed random slogan with the contact
// lines and the production banner.
#pragma once

#include "console/console.hpp"
#include "console/language.hpp"
#include "console/numbers.hpp"

namespace advert {

// Seeds the generator from the clock, draws the whole picture, switches the
// drive motor on and ends the program through con.endProgram().
[[noreturn]] void showAdvert(con::Console& con, con::Rng& rng, con::Language language = con::Language::finnish);

}  // namespace advert
