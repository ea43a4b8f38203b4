/*
 * Encodes a stereo buffer with libmp3lame in a fixed order: settings, lame_init_params, chunks of
 * samples, the flush, and last the tag frame, which is written over the start of the output.
 */
#include "audio/mp3.h"

#include <lame/lame.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace audio {

std::vector<uint8_t> encode_mp3(const std::vector<float>& left, const std::vector<float>& right,
                                int rate, int kbps) {
    if (left.size() != right.size()) throw std::runtime_error("mp3: channels differ in length");
    // The deleter closes the encoder on return and on the throws below.
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> lame(lame_init(), lame_close);
    if (!lame) throw std::runtime_error("mp3: cannot start the encoder");
    lame_set_in_samplerate(lame.get(), rate);
    lame_set_out_samplerate(lame.get(), rate);
    lame_set_num_channels(lame.get(), 2);
    lame_set_mode(lame.get(), JOINT_STEREO);
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_brate(lame.get(), kbps);
    lame_set_quality(lame.get(), 5);
    // The first frame carries the LAME tag: the encoder delay and padding,
    // so that players that honour it loop the music without a gap.
    lame_set_bWriteVbrTag(lame.get(), 1);
    if (lame_init_params(lame.get()) < 0) throw std::runtime_error("mp3: bad encoder settings");

    std::vector<uint8_t> out;
    const size_t chunk = 8192;
    // LAME's worst case for a chunk is 1.25 times its samples plus 7200 bytes, here 17440; the
    // flush and the tag reuse the buffer.
    std::vector<unsigned char> buf(chunk * 5 / 4 + 7200);
    for (size_t pos = 0; pos < left.size(); pos += chunk) {
        int n = int(std::min(chunk, left.size() - pos));
        int got = lame_encode_buffer_ieee_float(lame.get(), left.data() + pos, right.data() + pos, n,
                                                buf.data(), int(buf.size()));
        if (got < 0) throw std::runtime_error("mp3: encoding failed (" + std::to_string(got) + ")");
        out.insert(out.end(), buf.begin(), buf.begin() + got);
    }
    int got = lame_encode_flush(lame.get(), buf.data(), int(buf.size()));
    if (got < 0) throw std::runtime_error("mp3: flushing failed");
    out.insert(out.end(), buf.begin(), buf.begin() + got);
    // The tag holds totals known only after the flush. The encoder has reserved its first frame
    // for it, so copying replaces that frame and shifts nothing.
    size_t tag = lame_get_lametag_frame(lame.get(), buf.data(), buf.size());
    if (tag > 0 && tag <= out.size()) std::copy(buf.begin(), buf.begin() + long(tag), out.begin());
    return out;
}

}  // namespace audio
