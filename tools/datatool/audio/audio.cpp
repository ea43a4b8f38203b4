// Builds the wave lists and the music of the game directory.
#include "audio/audio.h"

#include <algorithm>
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
#include "audio/wavefile.h"

namespace fs = std::filesystem;

namespace audio {
namespace {

constexpr int kMusicRate = 44100;
constexpr int kMusicKbps = 160;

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
    if (up_to_date(out, sources)) return;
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
        std::vector<int16_t> pcm = to_pcm16(render_sound(def, w.looped, kWaveRate));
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
        WaveItem it;
        it.name = w.name;
        it.looped = w.looped;
        it.wav = make_wav(pcm, kWaveRate);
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
    if (up_to_date(out, sources)) return;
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
