// What data/texty.dat may hold, shared by the game (which refuses a file
// that breaks it) and the data tool (which refuses to write one). See
// docs/formats.md.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

// The file's first eight bytes.
inline constexpr char texts_magic[8] = {'V', 'Y', 'S', 'T', 'X', 'T', '1', '\0'};

// The longest text, in bytes of UTF-8, a key or its form may be. The
// longest the game draws is 73 bytes (the settings screen's help line with
// its arrows); a translation may well run longer than its Czech, and a text
// of thousands of characters would be laid out and drawn every tick.
constexpr size_t max_text_bytes = 256;

// A language's code: two or three lowercase ASCII letters (ISO 639). The
// code names a folder (data/LANG/) and is written to the settings file.
inline bool is_language_code(const std::string& s) {
    if (s.size() < 2 || s.size() > 3) return false;
    for (char c : s)
        if (c < 'a' || c > 'z') return false;
    return true;
}

// The length of the UTF-8 character at s[i] (its code point put in `cp`),
// or 0 when none starts there: a stray or missing continuation byte, an
// overlong form, a surrogate, past U+10FFFF.
inline size_t utf8_length(const std::string& s, size_t i, uint32_t& cp) {
    const auto c = uint8_t(s[i]);
    size_t n = 1;
    uint32_t least = 0;
    cp = c;
    if (c >= 0x80) {
        if ((c & 0xE0) == 0xC0) {
            n = 2, cp = c & 0x1Fu, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            n = 3, cp = c & 0x0Fu, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            n = 4, cp = c & 0x07u, least = 0x10000;
        } else {
            return 0;
        }
    }
    if (s.size() - i < n) return 0;
    for (size_t k = 1; k < n; ++k) {
        const auto d = uint8_t(s[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (d & 0x3Fu);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// A control character: C0, DEL or C1. None is drawn, and on a terminal
// they would act.
constexpr bool is_control(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// What is wrong with a string as UTF-8 text ("" when nothing): not UTF-8,
// or holding a control character.
inline std::string utf8_text_problem(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = 0;
        const size_t n = utf8_length(s, i, cp);
        if (n == 0) return "is not UTF-8 (byte " + std::to_string(i + 1) + ")";
        if (is_control(cp)) return "holds a control character (byte " + std::to_string(i + 1) + ")";
        i += n;
    }
    return "";
}

// What is wrong with a text of the file ("" when nothing): longer than
// max_text_bytes, or what utf8_text_problem finds.
inline std::string text_problem(const std::string& s) {
    if (s.size() > max_text_bytes)
        return "is " + std::to_string(s.size()) + " bytes long, more than any text the game draws (at most " +
               std::to_string(max_text_bytes) + ")";
    return utf8_text_problem(s);
}

}  // namespace plat
