// Builds the wave lists and the music of the game directory.
#include "audio/audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "audio/measure.h"
#include "audio/mp3.h"
#include "audio/score.h"
#include "audio/synth.h"
#include "audio/vorbis.h"
#include "audio/wavefile.h"

namespace fs = std::filesystem;

namespace audio {
namespace {

constexpr int kMusicRate = 44100;
constexpr int kMusicKbps = 96;  // joint stereo; LAME low-passes at 15.1 kHz

// Vorbis quality of the waves (q4), and the most a wave that needs more may
// take before it is stored as WAV instead.
constexpr float kWaveQuality = 0.4f;
constexpr float kWaveQualityMost = 0.8f;
// How close the decoded wave comes to the loudness it was built to (LU).
constexpr double kDecodedLoudnessTolerance = 0.15;

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error(p.string() + ": cannot be read");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes through a temporary file so that a failed build leaves no half file.
void write_file(const fs::path& p, const std::vector<uint8_t>& bytes) {
    fs::create_directories(p.parent_path());
    fs::path tmp = p;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error(p.string() + ": cannot be written");
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) throw std::runtime_error(p.string() + ": cannot be written");
    }
    fs::rename(tmp, p);
}

// True when `out` exists and is at least as new as every existing source.
bool up_to_date(const fs::path& out, const std::vector<fs::path>& sources) {
    std::error_code ec;
    auto t = fs::last_write_time(out, ec);
    if (ec) return false;
    for (const fs::path& s : sources) {
        auto ts = fs::last_write_time(s, ec);
        if (!ec && ts > t) return false;
    }
    return true;
}

// The first bytes of a file, empty when it cannot be read.
std::vector<uint8_t> head_of(const fs::path& p, size_t n) {
    std::ifstream in(p, std::ios::binary);
    std::vector<uint8_t> b(n);
    in.read(reinterpret_cast<char*>(b.data()), std::streamsize(n));
    b.resize(size_t(in.gcount()));
    return b;
}

// The bit rate of an MP3's first frame (kbit/s, MPEG-1 Layer III), 0 if none.
int mp3_kbps(const fs::path& p) {
    static const int kbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    std::vector<uint8_t> h = head_of(p, 4);
    if (h.size() < 4 || h[0] != 0xFF || (h[1] & 0xFE) != 0xFA) return 0;
    return kbps[h[2] >> 4];
}

// What every output depends on: the catalogue and, if known, the tool.
std::vector<fs::path> common_sources(const Options& opt) {
    std::vector<fs::path> s{fs::path(opt.assets_dir) / "catalogue.txt"};
    if (!opt.tool_path.empty()) s.emplace_back(opt.tool_path);
    return s;
}

fs::path sound_path(const Options& opt, const catalogue::WaveList& wl, const catalogue::Wave& w) {
    return fs::path(opt.assets_dir) / "sounds" / wl.name / (w.name + ".snd");
}

fs::path levels_path(const Options& opt) {
    return fs::path(opt.assets_dir) / "sounds" / "levels.txt";
}

std::vector<int16_t> render_checked(const SoundDef& def, bool looped, const fs::path& p) {
    std::vector<int16_t> pcm = to_pcm16(render_sound(def, looped, kWaveRate));
    int top = 0;
    for (int16_t v : pcm) top = std::max(top, std::abs(int(v)));
    double top_db = dbfs(top / 32767.0);
    if (top_db > kPeakCeilingDbfs + 0.05) {
        char msg[160];
        std::snprintf(msg, sizeof msg,
                      ": peaks at %.1f dBFS, over the ceiling of %.0f dBFS; "
                      "soften its attack or lower its loudness",
                      top_db, kPeakCeilingDbfs);
        throw std::runtime_error(p.string() + msg);
    }
    return pcm;
}

std::vector<float> to_float(const std::vector<int16_t>& pcm) {
    std::vector<float> f(pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i) f[i] = pcm[i] / 32767.0f;
    return f;
}

// A wave as the game will store it: an Ogg Vorbis stream, unless WAV is
// smaller. What the game decodes is held to what the wave was built to: its
// length exactly, its loudness, the peak ceiling and, for a loop, a start
// near zero and a seam no steeper than the steepest step inside it. Coding
// noise can lift a transient's peak or a noisy sound's loudness a little: the
// wave is then rendered again with its limit or loudness set off by what the
// coding added; a loop whose start or seam suffers is coded at a higher
// quality. A wave that cannot be coded right is stored as WAV.
std::vector<uint8_t> encode_wave(const SoundDef& def, bool looped, const fs::path& p) {
    const std::vector<int16_t> first = render_checked(def, looped, p);
    std::vector<uint8_t> wav = make_wav(first, kWaveRate);
    // A sound set by its peak alone (a placeholder) has no loudness to hold.
    const bool has_loudness = !std::isnan(def.loudness);
    const double want = loudest_lufs(to_float(first), kWaveRate, looped);
    SoundDef d = def;
    if (d.limit <= 0) d.limit = std::pow(10.0, (kPeakCeilingDbfs - 0.5) / 20.0);
    std::vector<int16_t> pcm = first;
    float quality = kWaveQuality;
    for (int round = 0; round < 12; ++round) {
        std::vector<uint8_t> ogg = encode_vorbis(pcm, kWaveRate, quality);
        if (ogg.size() >= wav.size()) return wav;
        const std::vector<float> x = to_float(vorbis_samples(ogg));
        if (x.size() != pcm.size())
            throw std::runtime_error(p.string() + ": decodes to " + std::to_string(x.size()) + " samples instead of " +
                                     std::to_string(pcm.size()));
        const double off = has_loudness ? loudest_lufs(x, kWaveRate, looped) - want : 0;
        const double over = dbfs(peak(x)) - kPeakCeilingDbfs;
        bool loop_ok = true;
        if (looped) {
            float step = 0;
            for (size_t i = 1; i < x.size(); ++i) step = std::max(step, std::fabs(x[i] - x[i - 1]));
            loop_ok = std::fabs(x.front()) <= 0.01f && std::fabs(x.front() - x.back()) <= step;
        }
        const bool loud_ok = std::fabs(off) <= kDecodedLoudnessTolerance;
        if (loud_ok && over <= 0 && loop_ok) return ogg;
        if (!loop_ok) {
            if (quality + 0.05f >= kWaveQualityMost) break;
            quality += 0.1f;
            continue;
        }
        if (!loud_ok) d.loudness -= off;
        if (over > 0) {
            const double lower = std::pow(10.0, -(over + 0.05) / 20.0);
            if (has_loudness) d.limit *= lower;  // the limiter holds the peaks, the loudness stays
            else d.level *= lower;
        }
        pcm = render_checked(d, looped, p);
    }
    return wav;
}

void build_wave_list(const catalogue::WaveList& wl, const Options& opt) {
    fs::path out = fs::path(opt.out_dir) / wl.file;
    std::vector<fs::path> sources = common_sources(opt);
    const fs::path lp = levels_path(opt);
    sources.push_back(lp);
    std::vector<std::string> missing;
    for (const catalogue::Wave& w : wl.waves) {
        fs::path p = sound_path(opt, wl, w);
        if (fs::exists(p)) {
            sources.push_back(p);
        } else {
            if (opt.strict) throw std::runtime_error(p.string() + ": missing sound");
            missing.push_back(w.name);
        }
    }
    // A list of an older version is made again whatever its date.
    const std::vector<uint8_t> magic = wave_list_magic();
    if (up_to_date(out, sources) && head_of(out, magic.size()) == magic) return;
    if (!missing.empty()) {
        std::string names;
        for (const auto& m : missing) names += (names.empty() ? "" : ", ") + m;
        std::cerr << "vysadek-data: warning: " << wl.name << ": " << missing.size()
                  << " sound(s) missing, placeholder tones used: " << names << "\n";
    }
    std::map<std::string, double> levels;
    if (fs::exists(lp)) levels = parse_levels(read_text(lp), lp.string());
    std::vector<WaveItem> items;
    for (const catalogue::Wave& w : wl.waves) {
        fs::path p = sound_path(opt, wl, w);
        SoundDef def = fs::exists(p) ? parse_sound(read_text(p), p.string()) : placeholder_sound();
        if (!def.category.empty()) {
            auto c = levels.find(def.category);
            if (c == levels.end())
                fail(p.string(), def.category_line,
                     "category '" + def.category + "' is not in " + lp.string());
            def.loudness = c->second;
        }
        WaveItem it;
        it.name = w.name;
        it.looped = w.looped;
        it.data = encode_wave(def, w.looped, p);
        items.push_back(std::move(it));
    }
    write_file(out, make_wave_list(items));
}

void build_music(const catalogue::Catalogue& cat, const Options& opt) {
    if (cat.music.empty()) return;
    fs::path out = fs::path(opt.out_dir) / cat.music;
    fs::path src = fs::path(opt.assets_dir) / "music" / "score.txt";
    bool have = fs::exists(src);
    if (!have && opt.strict) throw std::runtime_error(src.string() + ": missing score");
    std::vector<fs::path> sources = common_sources(opt);
    sources.push_back(src);
    if (up_to_date(out, sources) && mp3_kbps(out) == kMusicKbps) return;  // the rate changes with the tool
    if (!have)
        std::cerr << "vysadek-data: warning: " << src.string()
                  << " missing, placeholder music used\n";
    Score sc = have ? parse_score(read_text(src), src.string()) : placeholder_score();
    Stereo st = render_score(sc, kMusicRate);
    std::vector<uint8_t> mp3;
    try {
        mp3 = encode_mp3(st.left, st.right, kMusicRate, kMusicKbps);
    } catch (const std::exception& e) {
        throw std::runtime_error(out.string() + ": " + e.what());
    }
    write_file(out, mp3);
}

}  // namespace

std::map<std::string, double> parse_levels(const std::string& text, const std::string& file) {
    std::map<std::string, double> levels;
    for (const Line& l : split_lines(text)) {
        if (l.words.size() != 2) fail(file, l.number, "a category line is NAME LUFS");
        double v = number(file, l, 1);
        if (v < -60 || v > 0) fail(file, l.number, "a loudness lies in -60..0 LUFS");
        if (!levels.emplace(l.words[0], v).second)
            fail(file, l.number, "category '" + l.words[0] + "' given twice");
    }
    return levels;
}

int build_all(const catalogue::Catalogue& cat, const Options& opt) {
    try {
        for (const catalogue::WaveList& wl : cat.wavelists) build_wave_list(wl, opt);
        build_music(cat, opt);
    } catch (const std::exception& e) {
        std::cerr << "vysadek-data: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace audio
