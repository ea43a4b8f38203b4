// Picture lists (data/*.dat, "VYSPIC3"): writing, reading back, and the
// placeholder drawn for a picture whose source is missing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue.h"
#include "raster.h"

namespace datatool {

struct PicItem {
    std::string name;
    bool transparent = false;
    uint8_t key[3] = {0, 0, 0};
    int width = 0, height = 0;
    // As the game draws them: 0xAARRGGBB premultiplied, key colour cleared.
    std::vector<uint32_t> pixels;
    // The item's data after its size as the list file holds it (the codec,
    // the pixels' checksum, the packed pixels); empty until packed. Whoever
    // changes `pixels` clears it.
    std::vector<uint8_t> packed;
};

// An item of the picture `img` (straight RGBA) with the catalogue key.
PicItem make_item(const std::string& name, catalogue::Key key, const Image& img);
// The item's pixels back as straight RGBA (for the review sheets).
Image straight(const PicItem& item);

// Packs the item's pixels both as zstd and as lossless WebP and keeps the
// smaller, after checking that the WebP unpacks to the very same pixels.
void pack_item(PicItem& item);
// The list file of `items`; those not packed yet are packed here.
std::vector<uint8_t> encode_piclist(std::vector<PicItem> items);
// Throws Error naming `source` when the data is not a picture list.
std::vector<PicItem> decode_piclist(const std::string& data, const std::string& source);

// SVG text of the placeholder of picture `pic` of list `list`: a labelled box
// of the catalogue size. Full-screen transparent overlays get only a frame,
// so that they do not hide the game.
std::string placeholder_svg(const std::string& list, const catalogue::Pic& pic);

}  // namespace datatool
