#include "readers.h"

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/error.h"
#include "platform/listfile.h"
#include "platform/pictures.h"
#include "platform/settings.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "platform/textfile.h"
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

std::vector<uint8_t> bytes(const uint8_t* data, size_t size) { return {data, data + size}; }

}  // namespace

void picture_list(const uint8_t* data, size_t size) {
    refusing_is_fine([&] {
        for (const auto& item : plat::parse_list_file(bytes(data, size), "fuzz.dat", plat::picture_list_magic, true))
            plat::decode_picture(item, "fuzz.dat");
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

void input_script(const uint8_t* data, size_t size) {
    refusing_is_fine([&] { parse_input_script(std::string(data, data + size), "fuzz.txt"); });
}

void trace_vars(const uint8_t* data, size_t size) {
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

}  // namespace fuzz
