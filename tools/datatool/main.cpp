// vysadek-data: builds the game directory's data (picture lists, terrain
// maps, the progress file, sounds and music) from the editable sources under
// assets/, and review pictures to check them by eye.
//
//   vysadek-data build --assets DIR --out GAMEDIR --review REVIEWDIR [--po DIR] [--strict]
//   vysadek-data icon --svg FILE --png FILE --size N
//   vysadek-data icon --svg FILE --ico FILE --sizes N,N,...
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>
#include <utility>

#include "audio/audio.h"
#include "build.h"
#include "catalogue.h"
#include "files.h"
#include "raster.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: vysadek-data build --assets DIR --out GAMEDIR --review REVIEWDIR [--po DIR] [--strict]\n"
                 "  --po DIR  the translations (cs.po, en.po, ...): builds data/texty.dat\n"
                 "  --strict  a missing source is an error instead of a placeholder\n"
                 "       vysadek-data icon --svg FILE --png FILE --size N\n"
                 "  renders a square SVG icon as an N x N PNG\n"
                 "       vysadek-data icon --svg FILE --ico FILE --sizes N,N,...\n"
                 "  renders it at each size (1 to 256) into one Windows icon file\n");
    return 2;
}

// A Windows icon file: a directory of images, each one a whole PNG file
// (which Windows reads since Vista), the sizes in the order given.
std::vector<uint8_t> pack_ico(const std::vector<std::pair<int, std::vector<uint8_t>>>& images) {
    std::vector<uint8_t> out;
    auto u16 = [&](unsigned v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](size_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    u16(0);  // reserved
    u16(1);  // an icon, not a cursor
    u16(unsigned(images.size()));
    size_t offset = 6 + 16 * images.size();
    for (const auto& [size, png] : images) {
        out.push_back(uint8_t(size == 256 ? 0 : size));  // 0 stands for 256
        out.push_back(uint8_t(size == 256 ? 0 : size));
        out.push_back(0);  // no palette
        out.push_back(0);
        u16(1);   // colour planes
        u16(32);  // bits per pixel
        u32(png.size());
        u32(offset);
        offset += png.size();
    }
    for (const auto& image : images) out.insert(out.end(), image.second.begin(), image.second.end());
    return out;
}

// The desktop icon: the SVG at one size as a PNG, or at several in a Windows
// icon file; rebuilt only when the SVG changed.
int build_icon(int argc, char** argv) {
    using namespace datatool;
    std::string svg, png, ico, sizes;
    int size = 0;
    for (int i = 2; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--svg") svg = argv[i + 1];
        else if (a == "--png") png = argv[i + 1];
        else if (a == "--size") size = std::atoi(argv[i + 1]);
        else if (a == "--ico") ico = argv[i + 1];
        else if (a == "--sizes") sizes = argv[i + 1];
        else return usage();
    }
    if (svg.empty() || argc % 2 != 0 || png.empty() == ico.empty()) return usage();
    std::vector<int> list;
    if (!png.empty()) {
        if (size < 1 || size > 1024 || !sizes.empty()) return usage();
    } else {
        if (size != 0 || sizes.empty()) return usage();
        std::stringstream ss(sizes);
        for (std::string n; std::getline(ss, n, ',');) {
            const int v = std::atoi(n.c_str());
            if (v < 1 || v > 256 || std::to_string(v) != n) return usage();
            list.push_back(v);
        }
    }
    const std::string out = png.empty() ? ico : png;
    try {
        Inputs in;
        in.add(svg);
        if (!in.stale(out)) return 0;
        const std::string source = read_file(svg);
        auto draw = [&](int n) {
            RenderOptions ro;
            ro.width = ro.height = n;
            return encode_png(render_svg(source, svg, ro));
        };
        if (!png.empty()) {
            write_file(png, draw(size));
        } else {
            std::vector<std::pair<int, std::vector<uint8_t>>> images;
            for (int n : list) images.emplace_back(n, draw(n));
            write_file(ico, pack_ico(images));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vysadek-data: error: %s\n", e.what());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace datatool;
    if (argc >= 2 && std::strcmp(argv[1], "icon") == 0) return build_icon(argc, argv);
    if (argc < 2 || std::strcmp(argv[1], "build") != 0) return usage();
    BuildOptions opt;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--strict") {
            opt.strict = true;
        } else if (a == "--assets" && (v = value())) {
            opt.assets = v;
        } else if (a == "--out" && (v = value())) {
            opt.out = v;
        } else if (a == "--review" && (v = value())) {
            opt.review = v;
        } else if (a == "--po" && (v = value())) {
            opt.po = v;
        } else {
            std::fprintf(stderr, "vysadek-data: bad argument '%s'\n", a.c_str());
            return usage();
        }
    }
    if (opt.assets.empty() || opt.out.empty() || opt.review.empty()) return usage();
    opt.self = self_path(argv[0]);

    try {
        auto cat = catalogue::load((opt.assets / "catalogue.txt").string());
        build_piclists(cat, opt);
        build_terrains(cat, opt);
        build_progress(cat, opt);
        build_texts(opt);
        build_word_pictures(cat, opt);
        build_reviews(cat, opt);  // pictures only, so a sound error does not hold them up
        audio::Options ao;
        ao.assets_dir = opt.assets.string();
        ao.out_dir = opt.out.string();
        ao.strict = opt.strict;
        if (audio::build_all(cat, ao) != 0) return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vysadek-data: error: %s\n", e.what());
        return 1;
    }
    return 0;
}
