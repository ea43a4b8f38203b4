#include "wave_check.h"

#include <algorithm>
#include <cstring>

#include "ogg_pages.h"

namespace plat {
namespace {
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint32_t le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
}  // namespace

std::string wav_problem(const uint8_t* data, size_t size) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return "it is not a RIFF WAVE file";
    if (le32(data + 4) != size - 8)
        return "its RIFF header claims " + std::to_string(le32(data + 4)) + " bytes, not the " +
               std::to_string(size - 8) + " it holds";
    bool format = false;
    for (size_t pos = 12; pos < size;) {
        if (size - pos < 8) return "its last chunk is cut short";
        const std::string id(reinterpret_cast<const char*>(data + pos), 4);
        const uint32_t length = le32(data + pos + 4);
        const uint8_t* body = data + pos + 8;
        const size_t left = size - pos - 8;
        if (length > left) {
            // The chunk's name only when it is one: its bytes reach the
            // player's terminal.
            const bool named = std::all_of(id.begin(), id.end(), [](char c) { return c >= ' ' && c <= '~'; });
            const std::string which = id == "data" ? "data" : named ? "'" + id + "'" : "";
            return "its " + which + (which.empty() ? "" : " ") + "chunk at byte " + std::to_string(pos) + " claims " +
                   std::to_string(length) + " bytes, more than the " + std::to_string(left) + " left";
        }
        if (id == "fmt ") {
            if (length < 16) return "its format chunk is cut short";
            const uint32_t tag = le16(body), channels = le16(body + 2), rate = le32(body + 4),
                           bytes_per_second = le32(body + 8), align = le16(body + 12), bits = le16(body + 14);
            if (tag != 1) return "it is not plain PCM (format " + std::to_string(tag) + ")";
            if (channels != 1) return "it has " + std::to_string(channels) + " channels, not one";
            if (rate != sound_rate)
                return "it is at " + std::to_string(rate) + " Hz, not " + std::to_string(sound_rate) + " Hz";
            if (bits != 16) return "it has " + std::to_string(bits) + "-bit samples, not 16-bit";
            if (align != 2 || bytes_per_second != 2 * sound_rate) return "its format chunk contradicts itself";
            format = true;
        } else if (id == "data") {
            if (!format) return "its data come before its format";
            if (length % 2) return "its data chunk holds half a sample";
            if (length == 0) return "it holds no samples";
            return "";
        }
        pos += 8 + length + (length & 1);
    }
    return "it has no data chunk";
}

}  // namespace plat
