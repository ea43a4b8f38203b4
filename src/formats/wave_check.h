// A look over a RIFF WAVE sound held in memory, before anything is decoded or
// reserved for it: a wave list checks each WAV item this way when it loads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

// "" for a RIFF WAVE file of 16-bit PCM, one channel at 22050 Hz (what
// every sound of a wave list is), whose chunks all lie inside its bytes; else
// what is wrong with it ("its data chunk claims 4294967295 bytes, ..."). Only
// the headers are read.
std::string wav_problem(const uint8_t* data, size_t size);

}  // namespace plat
