// A look over an Ogg Vorbis stream held in memory, before it is decoded: the
// pages follow one another to its end, each with its checksum right, the
// first opening a Vorbis stream and the last closing it; its three headers
// say what the game's sounds are (one channel at 22050 Hz) and describe a
// decoder that can decode without dividing by zero or reserving more than
// a sound needs; its packets and its last granule position say a length the
// item's bytes can hold. A wave list checks every sound this way when it
// loads, cheaply, on the game's thread; the decoding itself runs later (see
// sound_sdl.cpp).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

// What every sound of a wave list is: one channel of 16-bit samples at
// 22050 Hz.
inline constexpr uint32_t sound_rate = 22050;
// The most samples a sound may decode to for each byte it is stored in. The
// game's own streams hold 1 to 4; a stream of packets that each say "silence
// for a long block" would hold some 2000, and decode an 80 KB item to
// gigabytes at the device's rate.
inline constexpr uint64_t max_samples_per_byte = 64;

// True when the bytes begin as an Ogg page does ("OggS").
bool is_ogg(const uint8_t* data, size_t size);

// "" for a whole Ogg Vorbis stream of one logical stream that the game can
// decode, else what is wrong with it ("page 3 is damaged", "it is at 1 Hz,
// not 22050 Hz").
std::string ogg_vorbis_problem(const uint8_t* data, size_t size);

}  // namespace plat
