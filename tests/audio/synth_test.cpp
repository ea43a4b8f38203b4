// The synthesiser and its sound definition format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio/synth.h"

using namespace audio;

namespace {

// Gives the largest jump between neighbouring samples, or 0 for fewer than two. The pair formed by
// the last and first sample is left out, so the loop test can measure that one separately.
float max_step(const std::vector<float>& s) {
    float m = 0;
    for (size_t i = 1; i < s.size(); ++i) m = std::max(m, std::fabs(s[i] - s[i - 1]));
    return m;
}

// Catches ParseError alone; another exception escapes and fails the calling test. A text that
// parses gives back no message, so the search for an expected wording then fails too.
std::string parse_error(const std::string& text) {
    try {
        parse_sound(text, "bang.snd");
    } catch (const ParseError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

// The text mixes noise, drift and scatter, where a random source that carried on from one render
// to the next would show up.
TEST(Synth, RendersAreIdenticalEachTime) {
    const char* text =
        "length 0.8\n"
        "layer hiss\n wave noise\n lowpass 3000 -> 400 drift 3 1\n env 0.01 0.3 0.2 0.1\n"
        "layer drops\n wave sine\n freq 900 -> 300 over 0.05\n scatter 6 4\n length 0.1\n"
        "layer wobble\n wave saw\n freq 110\n drift 5 2\n vibrato 6 0.5\n drive 2\n"
        "echo 0.1 0.4 0.3\n";
    SoundDef d = parse_sound(text, "t.snd");
    for (bool looped : {false, true}) {
        auto a = render_sound(d, looped);
        // The definition is parsed afresh here while d serves both rounds, so neither parsing nor
        // an earlier render may leave a trace in the samples.
        auto b = render_sound(parse_sound(text, "t.snd"), looped);
        ASSERT_EQ(a, b) << "looped " << looped;
    }
}

TEST(Synth, LengthAndPeakLevelAreAsDefined) {
    SoundDef d = parse_sound("length 0.3\nlevel 0.5\nlayer\nwave square\nfreq 200\n", "t.snd");
    for (bool looped : {false, true}) {
        auto s = render_sound(d, looped);
        // Adding 0.5 before the cast rounds to the nearest sample: 0.3 s at 22050 Hz is 6615
        // samples, even if the product comes out a hair below.
        EXPECT_EQ(s.size(), size_t(0.3 * 22050 + 0.5));
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        EXPECT_NEAR(peak, 0.5f, 1e-4f);
    }
}

TEST(Synth, OneShotFadesToSilenceAtItsEnd) {
    // A sustained tone cut by the sound's end must not end on a click.
    auto s = render_sound(parse_sound("length 0.2\nlayer\nwave saw\nfreq 330\nenv 0 0 1 0\n", "t"), false);
    EXPECT_NEAR(s.back(), 0.0f, 1e-3f);
}

TEST(Synth, ScatteredEventsKeepToTheirWindow) {
    // Ten 50 ms blips starting between 0.2 s and 0.3 s: nothing before, nothing after 0.35 s.
    auto s = render_sound(parse_sound("length 1\nlayer\nfreq 800\nat 0.2\nduring 0.1\nlength 0.05\n"
                                      "scatter 10 3\nenv 0.001 0.04 0 0.005\n", "t"), false);
    // Sums absolute sample values from one time up to but not including another. Times are cut
    // down to sample indices, so 0.2 s starts at sample 4410.
    auto energy = [&](double from, double to) {
        double e = 0;
        for (size_t i = size_t(from * 22050); i < size_t(to * 22050); ++i) e += std::fabs(s[i]);
        return e;
    };
    EXPECT_EQ(energy(0, 0.2), 0);
    EXPECT_GT(energy(0.2, 0.35), 10);
    // Starts 1 ms after the last possible end at 0.35 s, which leaves about 22 samples for
    // rounding of the event times.
    EXPECT_EQ(energy(0.351, 1), 0);
}

TEST(Synth, SilentDefinitionStaysSilent) {
    // With amp 0 the peak is zero, so there is nothing to scale up to the level. Dividing by that
    // peak would give NaN, which fails the equality below.
    auto s = render_sound(parse_sound("layer\namp 0\n", "t"), false);
    for (float v : s) ASSERT_EQ(v, 0.0f);
}

// Each loop, played end to start, must step no further than it does inside.
TEST(Synth, LoopsJoinTheirStartWithoutAJump) {
    struct Case {
        const char* what;
        const char* text;
    } cases[] = {
        {"tone of no whole number of periods", "length 1\nlayer\nfreq 110.37\n"},
        {"filtered noise bed", "length 1.3\nlayer\nwave noise\nlowpass 300\n"},
        {"bursts that retrigger", "length 1\nlayer\nwave noise\nlowpass 900\nrepeat 0.09\nenv 0.002 0.05 0 0.01\n"},
        {"events scattered across the end", "length 1\nlayer\nfreq 500\nlength 0.3\nscatter 12\nenv 0.05 0.2 0.3 0.05\n"},
        {"echo wrapping round", "length 1\necho 0.23 0.5 0.6\nlayer\nfreq 300\nlength 0.2\nscatter 3\nenv 0.02 0.1 0 0.05\n"},
        {"slow drifting filter", "length 2\nlayer\nwave saw\nfreq 80\nlowpass 400 drift 1 2\n"},
    };
    for (const Case& c : cases) {
        auto s = render_sound(parse_sound(c.text, "t.snd"), true);
        // This is the step playback makes when it wraps from the last sample to the first.
        float seam = std::fabs(s.front() - s.back());
        // The limit comes from the sound itself, plus 1% for rounding. A 110.37 Hz tone over 1 s
        // stops 0.37 of a period in, so a plain cut would exceed it.
        EXPECT_LE(seam, max_step(s) * 1.01f) << c.what;
    }
}

TEST(Synth, ParseErrorsNameFileAndLine) {
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {"length 1\nlayer\nwave sawtooth\n", "bang.snd:3: unknown wave 'sawtooth'"},
        {"layer\nfreq 100 -> x\n", "bang.snd:2: 'x' is not a number"},
        {"layer\nfreq 100 -> 0\n", "bang.snd:2: a frequency must be positive"},
        {"# a comment\n\nwave sine\n", "bang.snd:3: 'wave' belongs to a layer"},
        {"length 1\nlayer\nenv 0.1 0.2 0.3\n", "bang.snd:3: 'env' takes 4 values"},
        {"layer\nenv 0 0 1.5 0\n", "bang.snd:2: env takes"},
        {"layer\nlowpass 500 q\n", "bang.snd:2: 'lowpass' needs more numbers"},
        {"layer\nlowpass 500 slope 2\n", "bang.snd:2: unexpected 'slope'"},
        {"layer\nbrightness 3\n", "bang.snd:2: unknown setting 'brightness'"},
        {"length 0\nlayer\n", "bang.snd:1: length must be"},
        {"length 1\n", "bang.snd:1: the sound has no layer"},
        {"layer\nscatter 2.5\n", "bang.snd:2: scatter needs a whole count"},
        {"layer\necho 0.1 1 0.5\n", "bang.snd:2: echo feedback must lie in 0..1"},
    };
    for (const Case& c : cases) {
        std::string msg = parse_error(c.text);
        EXPECT_NE(msg.find(c.expect), std::string::npos) << "got: " << msg << "\nwanted: " << c.expect;
    }
}

TEST(Synth, SlidesMoveBetweenTheirEnds) {
    // Between positive ends the slide moves by ratio: halfway, 100 * (400 / 100)^0.5 = 200. The
    // second argument of at() is the sound's length, which counts when the slide has no duration
    // of its own.
    Slide exp{100, 400, 0.2};
    EXPECT_DOUBLE_EQ(exp.at(0, 1), 100);
    EXPECT_NEAR(exp.at(0.1, 1), 200, 1e-9);  // halfway in time is the octave between
    EXPECT_DOUBLE_EQ(exp.at(5, 1), 400);     // and it stays at its end
    Slide whole{100, 400, 0};
    EXPECT_NEAR(whole.at(0.5, 1), 200, 1e-9);  // without "over" it takes the whole sound
    // A slide from 0 has no ratio to follow, so it moves linearly instead.
    Slide lin{0, 1, 1};
    EXPECT_DOUBLE_EQ(lin.at(0.25, 1), 0.25);
}

TEST(Synth, PcmConversionClampsOverload) {
    auto pcm = to_pcm16({0.0f, 1.0f, -1.0f, 2.0f, -3.0f, 0.5f});
    // Full scale is 32767 on both sides, so -3.0 stops at -32767 and not at -32768. Values are
    // rounded: 0.5 * 32767 = 16383.5 becomes 16384.
    EXPECT_EQ(pcm, (std::vector<int16_t>{0, 32767, -32767, 32767, -32767, 16384}));
}
