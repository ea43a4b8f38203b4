// Every reader of outside input, each fed one input as the fuzzers and the
// regression tests do. A reader may refuse its input with plat::Error or
// std::runtime_error (caught here); anything else is a fault.
#pragma once
#include <cstddef>
#include <cstdint>

namespace fuzz {

void picture_list(const uint8_t* data, size_t size);
void wave_list(const uint8_t* data, size_t size);
void terrain_bitmap(const uint8_t* data, size_t size);
void progress_file(const uint8_t* data, size_t size);
void input_script(const uint8_t* data, size_t size);
void trace_vars(const uint8_t* data, size_t size);
void mp3_header(const uint8_t* data, size_t size);
void settings_file(const uint8_t* data, size_t size);
void text_catalogue(const uint8_t* data, size_t size);
void script_progress(const uint8_t* data, size_t size);
void language_pictures(const uint8_t* data, size_t size);
void trace_text(const uint8_t* data, size_t size);

struct Reader {
    const char* name;  // also the folder of its seeds and regression cases
    void (*run)(const uint8_t*, size_t);
};
inline constexpr Reader readers[] = {
    {"picture_list", picture_list}, {"wave_list", wave_list},       {"terrain_bitmap", terrain_bitmap},
    {"progress_file", progress_file}, {"input_script", input_script}, {"trace_vars", trace_vars},
    {"mp3_header", mp3_header},     {"settings_file", settings_file}, {"text_catalogue", text_catalogue},
    {"script_progress", script_progress}, {"language_pictures", language_pictures}, {"trace_text", trace_text},
};

}  // namespace fuzz
