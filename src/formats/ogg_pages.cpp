#include "ogg_pages.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace plat {
namespace {

// The Ogg checksum: CRC-32 with the polynomial 0x04C11DB7, most significant
// bit first, starting from 0, over the page with its checksum field zeroed.
const std::array<uint32_t, 256>& crc_table() {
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

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t le64(const uint8_t* p) { return le32(p) | uint64_t(le32(p + 4)) << 32; }

// A Vorbis packet read as the decoder reads it: bits from the least
// significant of each byte up. Reading past the end reads zeros and is
// remembered.
struct Bits {
    const uint8_t* p;
    size_t size;
    size_t at = 0;  // in bits
    bool over = false;
    uint32_t read(int n) {
        if (n == 0) return 0;
        if (size * 8 - at < size_t(n)) {
            over = true;
            at = size * 8;
            return 0;
        }
        const size_t first = at >> 3;
        const int shift = int(at & 7);
        uint64_t v = 0;
        for (int i = 0; i * 8 < n + shift; ++i) v |= uint64_t(p[first + size_t(i)]) << (8 * i);
        at += size_t(n);
        return uint32_t(v >> shift & ((uint64_t(1) << n) - 1));
    }
};

int ilog(uint32_t v) {
    int n = 0;
    for (; v; v >>= 1) ++n;
    return n;
}

// What the decoder reserves and works from, held to what a sound needs. The
// encoder's own books have at most a few thousand entries of up to 8
// dimensions; the decoder reserves a few words for every entry and every
// value.
constexpr uint32_t max_book_entries = 1 << 16;
constexpr uint64_t max_book_values = 1 << 18;

// The number of values a lookup-type-1 book holds: the greatest r whose
// dim-th power does not pass its entries.
uint64_t lookup1_values(uint32_t entries, uint32_t dim) {
    uint64_t r = 0;
    for (;; ++r) {
        uint64_t p = 1;
        for (uint32_t d = 0; d < dim && p <= entries; ++d) p *= r + 1;
        if (p > entries) return r;
    }
}

struct Book {
    uint32_t dim = 0, entries = 0;
    bool has_values = false;
};

// The identification header (packet 1): "" or what is wrong. Gives the long
// block's size.
std::string identification_problem(const std::vector<uint8_t>& p, uint32_t& long_block) {
    if (p.size() < 30) return "its identification header is cut short";
    const uint32_t version = le32(&p[7]), channels = p[11], rate = le32(&p[12]);
    const int small = p[28] & 15, large = p[28] >> 4;
    if (version != 0) return "it is Vorbis version " + std::to_string(version) + ", not 0";
    if (channels != 1) return "it has " + std::to_string(channels) + " channels, not one";
    if (rate != sound_rate)
        return "it is at " + std::to_string(rate) + " Hz, not " + std::to_string(sound_rate) + " Hz";
    if (small < 6 || large > 13 || small > large)
        return "its block sizes (2^" + std::to_string(small) + ", 2^" + std::to_string(large) + ") are not Vorbis'";
    if (!(p[29] & 1)) return "its identification header has no framing bit";
    long_block = 1u << large;
    return "";
}

// The setup header (packet 3), every field the decoder divides by, counts
// with or reserves from: "" or what is wrong.
std::string setup_problem(const std::vector<uint8_t>& p) {
    if (p.size() < 7 || p[0] != 5 || std::memcmp(&p[1], "vorbis", 6) != 0)
        return "its third packet is not a setup header";
    Bits b{p.data() + 7, p.size() - 7};
    auto cut = [&] { return "its setup header is cut short"; };
    std::vector<Book> books(b.read(8) + 1);
    for (size_t i = 0; i < books.size(); ++i) {
        const std::string which = "codebook " + std::to_string(i);
        Book& k = books[i];
        if (b.read(24) != 0x564342) return b.over ? cut() : which + " is damaged";
        k.dim = b.read(16);
        k.entries = b.read(24);
        if (b.over) return cut();
        if (k.dim == 0) return which + " has no dimensions";
        if (k.entries == 0 || k.entries > max_book_entries)
            return which + " has " + std::to_string(k.entries) + " entries";
        // The code lengths must make a whole tree of codes: the decoder
        // builds its tables from them, and when it cannot it leaves the
        // book without dimensions and decodes with it all the same
        // (dividing by them). Summed as 2^(32 - length), the codes of a
        // whole tree fill 2^32 exactly.
        uint64_t filled = 0;
        if (b.read(1)) {  // lengths in order, as runs
            uint32_t entry = 0, length = b.read(5) + 1;
            while (entry < k.entries && !b.over) {
                const uint32_t run = b.read(ilog(k.entries - entry));
                if (run > k.entries - entry || (run && length > 32)) return which + " has damaged code lengths";
                if (run) filled += uint64_t(run) << (32 - length);
                entry += run;
                ++length;
            }
        } else {
            const bool sparse = b.read(1);
            for (uint32_t e = 0; e < k.entries && !b.over; ++e)
                if (!sparse || b.read(1)) filled += uint64_t(1) << (32 - (b.read(5) + 1));
        }
        if (b.over) return cut();
        if (filled != uint64_t(1) << 32) return which + "'s code lengths do not make a whole tree";
        const uint32_t lookup = b.read(4);
        if (lookup > 2) return which + " has an unknown lookup type " + std::to_string(lookup);
        if (lookup) {
            b.read(32);
            b.read(32);
            const int bits = int(b.read(4)) + 1;
            b.read(1);
            const uint64_t values = lookup == 1 ? lookup1_values(k.entries, k.dim) : uint64_t(k.entries) * k.dim;
            if (uint64_t(k.entries) * k.dim > max_book_values)
                return which + " holds " + std::to_string(k.entries) + " x " + std::to_string(k.dim) + " values";
            if (values == 0) return which + " has no values";
            for (uint64_t v = 0; v < values && !b.over; ++v) b.read(bits);
            k.has_values = true;
        }
        if (b.over) return cut();
    }
    const uint32_t times = b.read(6) + 1;
    for (uint32_t i = 0; i < times; ++i)
        if (b.read(16) != 0) return "its setup header has a time transform";
    auto book = [&](uint32_t n) { return n < books.size(); };

    const uint32_t floors = b.read(6) + 1;
    for (uint32_t i = 0; i < floors && !b.over; ++i) {
        const std::string which = "floor " + std::to_string(i);
        // The encoder writes floor type 1 only; type 0 is an older kind
        // that no sound of the game uses, and is refused with the rest.
        if (const uint32_t type = b.read(16); type != 1) return which + " is of type " + std::to_string(type);
        const uint32_t partitions = b.read(5);
        std::array<uint32_t, 32> classes{};
        int top = -1;
        for (uint32_t j = 0; j < partitions; ++j) top = std::max(top, int(classes[j] = b.read(4)));
        std::array<uint32_t, 16> dims{};
        for (int c = 0; c <= top; ++c) {
            dims[size_t(c)] = b.read(3) + 1;
            const uint32_t subclasses = b.read(2);
            if (subclasses && !book(b.read(8))) return which + " names a codebook it lacks";
            for (uint32_t s = 0; s < 1u << subclasses; ++s)
                if (const uint32_t n = b.read(8); n && !book(n - 1)) return which + " names a codebook it lacks";
        }
        b.read(2);
        const int range = int(b.read(4));
        std::vector<uint32_t> xs = {0, 1u << range};
        for (uint32_t j = 0; j < partitions; ++j)
            for (uint32_t d = 0; d < dims[classes[j]]; ++d) xs.push_back(b.read(range));
        if (xs.size() > 65) return which + " has " + std::to_string(xs.size()) + " points";
        // Two points at one place would make a line of no width, which the
        // decoder divides by.
        std::sort(xs.begin(), xs.end());
        if (std::adjacent_find(xs.begin(), xs.end()) != xs.end()) return which + " has two points at one place";
    }

    const uint32_t residues = b.read(6) + 1;
    for (uint32_t i = 0; i < residues && !b.over; ++i) {
        const std::string which = "residue " + std::to_string(i);
        if (const uint32_t type = b.read(16); type > 2) return which + " is of type " + std::to_string(type);
        const uint32_t begin = b.read(24), end = b.read(24);
        b.read(24);  // the partition size, less one
        const uint32_t classifications = b.read(6) + 1, classbook = b.read(8);
        if (b.over) return cut();
        if (begin > end) return which + " ends before it begins";
        if (!book(classbook)) return which + " names a codebook it lacks";
        // The decoder reads a partition's classes as one entry of the
        // class book: classifications to the power of its dimensions.
        uint64_t partvals = 1;
        for (uint32_t d = 0; d < books[classbook].dim && partvals <= books[classbook].entries; ++d)
            partvals *= classifications;
        if (partvals > books[classbook].entries) return which + "'s class codebook is too small";
        std::vector<uint32_t> cascade(classifications);
        for (uint32_t& c : cascade) {
            c = b.read(3);
            if (b.read(1)) c |= b.read(5) << 3;
        }
        for (uint32_t c : cascade)
            for (int s = 0; s < 8; ++s)
                if (c >> s & 1) {
                    const uint32_t n = b.read(8);
                    if (b.over) return cut();
                    // Each stage adds the values of its book's entries,
                    // dimensions at a time.
                    if (!book(n) || !books[n].has_values) return which + " names a codebook without values";
                }
    }

    const uint32_t mappings = b.read(6) + 1;
    for (uint32_t i = 0; i < mappings && !b.over; ++i) {
        const std::string which = "mapping " + std::to_string(i);
        if (const uint32_t type = b.read(16); type != 0) return which + " is of type " + std::to_string(type);
        const uint32_t submaps = b.read(1) ? b.read(4) + 1 : 1;
        if (b.read(1)) return which + " couples channels of a one-channel stream";
        if (b.read(2)) return which + " is damaged";
        if (submaps > 1 && b.read(4) >= submaps) return which + " names a submap it lacks";
        for (uint32_t s = 0; s < submaps; ++s) {
            b.read(8);
            if (b.read(8) >= floors) return which + " names a floor it lacks";
            if (b.read(8) >= residues) return which + " names a residue it lacks";
        }
    }

    const uint32_t modes = b.read(6) + 1;
    for (uint32_t i = 0; i < modes && !b.over; ++i) {
        const std::string which = "mode " + std::to_string(i);
        b.read(1);
        if (b.read(16) || b.read(16)) return which + " has an unknown window or transform";
        if (b.read(8) >= mappings) return which + " names a mapping it lacks";
    }
    if (!b.read(1) || b.over) return b.over ? cut() : "its setup header has no framing bit";
    return "";
}

}  // namespace

bool is_ogg(const uint8_t* data, size_t size) { return size >= 4 && std::memcmp(data, "OggS", 4) == 0; }

std::string ogg_vorbis_problem(const uint8_t* data, size_t size) {
    const auto& table = crc_table();
    size_t pos = 0;
    uint32_t serial = 0;
    // The three headers whole, then a count of the sound's packets.
    std::vector<std::vector<uint8_t>> headers(1);
    uint64_t audio_packets = 0;
    bool open = false;  // a packet goes on to the next page
    uint64_t last_granule = 0;
    for (int page = 1;; ++page) {
        const std::string which = "page " + std::to_string(page);
        if (size - pos < 5 || std::memcmp(data + pos, "OggS", 4) != 0 || data[pos + 4] != 0)
            return which + " is not an Ogg page";
        if (size - pos < 27) return which + " ends too early";
        const uint8_t flags = data[pos + 5];
        const size_t segments = data[pos + 26];
        if (size - pos < 27 + segments) return which + " ends too early";
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += data[pos + 27 + i];
        const size_t length = 27 + segments + body;
        if (size - pos < length) return which + " ends too early";
        uint32_t crc = 0;
        for (size_t i = 0; i < length; ++i) {
            const uint8_t byte = i >= 22 && i < 26 ? 0 : data[pos + i];
            crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xFF];
        }
        if (crc != le32(data + pos + 22)) return which + " is damaged";
        const uint8_t* packet = data + pos + 27 + segments;
        if (page == 1) {
            if (!(flags & 2) || body < 7 || std::memcmp(packet, "\x01vorbis", 7) != 0)
                return "it does not open with a Vorbis header";
            serial = le32(data + pos + 14);
        } else if ((flags & 2) || le32(data + pos + 14) != serial) {
            return which + " starts another stream";
        }
        if (bool(flags & 1) != open) return which + " does not go on from the page before";
        for (size_t i = 0, at = 0; i < segments; ++i) {
            const size_t lace = data[pos + 27 + i];
            if (headers.size() <= 3) headers.back().insert(headers.back().end(), packet + at, packet + at + lace);
            at += lace;
            open = lace == 255;
            if (open) continue;
            if (headers.size() <= 3) headers.emplace_back();  // the next header, or the sound's packets
            else ++audio_packets;
        }
        pos += length;
        if (flags & 4) {
            if (pos != size) return "bytes follow the stream's end";
            last_granule = le64(data + pos - length + 6);
            break;
        }
        if (pos == size) return "the stream has no end";
    }
    if (headers.size() < 4) return "it ends within its headers";
    uint32_t long_block = 0;
    if (std::string p = identification_problem(headers[0], long_block); !p.empty()) return p;
    if (headers[1].size() < 7 || headers[1][0] != 3 || std::memcmp(&headers[1][1], "vorbis", 6) != 0)
        return "its second packet is not a comment header";
    if (std::string p = setup_problem(headers[2]); !p.empty()) return p;
    // Each packet decodes to at most half a long block, and the decoder
    // makes no more than its packets hold, whatever the last page says.
    const uint64_t most = audio_packets * (long_block / 2), allowed = max_samples_per_byte * size;
    if (last_granule == 0 || last_granule > most)
        return "its last page claims " + std::to_string(int64_t(last_granule)) + " samples, which its " +
               std::to_string(audio_packets) + " packets cannot hold";
    if (most > allowed)
        return "its " + std::to_string(audio_packets) + " packets could decode to " + std::to_string(most) +
               " samples, more than " + std::to_string(max_samples_per_byte) + " for each of its " +
               std::to_string(size) + " bytes";
    return "";
}

}  // namespace plat
