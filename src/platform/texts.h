// The game's words in the language of the run. The Czech text is the key:
// Czech draws it as it is, without reading any file, so a Czech run draws
// exactly what it always drew; any other language takes its words from
// data/texty.dat, which the data tool builds from po/*.po (docs/formats.md).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace plat {

// Every language's words as the file holds them: language code, then Czech
// text to its form. Throws plat::Error naming `name` when damaged: cut
// short, a code that is not two or three small letters, a language or text
// twice, a text that is not UTF-8, holds a control character or is longer
// than max_text_bytes (text_format.h).
using TextCatalogue = std::map<std::string, std::map<std::string, std::string>>;
TextCatalogue parse_texts(const std::vector<uint8_t>& data, const std::string& name);

// The languages the game data holds: Czech, and those of data/texty.dat
// (none more when it is missing). Throws plat::Error naming the file when
// it is there but damaged.
std::vector<std::string> languages();

// A language's name in itself ("čeština", "English"): its form of the
// text "čeština"; the code when the game data has no such language.
std::string language_name(const std::string& code);

// The language for the desktop's locale ("cs_CZ.UTF-8", "en-GB", "de"):
// Czech for Czech and Slovak, and for none, C or POSIX; the locale's own
// language when the game has it; else English.
std::string language_for_locale(const std::string& locale, const std::vector<std::string>& available);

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
