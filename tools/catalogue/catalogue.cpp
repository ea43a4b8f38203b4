/*
 * Reads the line-based catalogue text into a Catalogue and finds its lists by name. load reads a
 * whole file and hands it to parse, with the path for use in messages. parse goes through the text
 * once, and a pic or wave line joins the latest list of its kind, so the order of lines matters.
 * The first bad line ends the parse with an exception, and no partial catalogue is returned.
 */
#include "catalogue.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace catalogue {

// The first list of that name wins, since parse accepts repeated list names. The pointer leads
// into the catalogue's own vector, so it holds only while the catalogue lives and piclists isn't
// changed; null means no such list.
const PicList* Catalogue::piclist(const std::string& name) const {
    for (const auto& l : piclists)
        if (l.name == name) return &l;
    return nullptr;
}

const WaveList* Catalogue::wavelist(const std::string& name) const {
    for (const auto& l : wavelists)
        if (l.name == name) return &l;
    return nullptr;
}

Catalogue parse(const std::string& text, const std::string& filename) {
    Catalogue c;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    // Always throws, so the code after a failed check can rely on what was checked. It captures n
    // by reference and so names the line being read.
    auto fail = [&](const std::string& why) {
        throw std::runtime_error(filename + ":" + std::to_string(n) + ": " + why);
    };
    while (std::getline(in, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto hash = line.find('#');
        // A '#' starts a comment anywhere in a line, so no name or path can contain one.
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream ls(line);
        std::string word;
        // Blank and comment lines are skipped, but n has already counted them.
        if (!(ls >> word)) continue;
        if (word == "piclist") {
            PicList l;
            if (!(ls >> l.name >> l.file)) fail("piclist needs NAME FILE");
            c.piclists.push_back(l);
        } else if (word == "pic") {
            // back() on an empty vector is undefined, so a list must come first.
            if (c.piclists.empty()) fail("pic outside a piclist");
            Pic p;
            std::string key, size;
            if (!(ls >> p.name >> key >> size)) fail("pic needs NAME KEY WxH");
            if (key == "W") p.key = Key::White;
            else if (key == "B") p.key = Key::Black;
            else if (key == "opaque") p.key = Key::Opaque;
            else fail("unknown key '" + key + "'");
            auto x = size.find('x');
            if (x == std::string::npos) fail("size must be WxH");
            try {
                p.width = std::stoi(size.substr(0, x));
                p.height = std::stoi(size.substr(x + 1));
            } catch (...) {
                // Reached when a side has no number, as in "x48", or one too big for int.
                fail("size must be WxH");
            }
            if (p.width <= 0 || p.height <= 0) fail("size must be positive");
            p.line = n;
            // Names must differ only within one list; another list may use the same one.
            for (const auto& o : c.piclists.back().pics)
                if (o.name == p.name) fail("picture '" + p.name + "' listed twice");
            c.piclists.back().pics.push_back(p);
        } else if (word == "wavelist") {
            WaveList l;
            if (!(ls >> l.name >> l.file)) fail("wavelist needs NAME FILE");
            c.wavelists.push_back(l);
        } else if (word == "wave") {
            if (c.wavelists.empty()) fail("wave outside a wavelist");
            Wave w;
            std::string loop;
            if (!(ls >> w.index >> w.name >> loop)) fail("wave needs INDEX NAME loop|once");
            if (loop != "loop" && loop != "once") fail("wave must be loop or once");
            w.looped = loop == "loop";
            w.line = n;
            // The index must equal the number of waves already in this list (0, then 1), so it is
            // also the position in the vector.
            if (w.index != (int)c.wavelists.back().waves.size())
                fail("waves must be listed in index order from 0");
            c.wavelists.back().waves.push_back(w);
        } else if (word == "music") {
            if (!(ls >> c.music)) fail("music needs FILE");
        } else if (word == "terrain") {
            std::string f;
            if (!(ls >> f)) fail("terrain needs FILE");
            c.terrains.push_back(f);
        } else if (word == "progress") {
            if (!(ls >> c.progress_file >> c.progress_value)) fail("progress needs FILE VALUE");
        } else {
            fail("unknown entry '" + word + "'");
        }
    }
    return c;
}

Catalogue load(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read the catalogue " + path);
    std::stringstream ss;
    ss << f.rdbuf();
    return parse(ss.str(), path);
}

}  // namespace catalogue
