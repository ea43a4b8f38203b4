#include "readers.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <cstring>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/error.h"
#include "platform/journal.h"
#include "platform/listfile.h"
#include "platform/pictures.h"
#include "platform/settings.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "formats/text_format.h"
#include "platform/textfile.h"
#include "platform/texts.h"
#include "shell/runner.h"
#include "state/data.h"

namespace fuzz {

namespace {

template <class F>
void refusing_is_fine(F f) {
    try {
        f();
    } catch (const plat::Error&) {
    } catch (const std::runtime_error&) {
    }
}

// Two pointers can't be uint8_t elements, so the braces pick the iterator-range constructor and
// copy the buffer.
std::vector<uint8_t> bytes(const uint8_t* data, size_t size) { return {data, data + size}; }

}  // namespace

// A picture taken has the pixels its CRC-32 names, whichever codec.
void picture_list(const uint8_t* data, size_t size) {
    refusing_is_fine([&] {
        for (const auto& item : plat::parse_list_file(bytes(data, size), "fuzz.dat", plat::picture_list_magic, true)) {
            const auto pic = plat::decode_picture(item, "fuzz.dat");
            uint32_t crc = 0;
            std::memcpy(&crc, item.data.data() + 9, 4);
            if (plat::picture_crc32(pic->argb.data(), pic->argb.size() * 4) != crc) std::abort();
        }
    });
}

void wave_list(const uint8_t* data, size_t size) {
    // The sounds are decoded for real, into a silent output.
    static bool ready = (SDL_setenv("SDL_AUDIODRIVER", "dummy", 1), plat::start_audio(), true);
    (void)ready;
    refusing_is_fine([&] {
        plat::WaveList list("fuzz");
        list.load_bytes(bytes(data, size), "fuzz.dxg");
        for (size_t i = 0; i < list.size(); ++i) list.play(int(i));
    });
}

void terrain_bitmap(const uint8_t* data, size_t size) {
    refusing_is_fine([&] {
        plat::Bitmap b;
        b.load_bytes(bytes(data, size), "fuzz.bmp");
    });
}

void progress_file(const uint8_t* data, size_t size) {
    plat::parse_first_int(std::string(data, data + size));
}

// A script taken names no tick past ten hours of play.
void input_script(const uint8_t* data, size_t size) {
    refusing_is_fine([&] {
        for (const ScriptEvent& e : parse_input_script(std::string(data, data + size), "fuzz.txt"))
            if (e.tick < 1 || e.tick > max_script_tick) std::abort();
    });
}

void trace_vars(const uint8_t* data, size_t size) {
    // Built from a range, so zero bytes stay inside the name.
    const std::string name(data, data + size);
    variable_exists(name);
    table_size(name);
}

void mp3_header(const uint8_t* data, size_t size) { plat::mp3_length_ms(data, size); }

// Whatever the file holds, what is read is a whole set of settings: written
// out it reads back the same, without a warning.
void settings_file(const uint8_t* data, size_t size) {
    std::vector<std::string> warnings;
    const plat::Settings s = plat::parse_settings(std::string(data, data + size), "fuzz.ini", warnings);
    // What reaches the terminal is short and orders it nothing, and a few
    // lines whatever the file.
    if (warnings.size() > 7) std::abort();
    for (const std::string& w : warnings) {
        if (w.size() > 700) std::abort();  // 80 characters of at most 6 bytes each, quoted
        for (unsigned char c : w)
            if (c < 0x20 || c == 0x7F) std::abort();
    }
    warnings.clear();
    if (!(plat::parse_settings(plat::format_settings(s), "again.ini", warnings) == s) || !warnings.empty())
        std::abort();
}

// Whatever the file holds, what is taken is a set of languages whose codes
// can name a folder and whose texts are short, drawable UTF-8.
void text_catalogue(const uint8_t* data, size_t size) {
    refusing_is_fine([&] {
        for (const auto& [code, words] : plat::parse_texts(bytes(data, size), "texty.dat")) {
            if (!plat::is_language_code(code)) std::abort();
            for (const auto& [id, form] : words)
                if (!plat::text_problem(id).empty() || !plat::text_problem(form).empty()) std::abort();
        }
    });
}

// An input script's "#! progress:" line, read as a headless replay reads it.
void script_progress(const uint8_t* data, size_t size) {
    if (std::optional<std::string> p = ::script_progress(std::string(data, data + size)))
        plat::parse_first_int(*p);
}

// A language's picture list laid over the Czech one: the input's first four
// bytes say how many of the rest are the Czech list, the others are the
// language's. Every picture the lists hold is unpacked.
void language_pictures(const uint8_t* data, size_t size) {
    if (size < 4) return;
    uint32_t split = 0;
    std::memcpy(&split, data, 4);
    const std::vector<uint8_t> rest = bytes(data + 4, size - 4);
    split = uint32_t(std::min<size_t>(split, rest.size()));
    const std::vector<uint8_t> czech(rest.begin(), rest.begin() + split), own(rest.begin() + split, rest.end());
    refusing_is_fine([&] {
        plat::PictureList list("fuzz");
        list.load_bytes(czech, "fuzz.dat", &own, "fuzz-en.dat");
        // Taken: each name once, and every picture of the Czech list's size.
        const auto items = plat::parse_list_file(czech, "fuzz.dat", plat::picture_list_magic, true);
        if (items.size() != list.size()) std::abort();
        for (size_t i = 0; i < list.size(); ++i) {
            uint32_t w = 0, h = 0;
            std::memcpy(&w, items[i].data.data(), 4);
            std::memcpy(&h, items[i].data.data() + 4, 4);
            const plat::Picture& p = list.item(i);
            if (p.name != items[i].name || uint32_t(p.w) != w || uint32_t(p.h) != h) std::abort();
        }
    });
}

namespace {

// Whether `s` is one JSON string, as a strict reader takes it: quoted, its
// escapes known, no control character, UTF-8.
bool valid_json_string(const std::string& s) {
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
    for (size_t i = 1; i + 1 < s.size();) {
        const auto c = uint8_t(s[i]);
        if (c == '"') return false;
        if (c == '\\') {
            if (i + 2 >= s.size()) return false;
            const char e = s[i + 1];
            if (e == 'u') {
                if (i + 6 >= s.size()) return false;
                for (size_t k = i + 2; k < i + 6; ++k)
                    if (!std::isxdigit(uint8_t(s[k]))) return false;
                i += 6;
            } else if (e && std::strchr("\"\\/bfnrt", e)) {
                i += 2;
            } else {
                return false;
            }
            continue;
        }
        uint32_t cp = 0;
        const size_t n = plat::utf8_length(s, i, cp);
        if (n == 0 || cp < 0x20 || i + n >= s.size()) return false;
        i += n;
    }
    return true;
}

}  // namespace

// Any bytes at all, written into a trace, make one valid JSON string.
void trace_text(const uint8_t* data, size_t size) {
    if (!valid_json_string(plat::json_string(std::string(data, data + size)))) std::abort();
}

}  // namespace fuzz
