// vysadek-data: builds the game directory's data (picture lists, terrain
// maps, the progress file, sounds and music) from the editable sources under
// assets/, and review pictures to check them by eye.
//
//   vysadek-data build --assets DIR --out GAMEDIR --review REVIEWDIR [--po DIR] [--strict]
//   vysadek-data icon --svg FILE --png FILE --size N
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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
                 "  renders a square SVG icon as an N x N PNG\n");
    return 2;
}

// The desktop icon: the SVG at one size, rebuilt only when the SVG changed.
int build_icon(int argc, char** argv) {
    using namespace datatool;
    std::string svg, png;
    int size = 0;
    for (int i = 2; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--svg") svg = argv[i + 1];
        else if (a == "--png") png = argv[i + 1];
        else if (a == "--size") size = std::atoi(argv[i + 1]);
        else return usage();
    }
    if (svg.empty() || png.empty() || size < 1 || size > 1024 || argc % 2 != 0) return usage();
    try {
        Inputs in;
        in.add(svg);
        if (!in.stale(png)) return 0;
        RenderOptions ro;
        ro.width = ro.height = size;
        write_file(png, encode_png(render_svg(read_file(svg), svg, ro)));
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
