// Ogg Vorbis encoding of the waves (libvorbisenc) and decoding back
// (libvorbisfile, which the Linux game's SDL_mixer decodes them with).
#pragma once
#include <cstdint>
#include <vector>

namespace audio {

// Encodes mono 16-bit samples at `rate` Hz to one Ogg Vorbis stream of
// variable bit rate at `quality` (-0.1 .. 1, Vorbis's q-1 .. q10 divided by
// ten). The last page's granule position is the sample count, so a decoder
// gives back exactly as many samples as went in. The same samples always
// give the same bytes. Throws std::runtime_error if the encoder fails.
std::vector<uint8_t> encode_vorbis(const std::vector<int16_t>& pcm, int rate, float quality);

// The samples of a mono Ogg Vorbis stream, as 16-bit values the way SDL_mixer
// reads them; `rate` gets the stream's rate. Throws std::runtime_error on a
// stream that is not mono Vorbis or cannot be decoded.
std::vector<int16_t> vorbis_samples(const std::vector<uint8_t>& ogg, int* rate = nullptr);

}  // namespace audio
