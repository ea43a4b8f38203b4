// Picture lists (data/*.dat, "VYSPIC1"): writing, reading back, and the
// placeholder drawn for a picture whose source is missing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue.h"

namespace datatool {

struct PicItem {
    std::string name;
    bool transparent = false;
    uint8_t key[3] = {0, 0, 0};
    std::vector<uint8_t> png;
};

std::vector<uint8_t> encode_piclist(const std::vector<PicItem>& items);
// Throws Error naming `source` when the data is not a picture list.
std::vector<PicItem> decode_piclist(const std::string& data, const std::string& source);

// The flag and key colour of a catalogue key.
void set_key(PicItem& item, catalogue::Key key);

// SVG text of the placeholder of picture `pic` of list `list`: a labelled box
// of the catalogue size. Full-screen transparent overlays get only a frame,
// so that they do not hide the game.
std::string placeholder_svg(const std::string& list, const catalogue::Pic& pic);

}  // namespace datatool
