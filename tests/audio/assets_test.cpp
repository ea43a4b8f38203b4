// The game's own sounds and music: every wave of the catalogue has a
// definition that renders to a usable sound, and the score is of a fitting length.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "audio/score.h"
#include "audio/synth.h"
#include "catalogue.h"

namespace fs = std::filesystem;
using namespace audio;

namespace {

const fs::path kAssets = VYSADEK_ASSETS_DIR;

std::string read_text(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The loudness category a definition names.
std::string cat_of(const fs::path& p) { return parse_sound(read_text(p), p.string()).category; }

}  // namespace

TEST(GameSounds, EveryWaveRendersAtAUsableLevel) {
    auto cat = catalogue::load((kAssets / "catalogue.txt").string());
    ASSERT_FALSE(cat.wavelists.empty());
    for (const auto& wl : cat.wavelists) {
        for (const auto& w : wl.waves) {
            fs::path p = kAssets / "sounds" / wl.name / (w.name + ".snd");
            SCOPED_TRACE(p.string());
            ASSERT_TRUE(fs::exists(p)) << "no definition";
            auto s = render_sound(parse_sound(read_text(p), p.string()), w.looped);
            double seconds = s.size() / 22050.0;
            if (w.looped) {
                // An ambience runs under a whole level: a longer loop keeps its
                // scattered birds and drips from recurring every few seconds.
                EXPECT_GE(seconds, 1.0);
                EXPECT_LE(seconds, cat_of(p) == "ambience" ? 10.0 : 4.0);
            } else {
                EXPECT_GE(seconds, 0.05);
                EXPECT_LE(seconds, 2.0);
            }
            double sum = 0, peak = 0;
            for (float v : s) sum += double(v) * v, peak = std::max(peak, double(std::fabs(v)));
            double rms_db = 10 * std::log10(sum / s.size() + 1e-12);
            EXPECT_LE(peak, 0.95);
            EXPECT_GE(peak, 0.2);
            EXPECT_GT(rms_db, -35.0) << "nearly silent";
            if (w.looped) {
                float step = 0;
                for (size_t i = 1; i < s.size(); ++i) step = std::max(step, std::fabs(s[i] - s[i - 1]));
                EXPECT_LE(std::fabs(s.back() - s.front()), step * 1.01f) << "seam";
            }
        }
    }
}

TEST(GameMusic, ScoreLastsOneToTwoMinutes) {
    fs::path p = kAssets / "music/score.txt";
    ASSERT_TRUE(fs::exists(p));
    Score sc = parse_score(read_text(p), p.string());
    EXPECT_GE(sc.seconds(), 60.0);
    EXPECT_LE(sc.seconds(), 120.0);
}
