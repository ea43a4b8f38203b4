// Measurements of finished sounds: loudness after ITU-R BS.1770 (K-weighted,
// in LUFS), sample peaks and the tonal partials of a spectrum. The data build
// uses them to bring every wave to its category's loudness, and the data
// tests to check the built waves and the music.
#pragma once
#include <vector>

namespace audio {

// The K-weighted loudness of the loudest `window` seconds of a mono sound,
// in LUFS (BS.1770's momentary loudness, over a shorter window: a gunshot or
// a footstep is over long before 400 ms). A looped sound is measured as it
// plays, round and round, so its windows run across the seam. Silence gives
// -200.
double loudest_lufs(const std::vector<float>& x, int rate, bool looped, double window = 0.1);

// Integrated loudness of a stereo piece after BS.1770-4: 400 ms blocks
// overlapping by 75 %, the absolute gate at -70 LUFS and the relative gate
// 10 LU under the ungated level.
double integrated_lufs(const std::vector<float>& left, const std::vector<float>& right, int rate);

// The largest absolute sample value, and the same in dB of full scale.
double peak(const std::vector<float>& x);
double dbfs(double linear);

// A tonal partial found in a spectrum: its frequency and its level in dB
// relative to the strongest bin.
struct Partial {
    double freq = 0, level_db = 0;
};

// Narrow spectral peaks above `from_hz` standing at least `prominence_db` over
// the spectrum around them and no more than `floor_db` under its strongest
// bin: the partials of bells, whistles and oscillators, not noise (a Welch
// average of Hann-windowed frames).
std::vector<Partial> partials_above(const std::vector<float>& x, int rate, double from_hz,
                                    double prominence_db = 15, double floor_db = -45);

// The power spectrum (Welch average of Hann-windowed 4096-sample frames):
// bin k holds k * rate / 4096 Hz.
std::vector<double> power_spectrum(const std::vector<float>& x);

// The spectral centre of a sound: the power-weighted mean of log frequency
// between 40 Hz and the top, as a frequency. Where a listener hears its
// "pitch centre".
double spectral_centre_hz(const std::vector<float>& x, int rate);

// The share (0..1) of a sound's power that lies below `hz`.
double share_below(const std::vector<float>& x, int rate, double hz);

}  // namespace audio
