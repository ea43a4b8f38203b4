/*
 * Turns a text score into a stereo loop in two stages. parse_score reads instruments, patterns and
 * song lines, then unrolls the song into a flat list of note events timed in steps. render_score
 * plays each instrument's events through render_occurrence into a bus of its own, adds echo and
 * pan, folds the ringing tail onto the start and sets the level. Events refer to instruments by
 * index, so the order of that vector must not change between the stages.
 */
#include "audio/score.h"

#include "audio/measure.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

namespace audio {
namespace {

constexpr double kPi = 3.14159265358979323846;

// One line of a pattern: an index into the score's instruments and one token per step, with the
// bar signs already taken out.
struct Track {
    int instrument = 0;
    std::vector<std::string> tokens;
    int line = 0;
};

// Tracks that sound together; `steps` is the token count they must share.
struct Pattern {
    std::vector<Track> tracks;
    long steps = 0;
    int line = 0;
};

// Gives a note's layer its own noise, yet the same in each build, because the seed rests on
// positions alone. Inserting an event therefore changes the noise of those after it. The
// multiplications are meant to wrap.
uint32_t event_seed(size_t instrument, size_t event, size_t layer) {
    uint32_t h = uint32_t(instrument * 2654435761u) ^ uint32_t(event * 40503u) ^ uint32_t(layer * 97u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h ? h : 7;
}

}  // namespace

// Returns 0 for anything that is no note, which parse_score uses as its test. For "c#3" the
// semitone is 0 + 1, the MIDI number (3 + 1) * 12 + 1 = 49, and the result about 138.6 Hz; "a4" is
// 69 and gives 440.
double note_freq(const std::string& w) {
    static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (w.size() < 2) return 0;
    char c = char(std::tolower(static_cast<unsigned char>(w[0])));
    if (c < 'a' || c > 'g') return 0;
    int semi = base[c - 'a'];
    size_t i = 1;
    // A 'b' after the letter is a flat only if something follows it: "bb2" is 11 - 1 = 10, MIDI
    // 46. One octave digit must then end the name, so "a10" is refused.
    if (w[i] == '#') { ++semi; ++i; }
    else if (w[i] == 'b' && i + 1 < w.size()) { --semi; ++i; }
    if (i + 1 != w.size() || !std::isdigit(static_cast<unsigned char>(w[i]))) return 0;
    int octave = w[i] - '0';
    int midi = (octave + 1) * 12 + semi;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

Score parse_score(const std::string& text, const std::string& file) {
    Score sc;
    std::map<std::string, int> instruments;
    std::map<std::string, Pattern> patterns;
    // Song lines are only stored in the first pass and resolved in the second, so a song may name
    // patterns defined further down. A track, by contrast, needs its instrument defined above it.
    std::vector<Line> song;
    // tempo, loudness and steps are recognised only while this is None, before the first
    // instrument, pattern or song line.
    enum { None, Instr, Pat, Song } section = None;
    // Points into a vector that may move its elements when it grows, so it is set again after each
    // new instrument. `pat` points into a map, whose elements stay put.
    Instrument* ins = nullptr;
    Pattern* pat = nullptr;

    for (const Line& l : split_lines(text)) {
        const std::string& k = l.words[0];
        if (k == "instrument") {
            if (l.words.size() != 2) fail(file, l.number, "instrument takes a name");
            if (instruments.count(l.words[1])) fail(file, l.number, "instrument '" + l.words[1] + "' again");
            instruments[l.words[1]] = int(sc.instruments.size());
            sc.instruments.emplace_back();
            ins = &sc.instruments.back();
            ins->name = l.words[1];
            section = Instr;
        } else if (k == "pattern") {
            if (l.words.size() != 2) fail(file, l.number, "pattern takes a name");
            if (patterns.count(l.words[1])) fail(file, l.number, "pattern '" + l.words[1] + "' again");
            pat = &patterns[l.words[1]];
            pat->line = l.number;
            section = Pat;
        } else if (k == "song") {
            if (l.words.size() != 1) fail(file, l.number, "song takes nothing on its line");
            section = Song;
        } else if (section == None && k == "tempo") {
            if (l.words.size() != 2) fail(file, l.number, "tempo takes one value");
            sc.tempo = number(file, l, 1);
            if (sc.tempo < 20 || sc.tempo > 400) fail(file, l.number, "tempo must be 20..400");
        } else if (section == None && k == "loudness") {
            if (l.words.size() != 2) fail(file, l.number, "loudness takes one value");
            sc.loudness = number(file, l, 1);
            if (sc.loudness < -40 || sc.loudness > -6) fail(file, l.number, "loudness must be -40..-6 LUFS");
        } else if (section == None && k == "steps") {
            if (l.words.size() != 2) fail(file, l.number, "steps takes one value");
            double s = number(file, l, 1);
            if (s < 1 || s > 16 || s != std::floor(s)) fail(file, l.number, "steps must be a whole 1..16");
            sc.steps_per_beat = int(s);
        } else if (section == Instr) {
            if (k == "gain") {
                ins->gain = number(file, l, 1);
            } else if (k == "pan") {
                ins->pan = std::clamp(number(file, l, 1), -1.0, 1.0);
            } else if (k == "echo") {
                if (l.words.size() != 4) fail(file, l.number, "echo takes delay feedback mix");
                ins->echo_delay = number(file, l, 1);
                ins->echo_feedback = number(file, l, 2);
                ins->echo_mix = number(file, l, 3);
                // With feedback of 1 or more the repeats would not die away.
                if (ins->echo_delay <= 0 || ins->echo_feedback < 0 || ins->echo_feedback >= 1)
                    fail(file, l.number, "echo needs a positive delay and feedback below 1");
            } else if (k == "layer") {
                ins->layers.emplace_back();
                ins->layers.back().line = l.number;
            } else {
                // Settings given before a 'layer' line go to a first layer made on demand, so a
                // simple instrument needs no such line.
                if (ins->layers.empty()) {
                    ins->layers.emplace_back();
                    ins->layers.back().line = l.number;
                }
                if (!apply_layer_key(ins->layers.back(), l, file))
                    fail(file, l.number, "unknown instrument setting '" + k + "'");
            }
        } else if (section == Pat) {
            auto it = instruments.find(k);
            if (it == instruments.end()) fail(file, l.number, "no instrument '" + k + "'");
            Track t;
            t.instrument = it->second;
            t.line = l.number;
            // Bar signs take no step.
            for (size_t i = 1; i < l.words.size(); ++i)
                if (l.words[i] != "|") t.tokens.push_back(l.words[i]);
            for (const std::string& w : t.tokens) {
                std::string b = w;
                // The mark is stripped from a copy for checking; the stored token keeps it,
                // because the second pass reads the velocity from it. The size test keeps a lone
                // mark from becoming an empty word.
                if (b.size() > 1 && (b.back() == '!' || b.back() == '?')) b.pop_back();
                if (b != "." && b != "-" && b != "x" && b != "X" && note_freq(b) == 0)
                    fail(file, l.number, "'" + w + "' is no note, hit (x), rest (.) or hold (-)");
            }
            if (!pat->tracks.empty() && long(t.tokens.size()) != pat->steps)
                fail(file, l.number, "this track has " + std::to_string(t.tokens.size()) +
                                         " steps, the pattern's first has " + std::to_string(pat->steps));
            pat->steps = long(t.tokens.size());
            if (pat->steps == 0) fail(file, l.number, "empty track");
            pat->tracks.push_back(std::move(t));
        } else if (section == Song) {
            song.push_back(l);
        } else {
            fail(file, l.number, "unknown setting '" + k + "'");
        }
    }
    for (auto& in : sc.instruments)
        if (in.layers.empty()) in.layers.emplace_back();  // a plain sine

    for (const Line& l : song) {
        size_t i = 0;
        long times = 1;
        // A leading digit marks a repeat count, so "2 p q" plays p and q together, twice. A
        // pattern whose name starts with a digit cannot stand first on a line.
        if (std::isdigit(static_cast<unsigned char>(l.words[0][0]))) {
            double t = number(file, l, 0);
            if (t < 1 || t != std::floor(t)) fail(file, l.number, "a repeat count must be a whole number");
            times = long(t);
            i = 1;
        }
        if (i >= l.words.size()) fail(file, l.number, "no pattern to play");
        // Patterns on one line start together and the longest sets how far the song moves on. With
        // 16 and 12 steps the line takes 16, and the shorter one starts no notes in the last 4.
        long len = 0;
        std::vector<const Pattern*> ps;
        for (; i < l.words.size(); ++i) {
            auto it = patterns.find(l.words[i]);
            if (it == patterns.end()) fail(file, l.number, "no pattern '" + l.words[i] + "'");
            ps.push_back(&it->second);
            len = std::max(len, it->second.steps);
        }
        for (long r = 0; r < times; ++r) {
            for (const Pattern* p : ps) {
                for (const Track& t : p->tracks) {
                    long open = -1;  // index of the note a hold extends
                    for (size_t s = 0; s < t.tokens.size(); ++s) {
                        std::string w = t.tokens[s];
                        double vel = 0.8;
                        if (w.size() > 1 && w.back() == '!') { vel = 1.0; w.pop_back(); }
                        else if (w.size() > 1 && w.back() == '?') { vel = 0.45; w.pop_back(); }
                        if (w == "-") {
                            // Each hold adds a step to the note still open, so "a3 - -" lasts 3
                            // steps. After a rest, or at the start of a track, nothing is open and
                            // a hold acts as a rest; notes are thus not held across patterns.
                            // `open` is an index because push_back may move the events.
                            if (open >= 0) ++sc.events[size_t(open)].steps;
                            continue;
                        }
                        open = -1;
                        if (w == ".") continue;
                        NoteEvent e;
                        e.instrument = t.instrument;
                        e.step = sc.total_steps + long(s);
                        e.velocity = w == "X" ? 1.0 : vel;
                        // A hit has no pitch; the 440 matters only to layers without a freq of
                        // their own.
                        e.freq = (w == "x" || w == "X") ? 440.0 : note_freq(w);
                        sc.events.push_back(e);
                        open = long(sc.events.size()) - 1;
                    }
                }
            }
            sc.total_steps += len;
        }
    }
    if (sc.total_steps == 0) fail(file, 1, "the song plays nothing");
    // render_score holds the whole song in memory at once, so this also bounds its buffers.
    if (sc.seconds() > 600) fail(file, 1, "the song is longer than ten minutes");
    return sc;
}

Stereo render_score(const Score& sc, int rate, bool normalise) {
    const double step = sc.step_seconds();
    const long n = long(std::lround(sc.seconds() * rate));
    // Notes and echoes get 4 seconds to ring on past the end before they are folded back; anything
    // longer is cut.
    const long tail = long(4.0 * rate);
    Stereo out;
    out.left.assign(n + tail, 0.0f);
    out.right.assign(n + tail, 0.0f);
    std::vector<float> bus, tmp;
    for (size_t ii = 0; ii < sc.instruments.size(); ++ii) {
        const Instrument& in = sc.instruments[ii];
        bus.assign(n + tail, 0.0f);
        bool any = false;
        for (size_t ei = 0; ei < sc.events.size(); ++ei) {
            const NoteEvent& e = sc.events[ei];
            if (e.instrument != int(ii)) continue;
            any = true;
            // Computed from the absolute step, not by adding step lengths, so rounding errors do
            // not build up over the song.
            long s0 = long(std::lround(double(e.step) * step * rate));
            for (size_t li = 0; li < in.layers.size(); ++li) {
                const Layer& l = in.layers[li];
                Occurrence o;
                o.base_freq = e.freq;
                o.amp = e.velocity;
                o.seed = event_seed(ii, ei, li);
                double dur;
                // A layer with a length of its own ignores how long the note is held. Otherwise
                // the gate follows the held steps: at tempo 120 with 4 steps a beat, 2 steps make
                // 0.25 s, and a release of 0.2 s brings the layer to 0.45 s.
                if (l.length > 0) {
                    dur = l.length;
                    o.gate = std::max(0.0, l.length - l.release);
                } else {
                    o.gate = e.steps * step;
                    dur = o.gate + l.release;
                }
                long len = std::min(long(dur * rate), n + tail - s0);
                if (len <= 0) continue;
                tmp.assign(len, 0.0f);
                render_occurrence(l, o, rate, tmp.data(), len);
                for (long i = 0; i < len; ++i) bus[s0 + i] += tmp[i];
            }
        }
        if (!any) continue;
        if (in.echo_mix > 0) {
            // Each wet sample takes the dry one d earlier plus feedback times the wet one d
            // earlier, so repeats come at d, 2d, 3d with gains mix, mix * fb, mix * fb * fb.
            // Starting at d keeps the index from going negative.
            long d = std::max(1L, long(in.echo_delay * rate));
            std::vector<float> wet(bus.size(), 0.0f);
            for (long i = d; i < long(bus.size()); ++i)
                wet[i] = bus[i - d] + float(in.echo_feedback) * wet[i - d];
            for (size_t i = 0; i < bus.size(); ++i) bus[i] += float(in.echo_mix) * wet[i];
        }
        // Pan -1..1 becomes an angle of 0..90 degrees, so the summed power of both sides stays the
        // same. The root of 2 makes both gains 1 at the centre; hard left gives about 1.41 and 0.
        double a = (in.pan + 1) * kPi / 4;
        float gl = float(std::cos(a) * in.gain * std::sqrt(2.0));
        float gr = float(std::sin(a) * in.gain * std::sqrt(2.0));
        for (size_t i = 0; i < bus.size(); ++i) {
            out.left[i] += bus[i] * gl;
            out.right[i] += bus[i] * gr;
        }
    }
    // Fold the ringing past the end back onto the start: the loop seam.
    for (long i = 0; i < tail; ++i) {
        // The modulo matters when the song is shorter than the tail: with a 1 s song, sound 2.5 s
        // past the end lands at 0.5 s.
        out.left[i % n] += out.left[n + i];
        out.right[i % n] += out.right[n + i];
    }
    out.left.resize(n);
    out.right.resize(n);
    // Master level: bring the mix to its integrated loudness, then round off
    // any peaks above 0.7 with a soft knee that never passes 0.9.
    double now = normalise ? integrated_lufs(out.left, out.right, rate) : -200.0;
    // A mix measured at -26 with -20 wanted is scaled by 10^(6/20), about 2. A silent mix keeps a
    // gain of 1.
    float g = now > -150 ? float(std::pow(10.0, (sc.loudness - now) / 20.0)) : 1.0f;
    // The curve leaves 0.7 with slope 1, so there is no corner: 0.9 becomes 0.7 + 0.2 * tanh(1),
    // about 0.852. It runs after the gain, since the gain decides which peaks are too high.
    auto knee = [](float x) {
        float a = std::fabs(x);
        if (a <= 0.7f) return x;
        return std::copysign(0.7f + 0.2f * std::tanh((a - 0.7f) / 0.2f), x);
    };
    if (normalise) {
        for (long i = 0; i < n; ++i) {
            out.left[i] = knee(out.left[i] * g);
            out.right[i] = knee(out.right[i] * g);
        }
    }
    // Ramps of 3 ms, 132 samples at 44100 Hz, bring both ends to zero so that starting, stopping
    // and the seam do not click. The n / 2 limit keeps them from overlapping in a tiny piece.
    long edge = std::min(n / 2, long(0.003 * rate));
    for (long i = 0; i < n; ++i) {
        float e = 1.0f;
        if (i < edge) e = float(i) / float(edge);
        if (n - 1 - i < edge) e = float(n - 1 - i) / float(edge);
        out.left[i] *= e;
        out.right[i] *= e;
    }
    return out;
}

Score placeholder_score() {
    // Sixteen steps of 0.15 s played twice, 4.8 s in all.
    return parse_score(
        "tempo 100\n"
        "instrument tone\n  wave triangle\n  env 0.01 0.3 0.3 0.2\n"
        "pattern p\n  tone a3 - . . e4 - . . a3 - . . c4 - . .\n"
        "song\n  2 p\n",
        "placeholder");
}

}  // namespace audio
