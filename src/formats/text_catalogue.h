// The text catalogue, data/texty.dat, read from its bytes (docs/formats.md),
// and the rule that picks the language for a locale, which the web page
// follows too.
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

// The language for the desktop's locale ("cs_CZ.UTF-8", "en-GB", "de"):
// Czech for Czech and Slovak, and for none, C or POSIX; the locale's own
// language when the game has it; else English.
std::string language_for_locale(const std::string& locale, const std::vector<std::string>& available);

}  // namespace plat
