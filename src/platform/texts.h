// The game's words in the language of the run. The Czech text is the key:
// Czech draws it as it is, without reading any file, so a Czech run draws
// exactly what it always drew; any other language takes its words from
// data/texty.dat, which the data tool builds from po/*.po (docs/formats.md).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "formats/text_catalogue.h"

namespace plat {

// The languages the game data holds: Czech, and those of data/texty.dat
// (none more when it is missing). Throws plat::Error naming the file when
// it is there but damaged.
std::vector<std::string> languages();

// A language's name in itself ("čeština", "English"): its form of the
// text "čeština"; the code when the game data has no such language.
std::string language_name(const std::string& code);

// The language the game draws in from now on: "cs" reads nothing; another
// reads data/texty.dat and throws plat::Error when it cannot, or when the
// file has no such language. Its pictures with words (data/LANG/*.dat) are
// loaded instead of the Czech ones from then on.
void use_language(const std::string& code);
const std::string& language();

// The text in the language of the run; a text the language lacks stays
// Czech (the data build lets no language lack one).
std::string tr(const std::string& czech);
// Marks a Czech text for the translators where it is not drawn at once (a
// table of captions); tr() turns it into the run's language when drawn.
constexpr const char* N_(const char* czech) { return czech; }
// The text with its "%s" put in: tr("%s=pause") with the pause's key.
std::string fill(const std::string& text, const std::string& value);

}  // namespace plat
