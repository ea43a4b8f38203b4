/*
 * Checks an Ogg stream page by page without decoding any sound. Each turn of the loop measures a
 * page from its header, compares its checksum, and then checks its place in the stream. The first
 * fault found ends the walk and becomes the message.
 */
#include "ogg_pages.h"

#include <array>
#include <cstring>

namespace plat {
namespace {

// The Ogg checksum: CRC-32 with the polynomial 0x04C11DB7, most significant
// bit first, starting from 0, over the page with its checksum field zeroed.
const std::array<uint32_t, 256>& crc_table() {
    // Entry i is the remainder left by byte i in the top eight bits, so the checksum can advance a
    // byte at a time.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    return table;
}

// The top byte is widened first, since shifting it by 24 as an int could reach the sign bit.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

}  // namespace

bool is_ogg(const uint8_t* data, size_t size) { return size >= 4 && std::memcmp(data, "OggS", 4) == 0; }

std::string ogg_vorbis_problem(const uint8_t* data, size_t size) {
    const auto& table = crc_table();
    size_t pos = 0;
    uint32_t serial = 0;
    for (int page = 1;; ++page) {
        const std::string which = "page " + std::to_string(page);
        // `pos` never passes `size`, so the subtraction cannot wrap; empty input fails here as
        // page 1.
        if (size - pos < 5 || std::memcmp(data + pos, "OggS", 4) != 0 || data[pos + 4] != 0)
            return which + " is not an Ogg page";
        if (size - pos < 27) return which + " ends too early";
        const uint8_t flags = data[pos + 5];
        const size_t segments = data[pos + 26];
        if (size - pos < 27 + segments) return which + " ends too early";
        size_t body = 0;
        // The segment table holds one length per segment, and their sum is the body's size:
        // lengths 255 and 10 make 265 bytes.
        for (size_t i = 0; i < segments; ++i) body += data[pos + 27 + i];
        const size_t length = 27 + segments + body;
        if (size - pos < length) return which + " ends too early";
        uint32_t crc = 0;
        for (size_t i = 0; i < length; ++i) {
            // Bytes 22 to 25 hold the checksum itself and count as zero.
            const uint8_t byte = i >= 22 && i < 26 ? 0 : data[pos + i];
            crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xFF];
        }
        if (crc != le32(data + pos + 22)) return which + " is damaged";
        if (page == 1) {
            const uint8_t* packet = data + pos + 27 + segments;
            // Flag 2 marks a stream's first page; it is required here and refused on later pages.
            if (!(flags & 2) || body < 7 || std::memcmp(packet, "\x01vorbis", 7) != 0)
                return "it does not open with a Vorbis header";
            serial = le32(data + pos + 14);
        } else if ((flags & 2) || le32(data + pos + 14) != serial) {
            return which + " starts another stream";
        }
        pos += length;
        // Flag 4 marks the last page, which must end exactly where the data does.
        if (flags & 4) return pos == size ? "" : "bytes follow the stream's end";
        if (pos == size) return "the stream has no end";
    }
}

}  // namespace plat
