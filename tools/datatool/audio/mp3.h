// MP3 encoding of the music through libmp3lame.
#pragma once
#include <cstdint>
#include <vector>

namespace audio {

// Encodes stereo samples (left and right, equal length, -1..1) at `rate` Hz to
// a constant-bit-rate MPEG-1 Layer III stream. Throws std::runtime_error if
// the encoder fails.
std::vector<uint8_t> encode_mp3(const std::vector<float>& left, const std::vector<float>& right,
                                int rate = 44100, int kbps = 160);

}  // namespace audio
