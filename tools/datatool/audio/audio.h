// Sound and music half of the data tool: synthesises the wave lists from the
// text sound definitions under assets/sounds/ and the music from the score
// assets/music/score.txt (encoded to MP3).
#pragma once
#include <map>
#include <string>

#include "catalogue.h"

namespace audio {

// No wave may peak above this (dB of full scale): the game's mixer sums
// several at once and needs the room.
constexpr double kPeakCeilingDbfs = -6.0;

// The loudness categories of assets/sounds/levels.txt: a name and the
// loudness (LUFS, loudest 100 ms) of every sound in it. Throws ParseError.
std::map<std::string, double> parse_levels(const std::string& text, const std::string& filename);

struct Options {
    std::string assets_dir;  // the assets/ folder
    std::string out_dir;     // the game directory (build/game)
    bool strict = false;     // a missing source is an error, not a placeholder
    std::string tool_path;   // if set, the data tool itself counts as a source,
                             // so a new synthesiser rebuilds the sounds
};

// Builds every wave list of the catalogue and the music into out_dir, each
// only when one of its sources is newer than the output. A sound naming a
// category is brought to the category's loudness; one that then peaks over
// the ceiling is an error. Returns 0 on
// success; on failure prints one message naming the source and returns 1.
int build_all(const catalogue::Catalogue& cat, const Options& opt);

}  // namespace audio
