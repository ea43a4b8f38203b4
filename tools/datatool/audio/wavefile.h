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
    std::vector<uint8_t> data;  // an Ogg Vorbis stream or a WAV file
};

std::vector<uint8_t> make_wave_list(const std::vector<WaveItem>& items);

// The first bytes of every wave list of the present version.
std::vector<uint8_t> wave_list_magic();

// Reads a wave list back; throws std::runtime_error on a malformed file.
std::vector<WaveItem> read_wave_list(const std::vector<uint8_t>& bytes);

// The samples of a WAV written by make_wav; throws on anything else.
std::vector<int16_t> wav_samples(const std::vector<uint8_t>& wav, int* rate = nullptr);

// The samples a wave list item plays: its Ogg Vorbis stream decoded, or its
// WAV read. Throws std::runtime_error on anything else.
std::vector<int16_t> item_samples(const std::vector<uint8_t>& data, int* rate = nullptr);

}  // namespace audio
