// The music: a text score (assets/music/score.txt, described in
// docs/sound.md) of instruments built from synthesiser layers, step patterns
// and a song order, rendered to stereo that loops seamlessly.
#pragma once
#include <string>
#include <vector>

#include "audio/synth.h"

namespace audio {

struct Instrument {
    std::string name;
    double gain = 1, pan = 0;
    double echo_delay = 0, echo_feedback = 0, echo_mix = 0;
    std::vector<Layer> layers;
};

struct NoteEvent {
    int instrument = 0;
    long step = 0;   // start, in steps from the top of the song
    int steps = 1;   // held for
    double freq = 440;
    double velocity = 0.8;
};

struct Score {
    double tempo = 120;     // beats a minute
    int steps_per_beat = 4;
    double loudness = -20;  // integrated loudness of the finished piece, LUFS
    std::vector<Instrument> instruments;
    std::vector<NoteEvent> events;
    long total_steps = 0;
    double step_seconds() const { return 60.0 / tempo / steps_per_beat; }
    double seconds() const { return double(total_steps) * step_seconds(); }
};

Score parse_score(const std::string& text, const std::string& filename);

// Frequency of a note name such as "a4", "c#3" or "bb2"; 0 if it is none.
double note_freq(const std::string& name);

struct Stereo {
    std::vector<float> left, right;
};

// Renders the whole song; sound ringing past the end is folded back onto the
// start, so the piece loops without a seam. The mix is brought to the score's
// integrated loudness with its peaks softly held below 0.9, unless `normalise` is false
// (for comparing the parts of a score).
Stereo render_score(const Score& score, int rate = 44100, bool normalise = true);

// A few quiet bars standing in for a missing score.
Score placeholder_score();

}  // namespace audio
