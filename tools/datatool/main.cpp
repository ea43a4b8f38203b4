// vysadek-data: builds the game directory's data (picture lists, terrain
// maps, the progress file, sounds and music) from the editable sources under
// assets/, and review pictures to check them by eye.
//
//   vysadek-data build --assets DIR --out GAMEDIR --review REVIEWDIR [--strict]
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/audio.h"
#include "build.h"
#include "catalogue.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: vysadek-data build --assets DIR --out GAMEDIR --review REVIEWDIR [--strict]\n"
                 "  --strict  a missing source is an error instead of a placeholder\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace datatool;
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
