#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "error.h"
#include "journal.h"
#include "listfile.h"
#include "formats/ogg_pages.h"
#include "sound.h"
#include "system.h"
#include "formats/wave_check.h"

namespace plat {

bool audio_active();

static void halt_chunk(Mix_Chunk* chunk);

// ---- the master stage
//
// SDL_mixer adds every playing channel into the output with a hard clip at
// each addition. The sounds are therefore mixed at half level (-6 dB, the
// ceiling every wave peaks under), and the finished mix is made up again by
// the same 6 dB through a peak limiter: alone, a sound plays exactly as
// built; the loudest overlaps (an explosion over the machine gun, a dozen
// grille hits under submachine-gun fire, each up to about +4 dBFS summed)
// are held just under full scale instead of clipping.
namespace {
constexpr double kMixGain = 0.5;         // what every chunk and the music are mixed at
constexpr double kLimitCeiling = 0.944;  // -0.5 dBFS
constexpr double kLimitReleaseSeconds = 0.12;
bool g_master_installed = false;
double g_mix_gain = 1.0;  // 1 until the limiter is in place
struct Limiter {
    double gain = 1.0, release = 0;
    int channels = 2;
};
Limiter g_limiter;

void limit_mix(void*, Uint8* stream, int len) {
    Sint16* s = reinterpret_cast<Sint16*>(stream);
    const int ch = g_limiter.channels;
    const int frames = len / int(sizeof(Sint16)) / ch;
    for (int f = 0; f < frames; ++f) {
        Sint16* frame = s + f * ch;
        double top = 0;
        for (int c = 0; c < ch; ++c) top = std::max(top, std::abs(frame[c] / 32768.0));
        top /= kMixGain;
        double& g = g_limiter.gain;
        g += (1.0 - g) * g_limiter.release;
        if (top * g > kLimitCeiling) g = kLimitCeiling / top;
        for (int c = 0; c < ch; ++c) {
            long v = std::lround(frame[c] / kMixGain * g);
            frame[c] = Sint16(std::clamp(v, -32768L, 32767L));
        }
    }
}

void apply_music_level();
void apply_effects_level();

// Puts the limiter after the mixer once the device is open; with an output
// format it does not handle, everything stays at full level as before.
void install_master_stage() {
    if (g_master_installed || !audio_active()) return;
    g_master_installed = true;
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&rate, &format, &channels) || format != AUDIO_S16SYS || channels < 1) return;
    g_limiter.channels = channels;
    g_limiter.release = 1.0 - std::exp(-1.0 / (kLimitReleaseSeconds * rate));
    g_mix_gain = kMixGain;
    Mix_SetPostMix(limit_mix, nullptr);
    apply_music_level();
    apply_effects_level();
}

// The player's levels as mixer volumes: the level squared, which the ear
// takes for even steps better than the level itself.
int g_music_level = 100, g_effects_level = 100;
int level_volume(int percent, double gain) {
    const double p = std::clamp(percent, 0, 100) / 100.0;
    return int(std::lround(p * p * gain * MIX_MAX_VOLUME));
}
void apply_music_level() {
    if (audio_active()) Mix_VolumeMusic(level_volume(g_music_level, g_mix_gain));
}
// Every channel, the ones made since included (SDL_mixer makes new channels
// at full volume).
void apply_effects_level() {
    if (audio_active()) Mix_Volume(-1, level_volume(g_effects_level, 1.0));
}

bool g_held_by_game = false, g_held_by_focus = false, g_held = false;

// More channels, when every one is busy: copies overlap without limit.
void more_channels() {
    Mix_AllocateChannels(Mix_AllocateChannels(-1) * 2);
    apply_effects_level();
}

// A channel just started waits with the others while the sound is held.
void started(int channel) {
    if (channel >= 0 && g_held) Mix_Pause(channel);
}

int chunk_volume(int hundredths_db) {
    double gain = std::pow(10.0, std::min(hundredths_db, 0) / 2000.0);
    return int(std::lround(gain * g_mix_gain * MIX_MAX_VOLUME));
}

// A page in a browser has the one thread (the game is built without
// threads there): the conversion runs on it, a few sounds at a time in the
// time a frame leaves after its ticks (convert_waiting_sounds), and a sound
// wanted before its turn is converted when it is wanted.
#ifdef __EMSCRIPTEN__
constexpr bool worker_threads = false;
#else
constexpr bool worker_threads = true;
#endif

struct ChunkFree {
    void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
};
}  // namespace

// Sounds (Ogg Vorbis streams, or WAV) are decoded and converted to the
// device's format (resampled to 44.1 kHz stereo) on a worker thread, in list
// order, while the game starts or shows its loading screen: SDL_mixer's
// Mix_LoadWAV_RW reads both. The game waits only when it uses a sound
// before it is ready. Each sound is checked on the game's thread first (a
// WAV read whole, an Ogg stream's pages and checksums), so a damaged list
// is still refused when it is loaded.
struct WaveList::Impl {
    struct Item {
        std::string name;
        bool looped = false;
        std::unique_ptr<Mix_Chunk, ChunkFree> chunk;  // none without audio
        int volume = 0;
    };
    std::vector<Item> items;

    // The conversion under way: the files, how many items are done, and the
    // first failure. The worker writes items[i].chunk, then counts it done.
    std::vector<ListItem> raw;
    std::string path;
    std::thread worker;
    std::mutex m;
    std::condition_variable cv;
    size_t done = 0;
    std::string error;
    std::atomic<bool> cancel{false};

    // Item i decoded and converted: the slow part, done outside the lock.
    Mix_Chunk* decode(size_t i) const {
        return Mix_LoadWAV_RW(SDL_RWFromConstMem(raw[i].data.data(), int(raw[i].data.size())), 1);
    }
    // Keeps item i's sound, decoded on this thread just now (a failure is
    // this thread's mixer error), at the volume set meanwhile; counts it
    // done. The worker holds the lock.
    void keep(size_t i, Mix_Chunk* c) {
        if (c) Mix_VolumeChunk(c, chunk_volume(items[i].volume));
        items[i].chunk.reset(c);
        if (!c && error.empty()) error = path + ": sound '" + raw[i].name + "' cannot be decoded: " + Mix_GetError();
        done = i + 1;
    }
    // One more item converted (the page's way, on the game's thread).
    void convert_next() {
        keep(done, decode(done));
        if (done == raw.size()) raw.clear();
    }
    bool waiting() const { return !worker_threads && done < raw.size(); }

    void convert() {
#ifdef __linux__
        // Behind the game's own thread and the display, which matter more
        // while the game starts.
        setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);
#endif
        for (size_t i = 0; i < raw.size() && !cancel; ++i) {
            Mix_Chunk* c = decode(i);
            std::lock_guard<std::mutex> lock(m);
            keep(i, c);
            cv.notify_all();
        }
        {
            std::lock_guard<std::mutex> lock(m);
            done = raw.size();
            cv.notify_all();
        }
        // A sound that fails to decode leaves its error in this thread's
        // storage inside SDL, which SDL frees only for threads it made.
        SDL_TLSCleanup();
    }
    // Item i's sound (null without audio), once converted. Throws the
    // conversion's failure.
    Mix_Chunk* chunk(size_t i) {
        if (!worker_threads) {
            while (done <= i && done < raw.size()) convert_next();
            if (!error.empty()) throw Error(error);
        }
        if (worker.joinable()) {
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [&] { return done > i; });
            if (!error.empty()) throw Error(error);
        }
        return items[i].chunk.get();
    }
    // Item i's sound if it is converted already, else null: a sound not
    // converted yet cannot be playing, so stopping it needs no wait.
    Mix_Chunk* chunk_if_ready(size_t i) {
        std::lock_guard<std::mutex> lock(m);
        return !worker.joinable() || done > i ? items[i].chunk.get() : nullptr;
    }
    // Ends the conversion: what is not converted yet stays silent.
    void finish() {
        cancel = true;
        if (worker.joinable()) worker.join();
        raw.clear();
        cancel = false;
    }
    // Stops what still plays before the chunks go.
    void halt_all() {
        finish();
        if (!audio_active()) return;
        for (auto& it : items)
            if (it.chunk) halt_chunk(it.chunk.get());
    }
};

namespace {
// Every list, so the conversions end before the audio device closes. Lists
// are made during static initialisation, hence made on first use.
std::vector<WaveList::Impl*>& all_lists() {
    static std::vector<WaveList::Impl*> lists;
    return lists;
}
}  // namespace

void finish_wave_conversions() {
    for (WaveList::Impl* l : all_lists()) l->finish();
}

bool convert_waiting_sounds(uint64_t until_ms) {
    for (WaveList::Impl* l : all_lists())
        while (l->waiting()) {
            if (milliseconds() >= until_ms) return true;
            l->convert_next();
        }
    return false;
}

WaveList::WaveList(std::string name) : name_(std::move(name)), impl_(std::make_unique<Impl>()) {
    all_lists().push_back(impl_.get());
}
WaveList::~WaveList() {
    impl_->halt_all();
    auto& lists = all_lists();
    lists.erase(std::find(lists.begin(), lists.end(), impl_.get()));
}

void WaveList::load(const std::string& game_file) {
    const std::string path = resolve(game_file);
    install_master_stage();
    load_bytes(read_whole_file(path), path);
}

void WaveList::load_bytes(const std::vector<uint8_t>& data, const std::string& path) {
    std::vector<ListItem> raw = parse_list_file(data, path, "VYSWAV2", false);
    std::vector<Impl::Item> items;
    for (auto& r : raw) {
        // Decoding is the slow part: it waits for the conversion. The
        // sound's headers (and an Ogg stream's pages and their checksums)
        // are looked over now, so that nothing the decoder is given can
        // make it divide by zero or reserve more than the sound needs.
        std::string problem;
        if (is_ogg(r.data.data(), r.data.size())) {
            problem = ogg_vorbis_problem(r.data.data(), r.data.size());
        } else if (r.data.size() < 12 || std::memcmp(r.data.data(), "RIFF", 4) != 0 ||
                   std::memcmp(r.data.data() + 8, "WAVE", 4) != 0) {
            throw Error(path + ": sound '" + r.name + "' is not a WAV file or an Ogg Vorbis stream");
        } else {
            problem = wav_problem(r.data.data(), r.data.size());
        }
        if (!problem.empty()) throw Error(path + ": sound '" + r.name + "' is damaged: " + problem);
        Impl::Item it;
        it.name = r.name;
        it.looped = r.flag;
        items.push_back(std::move(it));
    }
    impl_->halt_all();
    impl_->items = std::move(items);
    impl_->error.clear();
    impl_->done = 0;
    if (audio_active()) {
        impl_->raw = std::move(raw);
        impl_->path = path;
        if (worker_threads) impl_->worker = std::thread([impl = impl_.get()] { impl->convert(); });
    }
}

size_t WaveList::size() const { return impl_->items.size(); }
bool WaveList::looped(int i) const { return impl_->items.at(i).looped; }
const std::string& WaveList::item_name(int i) const { return impl_->items.at(i).name; }

static void halt_chunk(Mix_Chunk* chunk) {
    if (!audio_active()) return;
    for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
        if (Mix_Playing(ch) && Mix_GetChunk(ch) == chunk) Mix_HaltChannel(ch);
}

static void journal_wave(const std::string& list, int index, const char* op, int value = 0,
                         bool with_value = false) {
    if (!journal().enabled) return;
    std::string e = "[\"wave\"," + json_string(list) + "," + std::to_string(index) + ",\"" + op + "\"";
    if (with_value) e += "," + std::to_string(value);
    journal().add(e + "]");
}

void WaveList::play(int index) {
    journal_wave(name_, index, "play");
    if (index < 0 || size_t(index) >= impl_->items.size()) return;
    Mix_Chunk* chunk = impl_->chunk(size_t(index));
    if (!chunk) return;
    if (impl_->items[index].looped) {
        // A restart: the old copy fades out over 10 ms under the new one
        // instead of stopping mid-wave, which clicked (the biters restart
        // their growl with every stride).
        if (audio_active())
            for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
                if (Mix_Playing(ch) && Mix_GetChunk(ch) == chunk && Mix_FadingChannel(ch) != MIX_FADING_OUT)
                    Mix_FadeOutChannel(ch, 10);
        int ch = Mix_PlayChannel(-1, chunk, -1);
        if (ch < 0) {
            more_channels();
            ch = Mix_PlayChannel(-1, chunk, -1);
        }
        started(ch);
        return;
    }
    int ch = Mix_PlayChannel(-1, chunk, 0);
    if (ch < 0) {
        more_channels();
        ch = Mix_PlayChannel(-1, chunk, 0);
    }
    started(ch);
}

void WaveList::preview(int index) {
    if (index < 0 || size_t(index) >= impl_->items.size() || !audio_active()) return;
    Mix_Chunk* chunk = impl_->chunk(size_t(index));
    if (!chunk) return;
    if (Mix_PlayChannel(-1, chunk, 0) < 0) {
        more_channels();
        Mix_PlayChannel(-1, chunk, 0);
    }
}

void WaveList::stop(int index) {
    journal_wave(name_, index, "stop");
    if (index < 0 || size_t(index) >= impl_->items.size()) return;
    if (Mix_Chunk* chunk = impl_->chunk_if_ready(size_t(index))) halt_chunk(chunk);
}

void WaveList::set_volume(int index, int hundredths_db) {
    journal_wave(name_, index, "volume", hundredths_db, true);
    if (index < 0 || size_t(index) >= impl_->items.size()) return;
    // A sound not converted yet takes its volume when it is.
    std::lock_guard<std::mutex> lock(impl_->m);
    impl_->items[index].volume = hundredths_db;
    if (Mix_Chunk* chunk = impl_->items[index].chunk.get()) Mix_VolumeChunk(chunk, chunk_volume(hundredths_db));
}

// ---- music

namespace {
struct MusicState {
    Mix_Music* mus = nullptr;
    bool opened = false;
    bool playing = false;
    bool at_end = true;  // nothing played yet: play starts from the beginning
    // Silent mode keeps time itself.
    int length_ms = 0;
    int pos_ms = 0;
};
MusicState g_music;
std::atomic<bool> g_completed{false};
bool g_completion_pending = false;

void on_music_finished() { g_completed = true; }

}  // namespace

// The frames must follow one another from the start (after an ID3 tag), as
// a decoder reads them; anything else is not taken for music.
int mp3_length_ms(const uint8_t* d, size_t size) {
    static const int br1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int br2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    static const int sr1[4] = {44100, 48000, 32000, 0};
    size_t pos = 0;
    if (size >= 10 && std::memcmp(d, "ID3", 3) == 0)
        pos = 10 + size_t((d[6] & 0x7F) << 21 | (d[7] & 0x7F) << 14 | (d[8] & 0x7F) << 7 | (d[9] & 0x7F));
    double ms = 0;
    while (pos + 4 <= size) {
        if (d[pos] != 0xFF || (d[pos + 1] & 0xE0) != 0xE0) break;
        int version = (d[pos + 1] >> 3) & 3;  // 3 = MPEG-1, 2 = MPEG-2, 0 = MPEG-2.5
        int layer = (d[pos + 1] >> 1) & 3;    // 1 = layer III
        int bri = d[pos + 2] >> 4, sri = (d[pos + 2] >> 2) & 3, pad = (d[pos + 2] >> 1) & 1;
        if (version == 1 || layer != 1 || bri == 0 || bri == 15 || sri == 3) break;
        int sr = sr1[sri] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
        int kbps = version == 3 ? br1[bri] : br2[bri];
        int samples = version == 3 ? 1152 : 576;
        size_t len = size_t(samples / 8 * kbps * 1000 / sr + pad);
        if (len > size - pos) break;  // a frame cut short is not counted
        ms += samples * 1000.0 / sr;
        pos += len;
    }
    return int(ms);
}

void music_open(const std::string& game_file) {
    const std::string path = resolve(game_file);
    std::vector<uint8_t> d = read_whole_file(path);
    g_music.length_ms = mp3_length_ms(d.data(), d.size());
    if (g_music.length_ms <= 0) throw Error(path + " holds no music");
    if (g_music.mus) {
        Mix_HaltMusic();
        Mix_FreeMusic(g_music.mus);
        g_music.mus = nullptr;
    }
    if (audio_active()) {
        install_master_stage();
        g_music.mus = Mix_LoadMUS(path.c_str());
        if (!g_music.mus) throw Error("cannot open the music " + path);
        Mix_HookMusicFinished(on_music_finished);
    }
    g_music.opened = true;
    g_music.playing = false;
    g_music.at_end = true;
    g_music.pos_ms = 0;
}

void music_play() {
    journal().add("[\"music\",\"play\"]");
    if (!g_music.opened || g_music.playing) return;
    if (g_music.mus) {
        if (g_music.at_end) {
            Mix_PlayMusic(g_music.mus, 0);
            if (g_held) Mix_PauseMusic();  // starts when the sound is let go
        } else if (!g_held) {
            Mix_ResumeMusic();
        }
    } else if (g_music.at_end) {
        g_music.pos_ms = 0;
    }
    g_music.at_end = false;
    g_music.playing = true;
}

void music_stop() {
    journal().add("[\"music\",\"stop\"]");
    if (!g_music.opened || !g_music.playing) return;
    if (g_music.mus) Mix_PauseMusic();
    g_music.playing = false;
}

bool music_playing() { return g_music.playing; }

void advance_silent_time(int ms) {
    if (g_music.mus || !g_music.playing) return;
    g_music.pos_ms += ms;
    if (g_music.pos_ms >= g_music.length_ms) {
        g_music.pos_ms = g_music.length_ms;
        g_music.playing = false;
        g_music.at_end = true;
        g_completion_pending = true;
    }
}

bool music_take_completion() {
    if (g_completed.exchange(false)) {
        g_music.playing = false;
        g_music.at_end = true;
        g_completion_pending = true;
    }
    bool r = g_completion_pending;
    g_completion_pending = false;
    return r;
}

// The music keeps its own state (playing or stopped by the game); the hold
// only pauses what plays and lets go of what the game still wants playing.
static void apply_hold() {
    const bool held = g_held_by_game || g_held_by_focus;
    if (held == g_held) return;
    g_held = held;
    if (!audio_active()) return;
    if (held) {
        Mix_Pause(-1);
        if (g_music.mus && g_music.playing) Mix_PauseMusic();
    } else {
        Mix_Resume(-1);
        if (g_music.mus && g_music.playing) Mix_ResumeMusic();
    }
}

void hold_sounds(bool held) {
    g_held_by_game = held;
    apply_hold();
}

void hold_sounds_for_focus(bool held) {
    g_held_by_focus = held;
    apply_hold();
}

bool sounds_held() { return g_held; }

void mixer_volumes(int& effects, int& music) {
    effects = audio_active() ? Mix_Volume(-1, -1) : 0;
    music = audio_active() ? Mix_VolumeMusic(-1) : 0;
}

void mixer_channels(int& sounding, int& waiting) {
    sounding = waiting = 0;
    if (!audio_active()) return;
    for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch) {
        if (!Mix_Playing(ch)) continue;
        ++sounding;
        if (Mix_Paused(ch)) ++waiting;
    }
}

void set_music_level(int percent) {
    g_music_level = std::clamp(percent, 0, 100);
    apply_music_level();
}

void set_effects_level(int percent) {
    g_effects_level = std::clamp(percent, 0, 100);
    apply_effects_level();
}

}  // namespace plat
