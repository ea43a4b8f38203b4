// The progress file holds the player's progress: it is written once, when the
// game directory has none, and never overwritten.
#include <string>

#include "build.h"

namespace datatool {

void build_progress(const catalogue::Catalogue& cat, const BuildOptions& opt) {
    if (cat.progress_file.empty()) return;
    fs::path out = opt.out / cat.progress_file;
    std::error_code ec;
    bool there = fs::exists(out, ec);
    if (ec) throw Error("cannot check " + out.string() + ": " + ec.message());
    if (there) return;
    write_file(out, std::to_string(cat.progress_value) + "\r\n");
}

}  // namespace datatool
