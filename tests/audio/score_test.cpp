// The music score format, its rendering and the MP3 encoding.
#include <gtest/gtest.h>

#include <lame/lame.h>

#include <algorithm>
#include <cmath>

#include "audio/mp3.h"
#include "audio/score.h"

using namespace audio;

namespace {

// Returns the message of the ParseError, or an empty string when the text parses, so a case that
// wrongly succeeds fails its search for the expected words. Other exception types pass through and
// fail the test.
std::string score_error(const std::string& text) {
    try {
        parse_score(text, "score.txt");
    } catch (const ParseError& e) {
        return e.what();
    }
    return "";
}

// Each pattern has 8 steps, as the bar lines take none. Two passes make 16 steps; at 4 steps to a
// beat and 120 beats a minute that is 4 beats, or 2 seconds.
const char* kTwoBars =
    "tempo 120\n"
    "steps 4\n"
    "instrument bass\n  wave saw\n  env 0.01 0.1 0.5 0.05\n"
    "instrument kick\n  freq 150 -> 50 over 0.1\n  length 0.3\n  env 0 0.3 0 0.01\n"
    "pattern p\n"
    "  bass e2 - - . | a2 . c3! - \n"
    "  kick x . . . | X . . x?\n"
    "song\n  2 p\n";

// Walks the MPEG-1 Layer III frames; returns their number, or -1 on a bad header.
long count_mp3_frames(const std::vector<uint8_t>& b) {
    // A zero in either table marks a header value the walk cannot size: free-format or invalid
    // bitrate, reserved sample rate.
    static const int kbps[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int hz[] = {44100, 48000, 32000, 0};
    long frames = 0;
    size_t pos = 0;
    while (pos + 4 <= b.size()) {
        // The 0xFE mask drops the lowest bit, which only tells whether a CRC follows, so frames
        // with and without one pass.
        if (b[pos] != 0xFF || (b[pos + 1] & 0xFE) != 0xFA) return -1;  // sync, MPEG-1, Layer III
        int br = kbps[b[pos + 2] >> 4], sr = hz[(b[pos + 2] >> 2) & 3];
        if (!br || !sr) return -1;
        // The frame length in bytes, rounded down, plus the padding bit. At 160 kbps and 44100 Hz:
        // 144 * 160000 / 44100 gives 522, or 523 when padded.
        pos += size_t(144 * br * 1000 / sr + ((b[pos + 2] >> 1) & 1));
        ++frames;
    }
    // The last frame must end exactly on the last byte: a cut frame overshoots the size and stray
    // trailing bytes fall short of it, and both give -1.
    return pos == b.size() ? frames : -1;
}

}  // namespace

TEST(Score, NoteNames) {
    struct Case {
        const char* name;
        // 0 is expected for text that is no note, such as a letter without an octave ("cb") or a
        // two-digit octave ("c10").
        double hz;
    } cases[] = {
        {"a4", 440}, {"a3", 220}, {"A5", 880}, {"c4", 261.6256}, {"c#4", 277.1826},
        {"db4", 277.1826}, {"bb2", 116.5409}, {"b2", 123.4708}, {"e1", 41.2034},
        {"h3", 0}, {"c", 0}, {"c10", 0}, {"x", 0}, {"cb", 0}, {"e#", 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(note_freq(c.name), c.hz, 1e-3) << c.name;
}

TEST(Score, PatternsBecomeTimedNotes) {
    Score sc = parse_score(kTwoBars, "score.txt");
    EXPECT_EQ(sc.total_steps, 16);
    EXPECT_DOUBLE_EQ(sc.seconds(), 2.0);
    ASSERT_EQ(sc.events.size(), 12u);  // 3 bass notes and 3 hits, twice
    const NoteEvent& first = sc.events[0];
    EXPECT_EQ(first.step, 0);
    EXPECT_EQ(first.steps, 3);  // e2 held by two "-"
    EXPECT_NEAR(first.freq, 82.4069, 1e-3);
    // Within a pass the events run track by track, not by time: the bass takes indices 0 to 2, so
    // c3 at step 6 comes before the kick at step 0.
    const NoteEvent& c3 = sc.events[2];
    EXPECT_EQ(c3.step, 6);
    EXPECT_EQ(c3.steps, 2);
    EXPECT_DOUBLE_EQ(c3.velocity, 1.0);
    EXPECT_DOUBLE_EQ(sc.events[5].velocity, 0.45);  // x?
    EXPECT_EQ(sc.events[6].step, 8);               // the second pass
}

TEST(Score, SharpsAreNotComments) {
    // A "#" inside a note name is a sharp. Were it read as a comment, the track would be cut off
    // at "f" and lose its 4 steps.
    Score sc = parse_score("# the bass\ninstrument b  # plain\npattern p\n  b f#2 - c#3 . # a comment\nsong\n  p\n", "t");
    ASSERT_EQ(sc.events.size(), 2u);
    EXPECT_NEAR(sc.events[0].freq, 92.4986, 1e-3);
    EXPECT_EQ(sc.events[0].steps, 2);
    EXPECT_EQ(sc.total_steps, 4);
}

TEST(Score, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {"instrument a\nwave sine\npattern p\n a c4 .\n b c4 .\n", "score.txt:5: no instrument 'b'"},
        {"instrument a\npattern p\n a c4 .\n a c4 . .\n", "score.txt:4: this track has 3 steps"},
        {"instrument a\npattern p\n a c4 z9\n", "score.txt:3: 'z9' is no note"},
        {"instrument a\npattern p\n a c4\nsong\n p q\n", "score.txt:5: no pattern 'q'"},
        {"instrument a\npattern p\n a c4\nsong\n 1.5 p\n", "score.txt:5: a repeat count"},
        {"tempo 5\n", "score.txt:1: tempo must be"},
        {"instrument a\n sparkle 3\n", "score.txt:2: unknown instrument setting 'sparkle'"},
        {"instrument a\npattern p\n a c4\n", "the song plays nothing"},
    };
    for (const Case& c : cases) {
        std::string msg = score_error(c.text);
        // Only a part of the message has to match, so the wording after it may change, but the
        // line number may not.
        EXPECT_NE(msg.find(c.expect), std::string::npos) << "got: " << msg << "\nwanted: " << c.expect;
    }
}

TEST(Score, RenderLoopsIntoItsOwnStart) {
    // A long ringing note on the last step spills over the end; it must be
    // heard at the start, where the loop takes it on.
    Score sc = parse_score(
        "tempo 120\ninstrument bell\n  env 0.001 0 1 1.0\n"
        "pattern p\n  bell . . . . . . . a4\nsong\n  p\n", "t");
    Stereo st = render_score(sc, 8000);
    ASSERT_EQ(st.left.size(), size_t(sc.seconds() * 8000));
    double early = 0;
    // The pattern opens with rests, so sound here can only be the wrapped tail. The first 100
    // samples (12.5 ms) are left out because the edge itself is held to silence.
    for (int i = 100; i < 800; ++i) early += std::fabs(st.left[i]);
    EXPECT_GT(early / 700, 0.05);
    EXPECT_EQ(st.left.front(), 0.0f);  // both edges meet at silence
    EXPECT_EQ(st.right.back(), 0.0f);
    // A second render must match sample for sample, so nothing may carry over from one call to the
    // next.
    EXPECT_EQ(render_score(sc, 8000).left, st.left);
}

TEST(Score, PanningPlacesAnInstrument) {
    Score sc = parse_score("instrument l\n pan -1\n wave sine\npattern p\n l a4 - - -\nsong\n p\n", "t");
    Stereo st = render_score(sc, 8000);
    double l = 0, r = 0;
    for (size_t i = 0; i < st.left.size(); ++i) l += std::fabs(st.left[i]), r += std::fabs(st.right[i]);
    EXPECT_GT(l, 0);
    // Measured against the left side, so the test does not depend on the instrument's loudness: a
    // millionth is 120 dB down.
    EXPECT_LT(r, l * 1e-6);
}

TEST(Mp3, EncodesWholeFramesOfTheRightDuration) {
    const int rate = 44100;
    std::vector<float> left(rate * 2), right(rate * 2);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = float(0.5 * std::sin(i * 2 * 3.14159265 * 440 / rate));
        right[i] = float(0.5 * std::sin(i * 2 * 3.14159265 * 660 / rate));
    }
    auto mp3 = encode_mp3(left, right, rate, 160);
    ASSERT_GT(mp3.size(), 4u);
    EXPECT_EQ(mp3[0], 0xFF);
    EXPECT_EQ(mp3[1] & 0xE0, 0xE0);
    long frames = count_mp3_frames(mp3);
    // Also keeps the -1 of a bad stream out of the duration below. Two seconds are 88200 samples,
    // so at least 77 frames must follow the tag; the upper bound allows 80.
    ASSERT_GT(frames, 1) << "not a clean run of MPEG-1 Layer III frames";
    double seconds = (frames - 1) * 1152.0 / rate;  // the first frame is the tag
    EXPECT_GE(seconds, 2.0);
    EXPECT_LE(seconds, 2.1);
    EXPECT_EQ(encode_mp3(left, right, rate, 160), mp3);
}

TEST(Mp3, DecodesBackToTheSameSound) {
    const int rate = 44100;
    // The right channel stays silent so that swapped channels or leakage between them show up.
    std::vector<float> left(rate), right(rate, 0.0f);
    for (size_t i = 0; i < left.size(); ++i) left[i] = float(0.5 * std::sin(i * 2 * 3.14159265 * 440 / rate));
    auto mp3 = encode_mp3(left, right, rate, 160);

    hip_t hip = hip_decode_init();
    ASSERT_NE(hip, nullptr);
    std::vector<short> l(1152 * 4), r(1152 * 4);
    long samples = 0;
    double sum_l = 0, sum_r = 0;
    // The 1024-byte chunks ignore frame borders. A frame here is about 522 bytes, so one chunk may
    // complete two, while hip_decode1 hands out at most one per call.
    for (size_t pos = 0; pos < mp3.size(); pos += 1024) {
        size_t chunk = std::min<size_t>(1024, mp3.size() - pos);
        int got = hip_decode1(hip, mp3.data() + pos, chunk, l.data(), r.data());
        while (got > 0) {  // then drain what is decodable without more input
            for (int i = 0; i < got; ++i) sum_l += double(l[i]) * l[i], sum_r += double(r[i]) * r[i];
            samples += got;
            got = hip_decode1(hip, mp3.data(), 0, l.data(), r.data());
        }
        // The inner loop ends on 0, which asks for more input, and on -1, a decoding error; this
        // tells them apart.
        ASSERT_GE(got, 0) << "decoding failed at byte " << pos;
    }
    hip_decode_exit(hip);
    EXPECT_GE(samples, rate);
    // The encoder pads the sound out to whole frames, so up to three extra frames of 1152 samples
    // are accepted.
    EXPECT_LE(samples, rate + 3 * 1152);
    double rms_l = std::sqrt(sum_l / samples) / 32768;
    EXPECT_NEAR(rms_l, 0.5 / std::sqrt(2.0) * rate / samples, 0.03);  // the tone, over the padded length
    EXPECT_LT(std::sqrt(sum_r / samples) / 32768, 0.01);              // and silence stays silence
}

TEST(Mp3, RejectsChannelsOfDifferentLength) {
    EXPECT_THROW(encode_mp3({0.0f, 0.0f}, {0.0f}), std::runtime_error);
}
