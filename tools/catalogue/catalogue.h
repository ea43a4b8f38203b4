// The asset catalogue (assets/catalogue.txt): which picture lives in which
// list with which key colour, which wave index in which wave file. The data
// tool builds from it and the tests check the built data against it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace catalogue {

enum class Key { White, Black, Opaque };

struct Pic {
    std::string name;
    Key key = Key::Opaque;
    int width = 0, height = 0;  // placeholder size
    int line = 0;
};

struct PicList {
    std::string name;  // e.g. "zbrane", "al1", "poz3"
    std::string file;  // e.g. "data/zbrane.dat"
    std::vector<Pic> pics;
};

struct Wave {
    int index = 0;
    std::string name;
    bool looped = false;
    int line = 0;
};

struct WaveList {
    std::string name;  // e.g. "dil0"
    std::string file;  // e.g. "data/dil0_zv.dxg"
    std::vector<Wave> waves;
};

struct Catalogue {
    std::vector<PicList> piclists;
    std::vector<WaveList> wavelists;
    std::string music;                  // "data/intro.mp3"
    std::vector<std::string> terrains;  // "levely/poz1.bmp", ...
    std::string progress_file;          // "data/al0.dat"
    int progress_value = 1;

    const PicList* piclist(const std::string& name) const;
    const WaveList* wavelist(const std::string& name) const;
};

// Parses the catalogue text. On a malformed line throws std::runtime_error
// naming the file and line.
Catalogue parse(const std::string& text, const std::string& filename);
Catalogue load(const std::string& path);

}  // namespace catalogue
