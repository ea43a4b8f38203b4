#include "text_catalogue.h"

#include <cstring>

#include "error.h"
#include "text_format.h"

namespace plat {

TextCatalogue parse_texts(const std::vector<uint8_t>& data, const std::string& name) {
    size_t pos = 0;
    auto damaged = [&](const std::string& why) { return Error(name + " is damaged (" + why + ")"); };
    auto need = [&](size_t n) {
        if (data.size() - pos < n) throw damaged("it ends too early");
    };
    auto u16 = [&]() {
        need(2);
        const unsigned v = data[pos] | unsigned(data[pos + 1]) << 8;
        pos += 2;
        return size_t(v);
    };
    auto u32 = [&]() {
        need(4);
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(data[pos + size_t(i)]) << (8 * i);
        pos += 4;
        return size_t(v);
    };
    auto text = [&](size_t n) {
        need(n);
        std::string s(data.begin() + std::ptrdiff_t(pos), data.begin() + std::ptrdiff_t(pos + n));
        pos += n;
        return s;
    };
    if (data.size() < 8 || std::memcmp(data.data(), texts_magic, 8) != 0)
        throw Error(name + " is not the game's texts");
    pos = 8;
    TextCatalogue cat;
    size_t language = 0;
    for (size_t languages = u32(); languages > 0; --languages) {
        ++language;
        const std::string code = text(u16());
        // Checked before it is named: the code becomes a folder's name and
        // an entry of the settings file.
        if (!is_language_code(code))
            throw damaged("language " + std::to_string(language) + " has no code of two or three small letters");
        if (cat.count(code)) throw damaged("language '" + code + "' twice");
        auto& words = cat[code];
        size_t number = 0;
        for (size_t n = u32(); n > 0; --n) {
            ++number;
            // Each text takes at least four bytes: a damaged count cannot
            // make the loop outrun the file.
            need(4);
            std::string id = text(u16());
            std::string form = text(u16());
            const std::string which = "text " + std::to_string(number) + " of '" + code + "' ";
            if (std::string p = text_problem(id); !p.empty()) throw damaged(which + "in Czech " + p);
            if (std::string p = text_problem(form); !p.empty()) throw damaged(which + p);
            if (!words.emplace(std::move(id), std::move(form)).second) throw damaged(which + "twice");
        }
    }
    if (pos != data.size()) throw damaged("bytes after the last text");
    return cat;
}

std::string language_for_locale(const std::string& locale, const std::vector<std::string>& available) {
    // "cs_CZ.UTF-8", "cs-CZ", "cs@euro": the language is what comes first.
    std::string code;
    for (char c : locale) {
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        code += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    if (code.empty() || code == "c" || code == "posix" || code == "cs" || code == "sk") return "cs";
    for (const std::string& a : available)
        if (a == code) return code;
    return "en";
}

}  // namespace plat
