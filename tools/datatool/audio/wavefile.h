// RIFF WAVE files and the game's wave list files (see docs/formats.md).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace audio {

constexpr int kWaveRate = 22050;

// A 16-bit mono PCM RIFF WAVE file at `rate` Hz.
std::vector<uint8_t> make_wav(const std::vector<int16_t>& pcm, int rate = kWaveRate);

struct WaveItem {
    std::string name;
    bool looped = false;
    std::vector<uint8_t> wav;
};

std::vector<uint8_t> make_wave_list(const std::vector<WaveItem>& items);

// Reads a wave list back; throws std::runtime_error on a malformed file.
std::vector<WaveItem> read_wave_list(const std::vector<uint8_t>& bytes);

// The samples of a WAV written by make_wav; throws on anything else.
std::vector<int16_t> wav_samples(const std::vector<uint8_t>& wav, int* rate = nullptr);

}  // namespace audio
