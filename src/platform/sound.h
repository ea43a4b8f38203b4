// Wave lists and music. Play never waits; a non-looped item overlaps its own
// copies without limit, a looped item restarts; stop ends every copy.
// Volumes are in hundredths of a decibel, 0 = full loudness.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class WaveList {
public:
    explicit WaveList(std::string name);
    ~WaveList();
    // Replaces the whole content with the list file. Throws plat::Error
    // naming the file; the old content stays when it does. The sounds are
    // made ready for the device in the background; using one waits for it.
    void load(const std::string& game_file);
    // The same from the file's bytes; `path` names them in messages.
    void load_bytes(const std::vector<uint8_t>& data, const std::string& path);
    void play(int index);
    void stop(int index);
    void set_volume(int index, int hundredths_db);
    // Plays the item once at the effects level, for the player to hear it
    // (the settings screen): not a game event, so it is not journaled, and
    // it sounds while every other sound is held.
    void preview(int index);
    size_t size() const;
    bool looped(int index) const;
    const std::string& item_name(int index) const;
    const std::string& name() const { return name_; }

    struct Impl;

private:
    std::string name_;
    std::unique_ptr<Impl> impl_;
};

// The music player: open once, play continues where it stopped (rewinding
// when at the end), stop keeps the position. When the piece runs to its end
// a completion report is queued; the game fetches it on its own thread.
void music_open(const std::string& game_file);
void music_play();
void music_stop();
bool music_take_completion();
bool music_playing();
// Without an audio device (and headless) the music keeps time itself: the
// runner advances it by each tick's 20 ms, so its end comes at the same tick
// in every run.
void advance_silent_time(int ms);

// The length of an MPEG audio file in milliseconds, from its frame headers:
// 0 when it does not start with a frame (after an ID3 tag).
int mp3_length_ms(const uint8_t* data, size_t size);

// True when real audio output is on.
bool audio_active();

// Where there are no threads (a page), the wave lists' sounds wait to be
// converted for the mixer: this converts them one by one until the clock
// (milliseconds()) reaches until_ms, and says whether some still wait. A
// sound played before its turn is converted then. Elsewhere a worker thread
// converts them and this returns false at once.
bool convert_waiting_sounds(uint64_t until_ms);

// The player's levels, 0 to 100 per cent, applied by the mixer after the
// game's own volumes (which stay as the game sets and journals them).
void set_music_level(int percent);
void set_effects_level(int percent);
// Holds every sound where it is (the pause, the quit prompt) and lets it go
// on from there; the loss of the window's focus holds them too. The game's
// own state of each sound is untouched: a sound started while held waits
// with the others, the music stopped meanwhile stays stopped.
void hold_sounds(bool held);
void hold_sounds_for_focus(bool held);
bool sounds_held();

}  // namespace plat
