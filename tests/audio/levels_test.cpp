// The mix of the game's own sounds and music, measured on what the data build
// writes, decoded as the game decodes it: every wave at its category's loudness (BS.1770 over its loudest
// 100 ms), under the peak ceiling, loops that start without a click, nothing
// a 22050 Hz file cannot hold, guns in step with their flashes, creatures a
// player can tell apart, and overlaps that fit the mixer's headroom.
#include <gtest/gtest.h>
#include <unistd.h>

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "audio/audio.h"
#include "audio/measure.h"
#include "audio/synth.h"
#include "audio/wavefile.h"
#include "catalogue.h"

namespace fs = std::filesystem;
using namespace audio;

namespace {

const fs::path kAssets = VYSADEK_ASSETS_DIR;
constexpr int kRate = 22050;

// The mixer sums the sounds at half level and limits the sum after making it
// up again (src/platform/sound_sdl.cpp): what it can take without clipping.
constexpr double kMixerHeadroomDb = 6.0;

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<uint8_t> read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct BuiltWave {
    std::string list, name, label;  // label: "dil0/kulomet"
    bool looped = false;
    std::string category;
    std::vector<float> samples;
};

struct Built {
    std::vector<BuiltWave> waves;
    std::map<std::string, double> levels;
    std::vector<float> music_left, music_right;
    const BuiltWave& wave(const std::string& label) const {
        for (const auto& w : waves)
            if (w.label == label) return w;
        throw std::runtime_error("no wave " + label);
    }
};

std::vector<float> to_float(const std::vector<int16_t>& pcm) {
    std::vector<float> f(pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i) f[i] = pcm[i] / 32767.0f;
    return f;
}

void decode_mp3(const std::vector<uint8_t>& mp3, std::vector<float>& left, std::vector<float>& right) {
    hip_t hip = hip_decode_init();
    std::vector<short> l(1152 * 4), r(1152 * 4);
    for (size_t pos = 0; pos < mp3.size(); pos += 1024) {
        size_t chunk = std::min<size_t>(1024, mp3.size() - pos);
        int got = hip_decode1(hip, const_cast<unsigned char*>(mp3.data() + pos), chunk, l.data(), r.data());
        while (got > 0) {
            for (int i = 0; i < got; ++i) left.push_back(l[i] / 32768.0f), right.push_back(r[i] / 32768.0f);
            got = hip_decode1(hip, const_cast<unsigned char*>(mp3.data()), 0, l.data(), r.data());
        }
    }
    hip_decode_exit(hip);
}

// The real assets, built by the data tool's own build into a scratch game
// directory and read back; the music only when asked for (it takes longest).
Built build_game(bool with_music) {
    Built b;
    fs::path out = fs::temp_directory_path() /
                   ("vysadek_levels_" +
                    std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                    std::to_string(::getpid()));
    fs::remove_all(out);
    auto cat = catalogue::load((kAssets / "catalogue.txt").string());
    const std::string music = cat.music;
    if (!with_music) cat.music.clear();  // the music takes longest: only when asked for
    Options o;
    o.assets_dir = kAssets.string();
    o.out_dir = out.string();
    o.strict = true;
    if (build_all(cat, o) != 0) throw std::runtime_error("the data build failed");
    b.levels = parse_levels(read_text(kAssets / "sounds/levels.txt"), "levels.txt");
    for (const auto& wl : cat.wavelists) {
        auto items = read_wave_list(read_bytes(out / wl.file));
        for (size_t i = 0; i < items.size(); ++i) {
            BuiltWave w;
            w.list = wl.name;
            w.name = items[i].name;
            w.label = wl.name + "/" + w.name;
            w.looped = items[i].looped;
            fs::path src = kAssets / "sounds" / wl.name / (w.name + ".snd");
            w.category = parse_sound(read_text(src), src.string()).category;
            w.samples = to_float(item_samples(items[i].data));  // as the game decodes it
            b.waves.push_back(std::move(w));
        }
    }
    if (with_music) decode_mp3(read_bytes(out / music), b.music_left, b.music_right);
    fs::remove_all(out);
    return b;
}

const Built& built() {
    static const Built b = build_game(false);
    return b;
}

// Adds `x` into `mix` from sample `at` on (a loop repeats to fill the rest).
void add(std::vector<float>& mix, const std::vector<float>& x, long at, bool repeat = false) {
    for (long i = at, k = 0; i < long(mix.size()); ++i, ++k) {
        if (!repeat && k >= long(x.size())) break;
        mix[i] += x[k % x.size()];
    }
}

// The period of a loop's rhythm: the lag (40..200 ms) at which its loudness
// envelope best matches itself.
double rhythm_seconds(const std::vector<float>& x) {
    const long hop = kRate / 1000;  // 1 ms frames
    std::vector<double> env;
    for (size_t s = 0; s + hop <= x.size(); s += hop) {
        double e = 0;
        for (long i = 0; i < hop; ++i) e += double(x[s + i]) * x[s + i];
        env.push_back(std::sqrt(e / hop));
    }
    double mean = 0;
    for (double e : env) mean += e;
    mean /= env.size();
    long best = 0;
    double best_r = -1e30;
    for (long lag = 40; lag <= 200; ++lag) {
        double r = 0;
        for (size_t i = 0; i < env.size(); ++i) r += (env[i] - mean) * (env[(i + lag) % env.size()] - mean);
        if (r > best_r) best_r = r, best = lag;
    }
    return best / 1000.0;
}

}  // namespace

TEST(GameMix, EveryWaveSitsAtItsCategorysLoudness) {
    const Built& b = built();
    for (const auto& w : b.waves) {
        ASSERT_FALSE(w.category.empty()) << w.label << ": names no loudness category";
        ASSERT_TRUE(b.levels.count(w.category)) << w.label << ": unknown category " << w.category;
        double target = b.levels.at(w.category);
        EXPECT_NEAR(loudest_lufs(w.samples, kRate, w.looped), target, 0.5)
            << w.label << " (" << w.category << ")";
    }
}

TEST(GameMix, NoWavePeaksOverTheCeiling) {
    for (const auto& w : built().waves)
        EXPECT_LE(dbfs(peak(w.samples)), -6.0 + 0.01) << w.label;
}

TEST(GameMix, LoopsStartAtAZeroCrossingAndJoinSeamlessly) {
    for (const auto& w : built().waves) {
        if (!w.looped) continue;
        const auto& s = w.samples;
        // Started from silence, the first sample is the step the speaker
        // takes: at -40 dBFS or less it does not click.
        EXPECT_LE(std::fabs(s.front()), 0.01f) << w.label << " starts at " << s.front();
        float step = 0;
        for (size_t i = 1; i < s.size(); ++i) step = std::max(step, std::fabs(s[i] - s[i - 1]));
        EXPECT_LE(std::fabs(s.front() - s.back()), step) << w.label << ": a step at the seam";
    }
}

TEST(GameMix, NoPartialAboveTenKilohertz) {
    // Rendered at four times the rate, a definition shows what the 22050 Hz
    // file would fold back below 11 kHz as false tones.
    const Built& b = built();
    for (const auto& w : b.waves) {
        fs::path src = kAssets / "sounds" / w.list / (w.name + ".snd");
        SoundDef def = parse_sound(read_text(src), src.string());
        def.loudness = b.levels.at(def.category);
        auto hi = render_sound(def, w.looped, 4 * kRate);
        for (const Partial& p : partials_above(hi, 4 * kRate, 10000, 15, -40))
            ADD_FAILURE() << w.label << ": a partial at " << std::lround(p.freq) << " Hz, "
                          << std::lround(p.level_db) << " dB under its strongest";
    }
}

TEST(GameMix, CategoriesKeepTheBalance) {
    const auto& lv = built().levels;
    const double guns = lv.at("weapon");
    for (const auto& [name, lufs] : lv) {
        if (name != "explosion") {
            EXPECT_LT(lufs, lv.at("explosion")) << name << " over the explosion";
        }
    }
    for (const char* name : {"creature", "pickup"}) {
        EXPECT_GE(guns - lv.at(name), 3.0) << name;
        EXPECT_LE(guns - lv.at(name), 6.0) << name;
    }
    for (const char* name : {"cry", "swarm", "vehicle", "impact", "step", "machine"})
        EXPECT_LT(lv.at(name), guns) << name;
    EXPECT_GE(lv.at("ambience"), -30.0);
    EXPECT_LE(lv.at("ambience"), -26.0);
}

TEST(GameMix, MusicSitsAtMinusTwentyIntegrated) {
    const Built b = build_game(true);
    ASSERT_GT(b.music_left.size(), 44100u * 60);
    EXPECT_NEAR(integrated_lufs(b.music_left, b.music_right, 44100), -20.0, 1.0);
    EXPECT_LE(dbfs(std::max(peak(b.music_left), peak(b.music_right))), -1.0);
}

TEST(GameMix, AutomaticGunsFireEveryEightyMilliseconds) {
    // Their bullets and flashes come every 80 ms.
    for (const char* gun : {"dil0/samopal", "dil0/kulomet"})
        EXPECT_NEAR(rhythm_seconds(built().wave(gun).samples), 0.080, 0.0015) << gun;
}

TEST(GameMix, CreaturesAndStepsCarryOnSmallSpeakers) {
    // Laptop speakers give little under 100 Hz; these must not live there.
    for (const auto& w : built().waves) {
        if (w.category == "creature" || w.category == "swarm" || w.category == "step") {
            EXPECT_LE(share_below(w.samples, kRate, 100), 0.5) << w.label;
        }
    }
}

TEST(GameMix, CreatureLoopsAreAnOctaveApart) {
    // The three creature loops, by where their spectra centre: a player
    // tells a pack, a swarm and a growl apart on laptop speakers.
    const Built& b = built();
    const char* loops[] = {"dil2/al_utok", "dil3/utok", "dil3/vrceni"};
    for (int i = 0; i < 3; ++i) {
        for (int j = i + 1; j < 3; ++j) {
            double ci = spectral_centre_hz(b.wave(loops[i]).samples, kRate);
            double cj = spectral_centre_hz(b.wave(loops[j]).samples, kRate);
            EXPECT_GE(std::fabs(std::log2(ci / cj)), 1.0)
                << loops[i] << " at " << std::lround(ci) << " Hz, " << loops[j] << " at " << std::lround(cj) << " Hz";
        }
    }
}

TEST(GameMix, NoCreatureHitSoundsLikeTheSoldier) {
    // Octave-band shape (63 Hz .. 8 kHz, levels relative to the whole, floored
    // at -40 dB) of every creature hit against the soldier's cry: at least
    // 8 dB apart on the average band, so a player hears who was hit.
    const Built& b = built();
    auto shape = [](const std::vector<float>& x) {
        std::vector<double> p = power_spectrum(x), band(8, 1e-20);
        double total = 0;
        for (size_t k = 1; k < p.size(); ++k) {
            int o = int(std::floor(std::log2(k * kRate / 4096.0 / 62.5) + 0.5));
            if (o >= 0 && o < 8) band[o] += p[k], total += p[k];
        }
        for (double& v : band) v = std::max(-40.0, 10 * std::log10(v / total));
        return band;
    };
    const auto cry = shape(b.wave("dil0/ja_zasah").samples);
    for (const auto& w : b.waves) {
        if (w.category != "creature") continue;
        const auto s = shape(w.samples);
        double sum = 0;
        for (int i = 0; i < 8; ++i) sum += (s[i] - cry[i]) * (s[i] - cry[i]);
        EXPECT_GE(std::sqrt(sum / 8), 8.0) << w.label << " is shaped like the soldier's cry";
    }
}

TEST(GameMix, BatsAreNotBareTones) {
    // Spectral flatness over 1..8 kHz: a sine is near 0, white noise 1. The
    // bats' squeals carry breath and hiss, not a bare whistle.
    for (const char* bat : {"dil3/netopyr1", "dil3/netopyr2"}) {
        std::vector<double> p = power_spectrum(built().wave(bat).samples);
        double logs = 0, sum = 0;
        int n = 0;
        for (size_t k = 0; k < p.size(); ++k) {
            double f = k * kRate / 4096.0;
            if (f < 1000 || f > 8000) continue;
            logs += std::log(p[k] + 1e-30), sum += p[k], ++n;
        }
        EXPECT_GE(std::exp(logs / n) / (sum / n), 0.04) << bat;
    }
}

TEST(GameMix, WorstOverlapsFitTheMixersHeadroom) {
    const Built& b = built();
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, long>> one_shots;  // wave, start in samples
        const char* loop;                                     // playing throughout, or null
    };
    std::vector<Case> cases;
    // The explosion at every point of the machine-gun loop's cycle.
    for (long at = 0; at < long(0.08 * kRate); at += 37)
        cases.push_back({"explosion over the machine gun", {{"dil0/rpg_vybuch", at}}, "dil0/kulomet"});
    // The shotgun fired into a fresh explosion.
    for (long at = 0; at < long(0.2 * kRate); at += 41)
        cases.push_back({"shotgun over the explosion", {{"dil0/rpg_vybuch", 0}, {"dil0/brokovnice", at}}, nullptr});
    // Twelve grille hits, one for each bullet, under submachine-gun fire.
    Case grille{"twelve grille hits under the submachine gun", {}, "dil0/samopal"};
    for (int k = 0; k < 12; ++k) grille.one_shots.push_back({"dil3/mrize_zasah", long(k * 0.08 * kRate)});
    cases.push_back(grille);

    for (const Case& c : cases) {
        std::vector<float> mix(3 * kRate, 0.0f);
        if (c.loop) add(mix, b.wave(c.loop).samples, 0, true);
        for (const auto& [name, at] : c.one_shots) add(mix, b.wave(name).samples, at);
        EXPECT_LE(dbfs(peak(mix)), kMixerHeadroomDb - 1.0) << c.what;
    }
}
