// The measurements the data build and the mix tests rely on.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/measure.h"
#include "audio/synth.h"

using namespace audio;

namespace {

std::vector<float> sine(double hz, double amp, double seconds, int rate) {
    std::vector<float> x(long(seconds * rate));
    for (size_t i = 0; i < x.size(); ++i) x[i] = float(amp * std::sin(2 * M_PI * hz * i / rate));
    return x;
}

}  // namespace

TEST(Loudness, AFullScaleSineReadsAsTheStandardSays) {
    // BS.1770: a 997 Hz sine at full scale in one channel reads -3.01 LUFS,
    // in both channels 0.0, at any sample rate; 20 dB down reads 20 LU less.
    for (int rate : {22050, 44100, 48000}) {
        SCOPED_TRACE(rate);
        auto x = sine(997, 1.0, 1.0, rate);
        EXPECT_NEAR(loudest_lufs(x, rate, false), -3.01, 0.05);
        EXPECT_NEAR(loudest_lufs(sine(997, 0.1, 1.0, rate), rate, true), -23.01, 0.05);
        EXPECT_NEAR(integrated_lufs(x, x, rate), 0.0, 0.05);
    }
}

TEST(Loudness, LoudestWindowAndGates) {
    const int rate = 22050;
    // A 50 ms burst in a second of silence: the 100 ms window holds all of
    // it, so it reads 3 LU under the steady tone.
    std::vector<float> burst(rate, 0.0f);
    auto tone = sine(997, 1.0, 0.05, rate);
    std::copy(tone.begin(), tone.end(), burst.begin() + rate / 2);
    EXPECT_NEAR(loudest_lufs(burst, rate, false), -6.0, 0.1);
    // Integrated: silence and a far quieter stretch fall under the gates
    // (only the few blocks across the edge pull it a little down).
    auto piece = sine(997, 1.0, 4.0, rate);
    std::vector<float> quiet = sine(997, 0.01, 4.0, rate), silence(4 * rate, 0.0f);
    piece.insert(piece.end(), quiet.begin(), quiet.end());
    piece.insert(piece.end(), silence.begin(), silence.end());
    EXPECT_NEAR(integrated_lufs(piece, piece, rate), -0.1, 0.1);
    EXPECT_EQ(loudest_lufs(silence, rate, false), -200.0);
    EXPECT_EQ(integrated_lufs(silence, silence, rate), -200.0);
}

TEST(Spectrum, FindsPartialsNotNoise) {
    const int rate = 88200;
    auto x = sine(12000, 0.3, 0.5, rate);
    auto low = sine(2000, 0.5, 0.5, rate);
    uint32_t s = 12345;
    std::vector<float> noise(x.size());
    for (auto& v : noise) {
        s ^= s << 13, s ^= s >> 17, s ^= s << 5;
        v = float(s / 4294967296.0 - 0.5);
    }
    for (size_t i = 0; i < x.size(); ++i) x[i] += low[i] + 0.05f * noise[i];
    auto found = partials_above(x, rate, 10000);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].freq, 12000, 30);
    EXPECT_TRUE(partials_above(noise, rate, 10000).empty());
    EXPECT_NEAR(spectral_centre_hz(sine(440, 0.5, 0.5, 22050), 22050), 440, 15);
    EXPECT_NEAR(share_below(low, rate, 1000), 0.0, 1e-3);
}

TEST(SoundLevels, LoudnessLimitAndLoopStart) {
    // A drone that sits well off zero at the loop's natural start, brought to
    // a loudness its peaks could not reach without the limiter.
    SoundDef d = parse_sound(
        "length 1\nloudness -12\nlimit -6\n"
        "layer\nwave saw\nfreq 55\nlayer\nwave noise\nrepeat 0.25\nenv 0 0.05 0 0\namp 3\n",
        "t.snd");
    auto x = render_sound(d, true);
    EXPECT_NEAR(loudest_lufs(x, 22050, true), -12.0, 0.1);
    EXPECT_LE(dbfs(peak(x)), -6.0 + 1e-3);
    EXPECT_LE(std::fabs(x.front()), 0.01f);
    EXPECT_TRUE((x.back() <= 0) != (x.front() < 0) || x.front() == 0) << "not a crossing";
    // Without a loudness the peak level rules, and a one-shot is no loop.
    auto y = render_sound(parse_sound("length 0.3\nlevel 0.4\nlayer\nwave saw\nfreq 55\n", "t"), false);
    EXPECT_NEAR(peak(y), 0.4, 1e-6);
}

TEST(SoundLevels, ADarkEchoLosesItsTop) {
    auto bright = [](const char* echo) {
        std::string text = std::string("length 0.6\n") + echo +
                           "\nlayer\nwave noise\nlength 0.02\nenv 0 0.02 0 0\n";
        auto x = render_sound(parse_sound(text, "t"), false);
        std::vector<float> tail(x.begin() + long(0.1 * 22050), x.end());  // the echoes only
        return spectral_centre_hz(tail, 22050);
    };
    EXPECT_LT(bright("echo 0.1 0.5 0.5 lowpass 800") * 2, bright("echo 0.1 0.5 0.5"));
}
