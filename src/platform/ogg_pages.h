// A look over an Ogg Vorbis stream held in memory, before it is decoded: the
// pages follow one another to its end, each with its checksum right, the
// first opening a Vorbis stream and the last closing it. A wave list checks
// every sound this way when it loads, cheaply, on the game's thread; the
// decoding itself runs later (see sound_sdl.cpp).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

// True when the bytes begin as an Ogg page does ("OggS").
bool is_ogg(const uint8_t* data, size_t size);

// "" for a whole Ogg Vorbis stream of one logical stream, else what is
// wrong with it ("page 3 is damaged").
std::string ogg_vorbis_problem(const uint8_t* data, size_t size);

}  // namespace plat
