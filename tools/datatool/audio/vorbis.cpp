/*
 * Converts mono 16-bit samples to an Ogg Vorbis stream in memory and back. Encoding pushes samples
 * through libvorbis analysis into blocks, packets and then Ogg pages, whose bytes are appended to
 * the result. Decoding lets vorbisfile read the byte vector through callbacks that share one read
 * position. Both directions throw std::runtime_error on failure, and local destructors release the
 * library state.
 */
#include "audio/vorbis.h"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace audio {
namespace {

// Every wave's stream has the same serial number: a stream is never
// chained with another, and the output stays the same from build to build.
constexpr int kSerial = 0x56595344;  // "VYSD"

void append_page(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// The encoder's state, released in reverse order of making.
struct Encoder {
    vorbis_info vi;
    vorbis_comment vc;
    vorbis_dsp_state vd;
    vorbis_block vb;
    ogg_stream_state os;
    // Set once the matching init call has run, so that an exception part way through setup clears
    // only what exists.
    bool dsp = false, block = false, stream = false;
    Encoder() {
        vorbis_info_init(&vi);
        vorbis_comment_init(&vc);
    }
    ~Encoder() {
        if (stream) ogg_stream_clear(&os);
        if (block) vorbis_block_clear(&vb);
        if (dsp) vorbis_dsp_clear(&vd);
        vorbis_comment_clear(&vc);
        vorbis_info_clear(&vi);
    }
};

// Reading a stream held in memory, for vorbisfile.
struct Memory {
    // Borrowed: the vector must outlive the decoder reading from it.
    const std::vector<uint8_t>* bytes;
    size_t pos = 0;
};
// Follows fread: a short count near the end, then 0 once pos reaches the size.
size_t mem_read(void* ptr, size_t size, size_t n, void* src) {
    auto* m = static_cast<Memory*>(src);
    size_t want = size * n, have = m->bytes->size() - m->pos;
    size_t got = std::min(want, have);
    std::memcpy(ptr, m->bytes->data() + m->pos, got);
    m->pos += got;
    return size ? got / size : 0;
}
// Seeking exactly to the end is allowed, beyond it is refused with pos unchanged. In 100 bytes,
// SEEK_END with -10 gives 90. This keeps pos within the size, so the subtraction in mem_read
// cannot wrap.
int mem_seek(void* src, ogg_int64_t offset, int whence) {
    auto* m = static_cast<Memory*>(src);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(m->pos)
                                                                   : ogg_int64_t(m->bytes->size());
    ogg_int64_t to = base + offset;
    if (to < 0 || to > ogg_int64_t(m->bytes->size())) return -1;
    m->pos = size_t(to);
    return 0;
}
long mem_tell(void* src) { return long(static_cast<Memory*>(src)->pos); }

}  // namespace

std::vector<uint8_t> encode_vorbis(const std::vector<int16_t>& pcm, int rate, float quality) {
    Encoder e;
    if (vorbis_encode_init_vbr(&e.vi, 1, rate, quality) != 0)
        throw std::runtime_error("vorbis: bad encoder settings");
    if (vorbis_analysis_init(&e.vd, &e.vi) != 0) throw std::runtime_error("vorbis: cannot start the encoder");
    e.dsp = true;
    vorbis_block_init(&e.vd, &e.vb);
    e.block = true;
    ogg_stream_init(&e.os, kSerial);
    e.stream = true;

    std::vector<uint8_t> out;
    ogg_packet id, comments, codebooks;
    vorbis_analysis_headerout(&e.vd, &e.vc, &id, &comments, &codebooks);
    ogg_stream_packetin(&e.os, &id);
    ogg_stream_packetin(&e.os, &comments);
    ogg_stream_packetin(&e.os, &codebooks);
    ogg_page page;
    // The headers on pages of their own: the sound starts on a fresh page.
    while (ogg_stream_flush(&e.os, &page) != 0) append_page(out, page);

    // Moves every finished block on to packets and pages. Only full pages are written here; a
    // partly filled one stays in the stream state until a later call or the final flush.
    auto drain = [&] {
        while (vorbis_analysis_blockout(&e.vd, &e.vb) == 1) {
            vorbis_analysis(&e.vb, nullptr);
            vorbis_bitrate_addblock(&e.vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&e.vd, &packet) == 1) {
                ogg_stream_packetin(&e.os, &packet);
                while (ogg_stream_pageout(&e.os, &page) != 0) append_page(out, page);
            }
        }
    };
    // Feeding in pieces bounds the analysis buffer: 10000 samples go in as 4096, 4096 and 1808.
    const size_t chunk = 4096;
    for (size_t pos = 0; pos < pcm.size(); pos += chunk) {
        const size_t n = std::min(chunk, pcm.size() - pos);
        float** buf = vorbis_analysis_buffer(&e.vd, int(n));
        // Scales to -1 up to just under 1: -32768 becomes -1.0 and 16384 becomes 0.5.
        for (size_t i = 0; i < n; ++i) buf[0][i] = pcm[pos + i] / 32768.0f;
        vorbis_analysis_wrote(&e.vd, int(n));
        drain();
    }
    vorbis_analysis_wrote(&e.vd, 0);  // the end: the last page carries the length
    drain();
    while (ogg_stream_flush(&e.os, &page) != 0) append_page(out, page);
    return out;
}

std::vector<int16_t> vorbis_samples(const std::vector<uint8_t>& ogg, int* rate) {
    Memory mem{&ogg};
    // No close callback, since the bytes belong to the caller.
    ov_callbacks cb{mem_read, mem_seek, nullptr, mem_tell};
    OggVorbis_File vf;
    if (ov_open_callbacks(&mem, &vf, nullptr, 0, cb) != 0) throw std::runtime_error("not an Ogg Vorbis stream");
    struct Close {
        OggVorbis_File* f;
        ~Close() { ov_clear(f); }
    } close{&vf};
    const vorbis_info* vi = ov_info(&vf, -1);
    if (!vi || vi->channels != 1) throw std::runtime_error("not a mono Vorbis stream");
    std::vector<int16_t> pcm;
    char buf[8192];
    int section = 0;
    for (;;) {
        // Asks for little-endian, 16-bit, signed samples; one call may return less than the buffer
        // holds.
        long got = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section);
        if (got == 0) break;
        if (got < 0) throw std::runtime_error("damaged Vorbis data (" + std::to_string(got) + ")");
        // Joins low and high byte whatever the host's byte order. The uint8_t casts stop a
        // negative char from spreading its sign: FF FF gives -1, 34 12 gives 0x1234.
        for (long i = 0; i + 1 < got; i += 2)
            pcm.push_back(int16_t(uint16_t(uint8_t(buf[i]) | uint8_t(buf[i + 1]) << 8)));
    }
    if (rate) *rate = int(vi->rate);
    return pcm;
}

}  // namespace audio
