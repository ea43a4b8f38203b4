// One sound (an Ogg Vorbis stream or a WAV file, the bytes of a wave list's
// item) taken the whole way the game takes it: its Ogg pages' checksums made
// right (a crafted stream has them right), put in a list of its own, the
// list loaded (the checks of its headers and pages), and when they pass the
// sound played, which waits for the mixer's decoder (Mix_LoadWAV_RW, on the
// conversion thread) to make it ready for the device. A refusal is fine;
// a crash, a sanitizer's report, a leak or a hang is a fault.
//
// Built as its own libFuzzer target (fuzz_sound_decode, with
// VYSADEK_FUZZ_MAIN) and into the tests, which replay what it found
// (fuzz/regressions/sound_decode/).
#include "sound_decode.h"

#include <SDL.h>

#include <cstring>
#include <vector>

#include "platform/error.h"
#include "platform/sound.h"
#include "platform/system.h"

namespace fuzz {

namespace {

// An Ogg stream's page checksums made right, where its pages can be told
// apart: a mutation then reaches the headers and the decoder instead of
// stopping at the first page's checksum, as a crafted stream would.
void right_checksums(uint8_t* d, size_t size) {
    if (size < 4 || std::memcmp(d, "OggS", 4) != 0) return;
    for (size_t pos = 0; size - pos >= 27 && std::memcmp(d + pos, "OggS", 4) == 0;) {
        const size_t segments = d[pos + 26];
        if (size - pos < 27 + segments) return;
        size_t length = 27 + segments;
        for (size_t i = 0; i < segments; ++i) length += d[pos + 27 + i];
        if (size - pos < length) return;
        std::memset(d + pos + 22, 0, 4);
        uint32_t crc = 0;
        for (size_t i = 0; i < length; ++i) {
            crc ^= uint32_t(d[pos + i]) << 24;
            for (int k = 0; k < 8; ++k) crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
        }
        for (unsigned i = 0; i < 4; ++i) d[pos + 22 + i] = uint8_t(crc >> 8 * i);
        pos += length;
    }
}

}  // namespace

void sound_decode(const uint8_t* data, size_t size) {
    // Decoded for real, into a silent output at the game's own format.
    static bool ready = (SDL_setenv("SDL_AUDIODRIVER", "dummy", 1), plat::start_audio(), true);
    (void)ready;
    std::vector<uint8_t> list = {'V', 'Y', 'S', 'W', 'A', 'V', '2', 0, 1, 0, 0, 0, 1, 0, 's', 0};
    for (int i = 0; i < 4; ++i) list.push_back(uint8_t(size >> (8 * unsigned(i))));
    list.insert(list.end(), data, data + size);
    right_checksums(list.data() + 20, size);
    try {
        plat::WaveList waves("fuzz");
        waves.load_bytes(list, "fuzz.dxg");
        waves.play(0);
    } catch (const plat::Error&) {
    }
}

}  // namespace fuzz

#ifdef VYSADEK_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::sound_decode(data, size);
    return 0;
}
#endif
