/*
 * Synthesises mono sounds from text definitions. parse_sound splits the text into lines of words
 * and hands layer settings to apply_layer_key, which fills Layer objects. render_sound then places
 * the layers in time, has render_occurrence add them into zeroed buffers, and finishes with echo,
 * edges and level. The score code shares the line reader, the layer settings and
 * render_occurrence. Randomness comes from seeds alone, so a definition gives the same noise on
 * each run.
 */
#include "audio/synth.h"

#include "audio/measure.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace audio {
namespace {

constexpr double kPi = 3.14159265358979323846;

// xorshift32: small, fast and the same on every platform.
class Rng {
public:
    // Zero is the one state xorshift cannot leave, so it is replaced.
    explicit Rng(uint32_t seed) : s_(seed ? seed : 0x9E3779B9u) {}
    uint32_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    // Above 0 and below 1, since the state is not 0 and the divisor is 2^32.
    double uniform() { return next() / 4294967296.0; }
    double bipolar() { return uniform() * 2.0 - 1.0; }

private:
    uint32_t s_;
};

// Derives separate streams from one seed: callers pass a different b for each purpose, so drawing
// more from one stream leaves the others as they were. The order of the arguments matters.
uint32_t mix_seed(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    return h ? h : 1;
}

// Smoothly interpolated random values, `rate` new targets a second.
class SmoothNoise {
public:
    SmoothNoise(uint32_t seed, double rate) : rng_(seed), rate_(rate) {
        a_ = rng_.bipolar();
        b_ = rng_.bipolar();
    }
    // ph_ runs from 0 to 1 between the targets a_ and b_. A large dt may pass several targets,
    // hence the loop. The cosine weight is flat at both ends, so the curve has no kink where one
    // target gives way to the next.
    double next(double dt) {
        ph_ += rate_ * dt;
        while (ph_ >= 1) {
            ph_ -= 1;
            a_ = b_;
            b_ = rng_.bipolar();
        }
        double w = 0.5 - 0.5 * std::cos(kPi * ph_);
        return a_ + (b_ - a_) * w;
    }

private:
    Rng rng_;
    double rate_, a_ = 0, b_ = 0, ph_ = 0;
};

// RBJ biquad, transposed direct form II.
class Biquad {
public:
    // Replaces the coefficients but leaves the filter's memory alone, so a cutoff can move while
    // the sound runs.
    void set(FilterKind kind, double f, double q, int rate) {
        // Keeps the design below half the sample rate, at most 19845 Hz at 44100; the floor under
        // q keeps alpha finite.
        f = std::clamp(f, 10.0, rate * 0.45);
        q = std::max(q, 0.1);
        double w = 2 * kPi * f / rate, c = std::cos(w), s = std::sin(w);
        double alpha = s / (2 * q);
        double a0 = 1 + alpha;
        double b0, b1, b2;
        switch (kind) {
        case FilterKind::Lowpass: b0 = (1 - c) / 2; b1 = 1 - c; b2 = (1 - c) / 2; break;
        case FilterKind::Highpass: b0 = (1 + c) / 2; b1 = -(1 + c); b2 = (1 + c) / 2; break;
        // This bandpass has a gain of 1 at its centre whatever the q, so a narrower band does not
        // get louder there.
        default: b0 = alpha; b1 = 0; b2 = -alpha; break;
        }
        b0_ = b0 / a0; b1_ = b1 / a0; b2_ = b2 / a0;
        a1_ = -2 * c / a0; a2_ = (1 - alpha) / a0;
    }
    double run(double x) {
        double y = b0_ * x + z1_;
        // z1_ needs the old z2_, so it must be updated first.
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return y;
    }

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, z1_ = 0, z2_ = 0;
};

// Correction that rounds off an oscillator's jump over one sample on either side and so reduces
// aliasing. t is the phase, 0..1, and dt the phase step per sample. At 441 Hz and 44100 Hz, dt is
// 0.01, and only phases below 0.01 or above 0.99 are changed. It tends to +1 just before the wrap
// and is -1 at it, which draws both ends of a saw's jump to 0.
double poly_blep(double t, double dt) {
    if (dt <= 0) return 0;
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

// Linear attack to 1, exponential decay towards the sustain level, linear release from whatever
// level the gate's end finds, even in mid-attack. An attack of 0 skips its branch and so does not
// divide by zero.
double envelope(const Layer& l, double t, double gate) {
    auto pre = [&](double x) {
        if (x < l.attack) return x / l.attack;
        double d = x - l.attack;
        if (l.decay <= 0) return l.sustain;
        // exp(-4.6) is about 0.01, so the decay time is when 99 % of the fall is done: with
        // sustain 0.3 the level is then about 0.307.
        return l.sustain + (1 - l.sustain) * std::exp(-4.6 * d / l.decay);
    };
    if (t < gate) return pre(t);
    if (l.release <= 0) return 0.0;
    double r = 1 - (t - gate) / l.release;
    return r <= 0 ? 0.0 : pre(gate) * r;
}

}  // namespace

double Slide::at(double t, double whole) const {
    if (!moves()) return from;
    // Without a time of its own the slide spans the whole sound; past its span it rests at `to`.
    double span = over > 0 ? over : whole;
    double x = span > 0 ? std::clamp(t / span, 0.0, 1.0) : 1.0;
    // Equal ratios in equal times, as pitch is heard: 400 to 1600 passes 800 halfway, where a
    // straight line would pass 1000. An end at or below zero has no such ratio and falls back to
    // the line.
    if (from > 0 && to > 0) return from * std::pow(to / from, x);
    return from + (to - from) * x;
}

// Adds one playing of a layer to out[0..n). Per sample the order is pitch, oscillator, drive,
// filters, tremolo, envelope. Phases are summed step by step instead of being computed from the
// time, so a moving frequency does not make the wave jump.
void render_occurrence(const Layer& l, const Occurrence& occ, int rate, float* out, long n) {
    const double dt = 1.0 / rate;
    const double gate_total = occ.gate;
    Rng noise(mix_seed(occ.seed, 17));
    SmoothNoise pitch_drift(mix_seed(occ.seed, 29), std::max(l.drift_rate, 0.01));
    std::vector<Biquad> filters(l.filters.size());
    std::vector<SmoothNoise> cut_drift;
    for (size_t i = 0; i < l.filters.size(); ++i)
        cut_drift.emplace_back(mix_seed(occ.seed, 41 + uint32_t(i)),
                               std::max(l.filters[i].drift_rate, 0.01));
    std::vector<double> cut_mod(l.filters.size(), 0.0);
    double ph = 0, mph = 0;
    double hold = 0, hold_prev = 0, hold_ph = 1;  // sample-and-hold noise
    const double ratio = occ.pitch_ratio * std::pow(2.0, l.detune_cents / 1200.0);
    // Scales the drive so that an input of 1 still comes out as 1: with drive 2, 0.5 becomes
    // tanh(1.5) / tanh(3), about 0.91.
    const double drive_norm = l.drive > 0 ? std::tanh(1.0 + l.drive) : 1.0;

    for (long i = 0; i < n; ++i) {
        const double t = double(i) * dt;
        double te = t, gate = gate_total;
        // A repeating layer restarts its envelope and slides each period, while vibrato and
        // tremolo run on with t. The gate then comes from the period: repeat 0.5 with release 0.1
        // holds for 0.4 s and has faded out when the next one starts.
        if (l.repeat > 0) {
            te = std::fmod(t, l.repeat);
            gate = std::max(0.0, l.repeat - l.release);
        }
        double whole = l.repeat > 0 ? l.repeat : std::min(gate_total + l.release, double(n) * dt);
        double env = envelope(l, te, gate);

        // The layer's own frequency wins over the note's; pitch ratio and detune apply to either.
        double f = (l.freq_set ? l.freq.at(te, whole) : occ.base_freq) * ratio;
        if (l.vibrato_semitones != 0)
            f *= std::pow(2.0, l.vibrato_semitones / 12.0 * std::sin(2 * kPi * l.vibrato_rate * t));
        if (l.drift_semitones != 0)
            f *= std::pow(2.0, l.drift_semitones / 12.0 * pitch_drift.next(dt));
        const double inc = f * dt;

        double s = 0;
        double p = ph;
        if (l.fm_index != 0) {
            // The index is in radians and the phase in cycles, hence the division. Only the copy p
            // is modulated, so ph keeps the plain pitch.
            p += l.fm_index / (2 * kPi) * std::sin(2 * kPi * mph);
            p -= std::floor(p);
            mph += inc * l.fm_ratio;
            mph -= std::floor(mph);
        }
        switch (l.wave) {
        case Wave::Sine: s = std::sin(2 * kPi * p); break;
        case Wave::Saw: s = 2 * p - 1 - poly_blep(p, inc); break;
        case Wave::Square: {
            // q is the phase counted from the falling edge, so that edge gets a correction of its
            // own. With duty 0.25 the mean removed below is -0.5, leaving levels of 1.5 and -0.5
            // that average to zero.
            double q = p + 1 - l.duty;
            q -= std::floor(q);
            // Less the pulse's mean, so that narrow pulses carry no offset.
            s = (p < l.duty ? 1.0 : -1.0) + poly_blep(p, inc) - poly_blep(q, inc) -
                (2 * l.duty - 1);
            break;
        }
        // Runs from -1 to 1 and back without a jump, so it needs no correction.
        case Wave::Triangle: s = p < 0.5 ? 4 * p - 1 : 3 - 4 * p; break;
        case Wave::Noise:
            if (!l.freq_set) {
                s = noise.bipolar();
            } else {
                // Draws new random values at the layer's frequency and joins them with straight
                // lines, which makes the noise duller as the frequency falls. hold_ph starts at 1
                // so that the first value is drawn early.
                hold_ph += inc;
                if (hold_ph >= 1) {
                    hold_ph -= std::floor(hold_ph);
                    hold_prev = hold;
                    hold = noise.bipolar();
                }
                s = hold_prev + (hold - hold_prev) * hold_ph;
            }
            break;
        }
        ph += inc;
        ph -= std::floor(ph);

        if (l.drive > 0) s = std::tanh(s * (1.0 + l.drive)) / drive_norm;
        for (size_t k = 0; k < filters.size(); ++k) {
            const Filter& fl = l.filters[k];
            // Working out coefficients is costly, so it is done every 16 samples, and the drift
            // moves on by 16 steps at once to keep its speed. Sample 0 is included, so a filter
            // has its real coefficients from the start.
            if ((i & 15) == 0) {
                if (fl.drift_octaves != 0) cut_mod[k] = fl.drift_octaves * cut_drift[k].next(16 * dt);
                double c = fl.cutoff.at(te, whole) * std::pow(2.0, cut_mod[k]);
                filters[k].set(fl.kind, c, fl.q, rate);
            }
            s = filters[k].run(s);
        }
        // Tremolo only lowers the sound, to between 1 - depth and 1.
        if (l.tremolo_depth != 0)
            s *= 1 - l.tremolo_depth * (0.5 + 0.5 * std::sin(2 * kPi * l.tremolo_rate * t));
        out[i] += float(s * env * l.amp * occ.amp);
    }
}

// ---- parsing ----

std::vector<Line> split_lines(const std::string& text) {
    // Lines without a word are dropped, so a returned Line has a words[0], which the parsers read
    // unchecked. Dropped lines still count in the numbering, so messages point to the right place
    // in the file.
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        // A comment starts with '#' at the start of a word, so that sharp
        // notes such as "f#4" stay whole.
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(raw[i - 1])))) {
                raw.erase(i);
                break;
            }
        }
        std::istringstream words(raw);
        Line l;
        l.number = number;
        std::string w;
        while (words >> w) l.words.push_back(w);
        if (!l.words.empty()) lines.push_back(std::move(l));
    }
    return lines;
}

// Does not return: code after a failed check may rely on the condition.
void fail(const std::string& file, int line, const std::string& msg) {
    throw ParseError(file + ":" + std::to_string(line) + ": " + msg);
}

double number(const std::string& file, const Line& l, size_t i) {
    if (i >= l.words.size()) fail(file, l.number, "'" + l.words[0] + "' needs more numbers");
    const std::string& w = l.words[i];
    char* end = nullptr;
    double v = std::strtod(w.c_str(), &end);
    // The whole word must be used up, so "3x" is refused. Infinity and NaN are refused too; a NaN
    // would slip through the range checks of the callers, because comparisons with it are false.
    if (w.empty() || *end != '\0' || !std::isfinite(v))
        fail(file, l.number, "'" + w + "' is not a number");
    return v;
}

namespace {

// The count includes the setting's own name, so 2 means one value.
void expect_count(const std::string& file, const Line& l, size_t count) {
    if (l.words.size() != count)
        fail(file, l.number, "'" + l.words[0] + "' takes " + std::to_string(count - 1) +
                                 (count == 2 ? " value" : " values"));
}

// "A", "A -> B" or "A -> B over T", starting at word i; returns the next word.
size_t parse_slide(Slide& s, const std::string& file, const Line& l, size_t i) {
    // For "freq 800 -> 200 over 0.3", starting at 1, this reads 800, 200 and 0.3 and returns 6,
    // the word count; callers use the result to find leftover words. A single number sets both
    // ends, so the value stands still.
    s.from = s.to = number(file, l, i++);
    s.over = 0;
    if (i < l.words.size() && l.words[i] == "->") {
        s.to = number(file, l, i + 1);
        i += 2;
        if (i < l.words.size() && l.words[i] == "over") {
            s.over = number(file, l, i + 1);
            if (s.over <= 0) fail(file, l.number, "'over' needs a positive time");
            i += 2;
        }
    }
    return i;
}

void positive(const std::string& file, const Line& l, double v, const char* what) {
    if (v <= 0) fail(file, l.number, std::string(what) + " must be positive");
}

}  // namespace

// Returns false only for an unknown setting and then leaves the layer untouched, so callers can go
// on to try words of their own; a bad value throws. Giving a setting again replaces it, except for
// filters, which pile up and run in the order of the file.
bool apply_layer_key(Layer& y, const Line& l, const std::string& file) {
    const std::string& k = l.words[0];
    if (k == "wave") {
        expect_count(file, l, 2);
        const std::string& w = l.words[1];
        if (w == "sine") y.wave = Wave::Sine;
        else if (w == "square") y.wave = Wave::Square;
        else if (w == "saw") y.wave = Wave::Saw;
        else if (w == "triangle") y.wave = Wave::Triangle;
        else if (w == "noise") y.wave = Wave::Noise;
        else fail(file, l.number, "unknown wave '" + w + "' (sine, square, saw, triangle, noise)");
    } else if (k == "freq") {
        size_t end = parse_slide(y.freq, file, l, 1);
        if (end != l.words.size()) fail(file, l.number, "unexpected '" + l.words[end] + "'");
        // Both ends must be positive, which also makes Slide::at glide by ratio.
        positive(file, l, std::min(y.freq.from, y.freq.to), "a frequency");
        y.freq_set = true;
    } else if (k == "duty") {
        expect_count(file, l, 2);
        y.duty = number(file, l, 1);
        if (y.duty <= 0 || y.duty >= 1) fail(file, l.number, "duty must lie between 0 and 1");
    } else if (k == "amp") {
        expect_count(file, l, 2);
        y.amp = number(file, l, 1);
    } else if (k == "at") {
        expect_count(file, l, 2);
        y.at = number(file, l, 1);
        if (y.at < 0) fail(file, l.number, "'at' cannot be negative");
    } else if (k == "length") {
        expect_count(file, l, 2);
        y.length = number(file, l, 1);
        positive(file, l, y.length, "a length");
    } else if (k == "env") {
        expect_count(file, l, 5);
        y.attack = number(file, l, 1);
        y.decay = number(file, l, 2);
        y.sustain = number(file, l, 3);
        y.release = number(file, l, 4);
        if (y.attack < 0 || y.decay < 0 || y.release < 0 || y.sustain < 0 || y.sustain > 1)
            fail(file, l.number, "env takes attack decay sustain release: times >= 0, sustain 0..1");
    } else if (k == "vibrato") {
        expect_count(file, l, 3);
        y.vibrato_rate = number(file, l, 1);
        y.vibrato_semitones = number(file, l, 2);
    } else if (k == "tremolo") {
        expect_count(file, l, 3);
        y.tremolo_rate = number(file, l, 1);
        y.tremolo_depth = number(file, l, 2);
        if (y.tremolo_depth < 0 || y.tremolo_depth > 1)
            fail(file, l.number, "tremolo depth must lie between 0 and 1");
    } else if (k == "drift") {
        expect_count(file, l, 3);
        y.drift_rate = number(file, l, 1);
        y.drift_semitones = number(file, l, 2);
        positive(file, l, y.drift_rate, "a drift rate");
    } else if (k == "fm") {
        expect_count(file, l, 3);
        y.fm_ratio = number(file, l, 1);
        y.fm_index = number(file, l, 2);
    } else if (k == "drive") {
        expect_count(file, l, 2);
        y.drive = number(file, l, 1);
        if (y.drive < 0) fail(file, l.number, "drive cannot be negative");
    } else if (k == "repeat") {
        expect_count(file, l, 2);
        y.repeat = number(file, l, 1);
        positive(file, l, y.repeat, "a repeat period");
    } else if (k == "scatter") {
        if (l.words.size() != 2 && l.words.size() != 3)
            fail(file, l.number, "scatter takes a count and an optional pitch spread");
        double c = number(file, l, 1);
        if (c < 1 || c != std::floor(c)) fail(file, l.number, "scatter needs a whole count");
        y.scatter = int(c);
        y.scatter_semitones = l.words.size() == 3 ? number(file, l, 2) : 0;
    } else if (k == "during") {
        expect_count(file, l, 2);
        y.during = number(file, l, 1);
        positive(file, l, y.during, "'during'");
    } else if (k == "detune") {
        expect_count(file, l, 2);
        y.detune_cents = number(file, l, 1);
    } else if (k == "pan") {
        expect_count(file, l, 2);
        y.pan = std::clamp(number(file, l, 1), -1.0, 1.0);
    } else if (k == "seed") {
        expect_count(file, l, 2);
        y.seed = uint32_t(number(file, l, 1));
    } else if (k == "lowpass" || k == "highpass" || k == "bandpass") {
        Filter f;
        f.kind = k == "lowpass" ? FilterKind::Lowpass
                 : k == "highpass" ? FilterKind::Highpass : FilterKind::Bandpass;
        // A starting value for bandpass only; a 'q' further along the line replaces it.
        if (f.kind == FilterKind::Bandpass) f.q = 2;
        size_t i = parse_slide(f.cutoff, file, l, 1);
        positive(file, l, std::min(f.cutoff.from, f.cutoff.to), "a cutoff");
        // The options may come in either order. number() checks the index, so a missing value ends
        // in an error instead of a read past the end.
        while (i < l.words.size()) {
            if (l.words[i] == "q") {
                f.q = number(file, l, i + 1);
                positive(file, l, f.q, "q");
                i += 2;
            } else if (l.words[i] == "drift") {
                f.drift_rate = number(file, l, i + 1);
                f.drift_octaves = number(file, l, i + 2);
                positive(file, l, f.drift_rate, "a drift rate");
                i += 3;
            } else {
                fail(file, l.number, "unexpected '" + l.words[i] + "' (q Q, drift RATE OCTAVES)");
            }
        }
        y.filters.push_back(f);
    } else {
        return false;
    }
    return true;
}

SoundDef parse_sound(const std::string& text, const std::string& file) {
    SoundDef def;
    // Set again after each new layer, because the vector may move its elements as it grows.
    Layer* cur = nullptr;
    for (const Line& l : split_lines(text)) {
        const std::string& k = l.words[0];
        if (k == "layer") {
            if (l.words.size() > 2) fail(file, l.number, "layer takes at most a name");
            def.layers.emplace_back();
            cur = &def.layers.back();
            cur->name = l.words.size() == 2 ? l.words[1] : "layer" + std::to_string(def.layers.size());
            cur->line = l.number;
            // Layers get different noise by their position, so reordering them changes the sound;
            // a 'seed' line overrides this.
            cur->seed = mix_seed(uint32_t(def.layers.size()), 0xB5297A4Du);
        } else if (cur && apply_layer_key(*cur, l, file)) {
        } else if (k == "length" && !cur) {
            expect_count(file, l, 2);
            def.length = number(file, l, 1);
            if (def.length <= 0 || def.length > 30) fail(file, l.number, "length must be 0..30 seconds");
        } else if (k == "level") {
            expect_count(file, l, 2);
            def.level = number(file, l, 1);
            if (def.level <= 0 || def.level > 1) fail(file, l.number, "level must lie in 0..1");
        } else if (k == "loudness") {
            expect_count(file, l, 2);
            def.loudness = number(file, l, 1);
            if (def.loudness < -60 || def.loudness > 0)
                fail(file, l.number, "loudness must lie in -60..0 LUFS");
        } else if (k == "limit") {
            expect_count(file, l, 2);
            double db = number(file, l, 1);
            if (db > 0 || db < -40) fail(file, l.number, "limit takes a ceiling in dBFS, -40..0");
            // Kept as a linear level: -6 dB becomes about 0.501.
            def.limit = std::pow(10.0, db / 20.0);
        } else if (k == "category") {
            expect_count(file, l, 2);
            def.category = l.words[1];
            def.category_line = l.number;
        } else if (k == "echo") {
            if (l.words.size() != 4 && !(l.words.size() == 6 && l.words[4] == "lowpass"))
                fail(file, l.number, "'echo' takes DELAY FEEDBACK MIX [lowpass CUTOFF]");
            def.echo_delay = number(file, l, 1);
            def.echo_feedback = number(file, l, 2);
            def.echo_mix = number(file, l, 3);
            positive(file, l, def.echo_delay, "an echo delay");
            if (def.echo_feedback < 0 || def.echo_feedback >= 1)
                fail(file, l.number, "echo feedback must lie in 0..1");
            if (l.words.size() == 6) {
                def.echo_lowpass = number(file, l, 5);
                positive(file, l, def.echo_lowpass, "a cutoff");
            }
        } else if (k == "crossfade") {
            expect_count(file, l, 2);
            def.crossfade = number(file, l, 1);
        } else if (!cur) {
            // The throwaway layer only tells a misplaced layer setting from an unknown one, for a
            // better message.
            if (Layer probe; apply_layer_key(probe, l, file))
                fail(file, l.number, "'" + k + "' belongs to a layer; start one with 'layer'");
            fail(file, l.number, "unknown setting '" + k + "'");
        } else {
            fail(file, l.number, "unknown setting '" + k + "'");
        }
    }
    if (def.layers.empty()) fail(file, 1, "the sound has no layer");
    return def;
}

// ---- rendering ----

namespace {

void apply_echo(std::vector<float>& x, const SoundDef& def, int rate, bool circular) {
    long d = std::max(1L, long(std::lround(def.echo_delay * rate)));
    long n = long(x.size());
    std::vector<float> wet(x.size(), 0.0f);
    // A one-pole low-pass in the echo's path: each repeat is darker than the
    // last, as a real echo off distant trees or rock is.
    double c = def.echo_lowpass > 0 ? 1.0 - std::exp(-2 * kPi * def.echo_lowpass / rate) : 1.0;
    double lp = 0;
    // wet[i] = fb-weighted sum of earlier dry samples, one delay apart.
    int rounds = circular ? 3 : 1;
    // A loop is run three times over the same wet buffer, so echoes of its end cross the seam into
    // its start and build up towards what endless play would give.
    for (int r = 0; r < rounds; ++r) {
        for (long i = 0; i < n; ++i) {
            long j = i - d;
            if (j < 0 && !circular) {
                wet[i] = 0;
                continue;
            }
            // The second modulo brings a negative index into range even if the delay is longer
            // than the loop: with n = 4, -5 becomes -1, then 3.
            long k = ((j % n) + n) % n;
            // The feedback takes the wet signal after filtering, so each repeat passes the
            // low-pass once more. With c = 1 the filter does nothing.
            lp += c * (x[k] + def.echo_feedback * wet[k] - lp);
            wet[i] = float(lp);
        }
    }
    const float mix = float(def.echo_mix);
    // Mixed in only now, because the loops above must read the dry signal.
    for (long i = 0; i < n; ++i) x[i] += mix * wet[i];
}

// Turns a loop round so that it begins at the zero crossing nearest its
// start: the last sample still leads into the first, and starting the loop
// from silence does not click.
void start_at_zero_crossing(std::vector<float>& x, int rate) {
    // Looks up to 20 ms each way, 882 samples at 44100 Hz, and never past half the loop.
    const long n = long(x.size()), reach = std::min(n / 2, long(0.02 * rate));
    if (n < 2) return;
    long best = 0;
    double best_cost = 1e30;
    for (long o = -reach; o <= reach; ++o) {
        long i = ((o % n) + n) % n;
        float prev = x[(i + n - 1) % n], cur = x[i];
        bool crossing = (prev < 0 && cur >= 0) || (prev > 0 && cur <= 0);
        if (!crossing) continue;
        // The size of the sample counts most; 100 samples of distance weigh as much as a level of
        // 0.0001. If no crossing is found, best stays 0 and the loop is not turned.
        double cost = std::fabs(cur) + 1e-6 * double(std::labs(o));
        if (cost < best_cost) best_cost = cost, best = i;
    }
    std::rotate(x.begin(), x.begin() + best, x.end());
}

// A look-ahead peak limiter: the gain falls smoothly in the 2 ms before a
// peak that would pass `ceiling` and recovers over about 60 ms. A loop is limited
// as it plays, round and round, so its gain carries over the seam.
void limit_peaks(std::vector<float>& x, double ceiling, int rate, bool looped) {
    const long n = long(x.size());
    if (n == 0) return;
    const long ahead = std::max(1L, long(0.002 * rate));
    // After 60 ms the gap to the wanted gain has shrunk to exp(-4.6), about 1 %.
    const double release = 1.0 - std::exp(-1.0 / (0.06 * rate / 4.6));
    const int rounds = looped ? 2 : 1;  // the first round of a loop settles the gain
    // The extra samples let the last one look ahead too: into the loop's start, or into silence.
    const long total = n * rounds + ahead;
    auto sample = [&](long i) -> double {
        if (looped) return x[i % n];
        return i < n ? x[i] : 0.0;
    };
    // The gain each sample needs, then the least of it over the look-ahead.
    std::vector<double> need(total), least(total);
    for (long i = 0; i < total; ++i) {
        double a = std::fabs(sample(i));
        need[i] = a > ceiling ? ceiling / a : 1.0;
    }
    for (long i = total - 1; i >= 0; --i) {
        least[i] = need[i];
        for (long j = i + 1; j <= std::min(total - 1, i + ahead); ++j) least[i] = std::min(least[i], need[j]);
    }
    std::vector<float> y(n);
    double g = 1.0;
    for (long i = 0; i < n * rounds; ++i) {
        // Falls most of the way to what the coming peak needs within the
        // look-ahead; what is left is taken at the peak itself.
        if (least[i] < g) g -= (g - least[i]) * 3.0 / double(ahead);
        else g += (least[i] - g) * release;
        // Holds the ceiling whatever the smoothing left over: with a ceiling of 0.5, a sample of
        // 0.8 needs a gain of 0.625 and gets no more.
        g = std::min(g, need[i]);
        if (i >= n * (rounds - 1)) y[i % n] = float(sample(i) * g);
    }
    x = std::move(y);
}

}  // namespace

// The order of steps matters. Echo comes before the edges, so that echoes cut off at the end are
// faded as well, and the level comes last, so that it is measured on the otherwise finished sound.
std::vector<float> render_sound(const SoundDef& def, bool looped, int rate) {
    const long n = std::max(1L, long(std::lround(def.length * rate)));
    std::vector<float> out(n, 0.0f);
    long xf = 0;
    if (looped) {
        // A negative crossfade stands for none given and takes a quarter of the loop, at most 0.25
        // s.
        double c = def.crossfade >= 0 ? def.crossfade : std::min(0.25, def.length / 4);
        xf = std::clamp(long(c * rate), 0L, n / 2);
    }
    std::vector<float> bed(n + xf, 0.0f);  // continuous layers of a loop

    for (const Layer& l : def.layers) {
        Occurrence occ;
        occ.seed = l.seed;
        if (l.scatter > 0) {
            // A grain draws its start, pitch and strength in this order from one stream, so
            // raising the count adds grains without changing the earlier ones.
            Rng rng(mix_seed(l.seed, 99));
            long len = long((l.length > 0 ? l.length : 0.2) * rate);
            std::vector<float> tmp;
            for (int k = 0; k < l.scatter; ++k) {
                // Grains start between `at` and the end of the sound, or within `during` if that
                // is shorter.
                double span = std::max(0.0, def.length - l.at);
                if (l.during > 0) span = std::min(span, l.during);
                double start = l.at + rng.uniform() * span;
                Occurrence o = occ;
                o.seed = mix_seed(l.seed, uint32_t(k) + 1000);
                // A spread of 12 semitones gives ratios between 0.5 and 2.
                o.pitch_ratio = std::pow(2.0, l.scatter_semitones * rng.bipolar() / 12.0);
                o.amp = 0.55 + 0.45 * rng.uniform();
                o.gate = std::max(0.0, double(len) / double(rate) - l.release);
                tmp.assign(len, 0.0f);
                render_occurrence(l, o, rate, tmp.data(), len);
                long s0 = long(start * rate);
                for (long i = 0; i < len; ++i) {
                    // A grain running past the end goes on at the start of a loop; in a one-shot
                    // it is cut.
                    long j = s0 + i;
                    if (looped) out[j % n] += tmp[i];
                    else if (j < n) out[j] += tmp[i];
                }
            }
        } else if (looped) {
            // Steady layers of a loop fill it from end to end, with xf samples more for the
            // crossfade; `at` and `length` play no part here.
            render_occurrence(l, occ, rate, bed.data(), n + xf);
        } else {
            // Capped at n, so a layer starting past the end gets a length of 0, not a negative
            // one.
            long s0 = std::min(n, long(l.at * rate));
            long len = l.length > 0 ? std::min(n - s0, long(l.length * rate)) : n - s0;
            // The release fits inside the length, so the layer fades out by its end instead of
            // being cut.
            occ.gate = std::max(0.0, double(len) / double(rate) - l.release);
            render_occurrence(l, occ, rate, out.data() + s0, len);
        }
    }
    if (looped) {
        // Equal-power crossfade: the start takes over from the run-on past
        // the end, so the last sample leads straight into the first.
        for (long i = 0; i < n; ++i) {
            // Scattered grains are already wrapped round in `out`, so only the bed needs the
            // crossfade.
            float v = bed[i];
            if (i < xf) {
                double a = double(i) / double(xf);
                v = float(bed[i] * std::sin(a * kPi / 2) + bed[n + i] * std::cos(a * kPi / 2));
            }
            out[i] += v;
        }
    }
    if (def.echo_mix > 0) apply_echo(out, def, rate, looped);
    if (looped) {
        // A loop is turned instead of faded, since a fade would be heard as a dip on each round.
        start_at_zero_crossing(out, rate);
    } else {
        long fade = std::min(n, long(0.005 * rate));
        for (long i = 0; i < fade; ++i) out[n - 1 - i] *= float(i) / float(fade);
    }
    // Still 0 at the end means leave the sound as it is, as for silence; the loudness branch
    // scales in its own loop and then sets 1.
    float g = 0;
    if (!std::isnan(def.loudness)) {
        // Limiting lowers the loudness a little; a few rounds settle it.
        for (int round = 0; round < (def.limit > 0 ? 12 : 1); ++round) {
            // Without a limiter one gain reaches the target. With one, the rounds stop early once
            // within 0.02 LU.
            double now = loudest_lufs(out, rate, looped);
            if (now < -150 || std::fabs(now - def.loudness) < 0.02) break;
            g = float(std::pow(10.0, (def.loudness - now) / 20.0));
            for (float& v : out) v *= g;
            g = 1;
            if (def.limit > 0) limit_peaks(out, def.limit, rate, looped);
        }
    } else {
        float peak = 0;
        for (float v : out) peak = std::max(peak, std::fabs(v));
        // A peak of 0.6 with level 0.3 gives a gain of 0.5; a silent sound has no peak to divide
        // by.
        if (peak > 0) g = float(def.level) / peak;
    }
    if (g > 0)
        for (float& v : out) v *= g;
    return out;
}

std::vector<int16_t> to_pcm16(const std::vector<float>& samples) {
    // Both signs scale by 32767, so -32768 does not occur. Clamping comes first because a larger
    // value would not fit 16 bits.
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = int16_t(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    return pcm;
}

SoundDef placeholder_sound() {
    SoundDef d;
    d.length = 0.25;
    d.level = 0.3;
    Layer l;
    l.name = "tone";
    l.freq = Slide{660, 660, 0};
    // Must be set by hand here, as no parser does it; without it the tone would take the
    // occurrence's base frequency.
    l.freq_set = true;
    l.attack = 0.005;
    l.release = 0.05;
    d.layers.push_back(l);
    return d;
}

}  // namespace audio
