/*
 * Turns samples and named sounds into file bytes and parses them back. The writers append
 * little-endian fields to a byte vector. The parsers take the same fields in the same order
 * through a cursor that checks the remaining length before each read, so short input throws
 * instead of reading past the end. A list carries each sound's bytes untouched, and only
 * item_samples looks at their first four to choose between Ogg and WAV decoding.
 */
#include "audio/wavefile.h"

#include "audio/vorbis.h"

#include <cstring>
#include <stdexcept>

namespace audio {
namespace {

void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void puttag(std::vector<uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(tag[i]));
}

struct Reader {
    const std::vector<uint8_t>& b;
    size_t pos = 0;
    void need(size_t n) const {
        if (pos + n > b.size()) throw std::runtime_error("truncated at byte " + std::to_string(pos));
    }
    uint32_t u32() {
        need(4);
        // The top byte is widened before its shift because a value of 128 or more moved up 24 bits
        // does not fit a signed int.
        uint32_t v = b[pos] | b[pos + 1] << 8 | b[pos + 2] << 16 | uint32_t(b[pos + 3]) << 24;
        pos += 4;
        return v;
    }
    uint16_t u16() {
        need(2);
        uint16_t v = uint16_t(b[pos] | b[pos + 1] << 8);
        pos += 2;
        return v;
    }
    uint8_t u8() {
        need(1);
        return b[pos++];
    }
    std::string str(size_t n) {
        need(n);
        std::string s(b.begin() + long(pos), b.begin() + long(pos + n));
        pos += n;
        return s;
    }
};

// The trailing zero is part of the eight bytes, so comparisons must pass the length and not treat
// this as a C string.
constexpr char kMagic[8] = {'V', 'Y', 'S', 'W', 'A', 'V', '2', '\0'};

}  // namespace

std::vector<uint8_t> make_wav(const std::vector<int16_t>& pcm, int rate) {
    std::vector<uint8_t> b;
    uint32_t data = uint32_t(pcm.size() * 2);
    b.reserve(44 + data);
    puttag(b, "RIFF");
    // The RIFF size leaves out the first eight bytes of the 44-byte header: 100 samples give data
    // = 200, 236 here and a file of 244 bytes.
    put32(b, 36 + data);
    puttag(b, "WAVE");
    puttag(b, "fmt ");
    put32(b, 16);
    put16(b, 1);  // PCM
    put16(b, 1);  // mono
    put32(b, uint32_t(rate));
    put32(b, uint32_t(rate) * 2);
    put16(b, 2);
    put16(b, 16);
    puttag(b, "data");
    put32(b, data);
    for (int16_t s : pcm) put16(b, uint16_t(s));
    return b;
}

std::vector<uint8_t> wave_list_magic() { return {kMagic, kMagic + 8}; }

std::vector<uint8_t> make_wave_list(const std::vector<WaveItem>& items) {
    std::vector<uint8_t> b;
    for (char c : kMagic) b.push_back(uint8_t(c));
    put32(b, uint32_t(items.size()));
    for (const WaveItem& it : items) {
        put16(b, uint16_t(it.name.size()));
        b.insert(b.end(), it.name.begin(), it.name.end());
        b.push_back(it.looped ? 1 : 0);
        put32(b, uint32_t(it.data.size()));
        b.insert(b.end(), it.data.begin(), it.data.end());
    }
    return b;
}

std::vector<WaveItem> read_wave_list(const std::vector<uint8_t>& bytes) {
    Reader r{bytes};
    if (r.str(8) != std::string(kMagic, 8)) throw std::runtime_error("not a wave list (bad magic)");
    uint32_t count = r.u32();
    std::vector<WaveItem> items;
    for (uint32_t i = 0; i < count; ++i) {
        WaveItem it;
        it.name = r.str(r.u16());
        uint8_t flag = r.u8();
        // Only 0 and 1 are accepted, the two values make_wave_list writes.
        if (flag > 1) throw std::runtime_error("item " + std::to_string(i) + ": bad looped flag");
        it.looped = flag == 1;
        uint32_t len = r.u32();
        // The length comes from the file, so it is checked before iterators are formed from it.
        r.need(len);
        it.data.assign(bytes.begin() + long(r.pos), bytes.begin() + long(r.pos + len));
        r.pos += len;
        items.push_back(std::move(it));
    }
    if (r.pos != bytes.size()) throw std::runtime_error("trailing bytes after the last item");
    return items;
}

std::vector<int16_t> wav_samples(const std::vector<uint8_t>& wav, int* rate) {
    Reader r{wav};
    if (r.str(4) != "RIFF") throw std::runtime_error("no RIFF tag");
    // With fewer than eight bytes the read throws first, so the subtraction is not reached with a
    // size that would wrap.
    if (r.u32() != wav.size() - 8) throw std::runtime_error("RIFF size does not match");
    if (r.str(4) != "WAVE" || r.str(4) != "fmt ") throw std::runtime_error("no WAVE fmt chunk");
    if (r.u32() != 16 || r.u16() != 1) throw std::runtime_error("not plain PCM");
    if (r.u16() != 1) throw std::runtime_error("not mono");
    uint32_t hz = r.u32();
    if (r.u32() != hz * 2 || r.u16() != 2 || r.u16() != 16) throw std::runtime_error("not 16-bit");
    if (r.str(4) != "data") throw std::runtime_error("no data chunk");
    uint32_t n = r.u32();
    // The samples must be whole and end exactly at the end of the file, so a WAV with further
    // chunks is refused.
    if (n % 2 || r.pos + n != wav.size()) throw std::runtime_error("data size does not match");
    std::vector<int16_t> pcm(n / 2);
    for (auto& s : pcm) s = int16_t(r.u16());
    if (rate) *rate = int(hz);
    return pcm;
}

std::vector<int16_t> item_samples(const std::vector<uint8_t>& data, int* rate) {
    // The size test keeps memcmp inside the data; shorter input goes to wav_samples, which throws.
    if (data.size() >= 4 && std::memcmp(data.data(), "OggS", 4) == 0) return vorbis_samples(data, rate);
    return wav_samples(data, rate);
}

}  // namespace audio
