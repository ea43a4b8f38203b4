// The sound synthesiser: voices ("layers") built from an oscillator or noise,
// an envelope, pitch slides, modulation and filters, and the text format of the
// sound definitions (assets/sounds/LIST/NAME.snd) described in docs/sound.md.
// Everything is deterministic: noise comes from fixed-seed generators.
#pragma once
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace audio {

// A malformed definition; what() reads "FILE:LINE: message".
struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A value that moves from `from` to `to` (exponentially when both are
// positive, else linearly) over `over` seconds (0: the whole occurrence).
struct Slide {
    double from = 0, to = 0, over = 0;
    bool moves() const { return from != to; }
    double at(double t, double whole) const;
};

enum class FilterKind { Lowpass, Highpass, Bandpass };

struct Filter {
    FilterKind kind = FilterKind::Lowpass;
    Slide cutoff{1000, 1000, 0};
    double q = 0.707;
    double drift_rate = 0, drift_octaves = 0;  // slow random cutoff movement
};

enum class Wave { Sine, Square, Saw, Triangle, Noise };

struct Layer {
    std::string name;
    int line = 0;
    Wave wave = Wave::Sine;
    Slide freq{440, 440, 0};
    bool freq_set = false;  // a fixed pitch (sounds; drums in the score)
    double duty = 0.5;
    double amp = 1.0;
    double at = 0;           // start within the sound, seconds
    double length = -1;      // duration, seconds; < 0: to the end
    double attack = 0.002, decay = 0, sustain = 1, release = 0.01;
    double vibrato_rate = 0, vibrato_semitones = 0;
    double tremolo_rate = 0, tremolo_depth = 0;
    double drift_rate = 0, drift_semitones = 0;  // slow random pitch movement
    double fm_ratio = 0, fm_index = 0;
    double drive = 0;        // soft saturation
    double repeat = 0;       // retrigger the envelope every so many seconds
    int scatter = 0;         // number of randomly placed occurrences
    double scatter_semitones = 0;
    double during = -1;      // scattered starts fall within this span from `at`; < 0: to the end
    double detune_cents = 0; // score instruments: offset from the note
    double pan = 0;          // score instruments: -1 left .. 1 right
    uint32_t seed = 0;
    std::vector<Filter> filters;
};

struct SoundDef {
    double length = 0.5;
    double level = 0.5;  // peak of the finished sound, 0..1 (without a loudness)
    // The loudness of the finished sound's loudest 100 ms, in LUFS; NaN: none,
    // the sound is brought to `level` instead. The data build sets it from
    // the sound's category (assets/sounds/levels.txt).
    double loudness = std::nan("");
    std::string category;  // the loudness category named in the file
    int category_line = 0;
    double echo_delay = 0, echo_feedback = 0, echo_mix = 0;
    double echo_lowpass = 0;  // the echo darkens through a low-pass at this cutoff; 0: none
    // A peak limiter holds the finished sound under this (linear) after it is
    // brought to its loudness, and the loudness is then restored; 0: none.
    double limit = 0;
    double crossfade = -1;  // loops: seconds joined across the seam; < 0 auto
    std::vector<Layer> layers;
};

// One played instance of a layer.
struct Occurrence {
    double base_freq = 440;  // used when the layer has no fixed pitch
    double pitch_ratio = 1;  // scatter spread
    double gate = 1e9;       // seconds until the release starts
    double amp = 1;
    uint32_t seed = 1;
};

// Adds `n` samples of one occurrence of `layer` to `out` (its start).
void render_occurrence(const Layer& layer, const Occurrence& occ, int rate,
                       float* out, long n);

// Line-oriented parsing shared by the sound and score formats.
struct Line {
    int number = 0;
    std::vector<std::string> words;
};
std::vector<Line> split_lines(const std::string& text);
[[noreturn]] void fail(const std::string& file, int line, const std::string& msg);
double number(const std::string& file, const Line& l, size_t i);
// Applies one layer setting line; false when its first word is no layer key.
bool apply_layer_key(Layer& layer, const Line& l, const std::string& file);

SoundDef parse_sound(const std::string& text, const std::string& filename);

// Renders at `rate` Hz, mono. A looped sound is exactly `length` long, joins
// its end to its start and starts at a zero crossing (so starting it does not
// click); a one-shot ends with a short fade. The result is brought to the
// definition's loudness, or else to its peak level.
std::vector<float> render_sound(const SoundDef& def, bool looped, int rate = 22050);
std::vector<int16_t> to_pcm16(const std::vector<float>& samples);

// A short plain tone standing in for a missing sound.
SoundDef placeholder_sound();

}  // namespace audio
