/*
 * Builds the 1-bit terrain maps and lets other SVG pictures include the same ground shapes. For a
 * map, the SVG is rendered, its alpha is cut into solid black and open white, and the result is
 * written as a BMP. For a picture, include_terrain replaces each <?terrain NAME?> with the content
 * of the map's "ground" element, which ground_content cuts out as text. If a map has no source, a
 * strict build throws, while others use a flat ground at the height from placeholder_ground_line,
 * so map and pictures agree.
 */
#include "terrain.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>

#include "build.h"

namespace datatool {

// The file name without directory and extension, so "poz1.bmp" gives "poz1". This name finds the
// map's SVG source, its markers and its placeholder height.
std::string terrain_name(const std::string& file) { return fs::path(file).stem().string(); }

int placeholder_ground_line(const std::string& name) {
    // Where the soldier of each map starts or lands, so that a game built
    // without terrain sources can still be walked.
    static const std::map<std::string, int> lines = {
        {"poz1", 500},   {"poz2_1", 723}, {"poz3_1", 690}, {"poz4_1", 599},
        {"poz5_1", 440}, {"poz6_1", 623},
    };
    auto it = lines.find(name);
    // Maps not in the table get their ground at row 700.
    return it == lines.end() ? 700 : it->second;
}

std::string placeholder_ground_svg(const std::string& name) {
    int g = placeholder_ground_line(name);
    // Covers the same rows that build_terrains fills for a missing source: for "poz1", row 500
    // down to the bottom.
    return "<rect x=\"0\" y=\"" + std::to_string(g) + "\" width=\"" + std::to_string(kScreenWidth) +
           "\" height=\"" + std::to_string(kScreenHeight - g) + "\" fill=\"#000\"/>";
}

namespace {

// A minimal XML scanner: enough to find one element and its matching end tag
// in a well-formed SVG file.
struct Scanner {
    // References, not copies: both strings must outlive the scanner.
    const std::string& s;
    const std::string& source;
    size_t pos = 0;

    [[noreturn]] void fail(const std::string& why) const {
        // Line number of the current position, for the message.
        int line = 1;
        for (size_t i = 0; i < pos && i < s.size(); ++i)
            if (s[i] == '\n') ++line;
        throw Error(source + ":" + std::to_string(line) + ": " + why);
    }
    void skip_past(const char* end) {
        size_t e = s.find(end, pos);
        // `pos` has not moved yet, so the message gives the line where the markup was opened.
        if (e == std::string::npos) fail(std::string("unterminated markup, no '") + end + "'");
        pos = e + std::strlen(end);
    }
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

// Counts open elements in `depth` and returns the raw text between the ground element's tags. In
// <svg><g id="ground"><rect/></g></svg>, svg makes depth 1, g sets ground_depth and depth to 2,
// the self-closing rect changes nothing, and </g> brings depth back to 1, so "<rect/>" is
// returned.
std::string ground_content(const std::string& s, const std::string& source) {
    Scanner sc{s, source};
    int depth = 0;
    int ground_depth = -1;  // depth of the ground element's content, once found
    size_t content_start = 0;
    while (true) {
        sc.pos = s.find('<', sc.pos);
        if (sc.pos == std::string::npos) break;
        size_t tag_start = sc.pos;
        // Comments and CDATA are tested before the general "<!" case, which would match them too.
        // Skipping them whole keeps tags inside them out of the depth count.
        if (s.compare(sc.pos, 4, "<!--") == 0) {
            sc.skip_past("-->");
        } else if (s.compare(sc.pos, 9, "<![CDATA[") == 0) {
            sc.skip_past("]]>");
        } else if (s.compare(sc.pos, 2, "<?") == 0) {
            sc.skip_past("?>");
        } else if (s.compare(sc.pos, 2, "<!") == 0) {  // DOCTYPE, maybe with [ internal subset ]
            // A '>' inside the bracketed subset ends a declaration there, not the DOCTYPE.
            int brackets = 0;
            for (; sc.pos < s.size(); ++sc.pos) {
                if (s[sc.pos] == '[') ++brackets;
                else if (s[sc.pos] == ']') --brackets;
                else if (s[sc.pos] == '>' && brackets <= 0) break;
            }
            if (sc.pos >= s.size()) sc.fail("unterminated <!DOCTYPE");
            ++sc.pos;
        } else if (s.compare(sc.pos, 2, "</") == 0) {
            sc.skip_past(">");
            --depth;
            // Elements are matched by depth alone; the names of end tags are not compared.
            if (ground_depth >= 0 && depth == ground_depth - 1)
                return s.substr(content_start, tag_start - content_start);
            if (depth < 0) sc.fail("unbalanced end tag");
        } else {
            // A start tag: name, attributes, then > or />.
            ++sc.pos;
            while (sc.pos < s.size() && !is_space(s[sc.pos]) && s[sc.pos] != '>' && s[sc.pos] != '/') ++sc.pos;
            bool is_ground = false, self_closing = false;
            while (true) {
                while (sc.pos < s.size() && is_space(s[sc.pos])) ++sc.pos;
                if (sc.pos >= s.size()) sc.fail("unterminated start tag");
                if (s[sc.pos] == '>') {
                    ++sc.pos;
                    break;
                }
                if (s[sc.pos] == '/') {
                    if (s.compare(sc.pos, 2, "/>") != 0) sc.fail("stray '/' in a start tag");
                    sc.pos += 2;
                    self_closing = true;
                    break;
                }
                size_t name_start = sc.pos;
                while (sc.pos < s.size() && !is_space(s[sc.pos]) && s[sc.pos] != '=' && s[sc.pos] != '>') ++sc.pos;
                std::string attr = s.substr(name_start, sc.pos - name_start);
                while (sc.pos < s.size() && is_space(s[sc.pos])) ++sc.pos;
                if (sc.pos >= s.size() || s[sc.pos] != '=') sc.fail("attribute '" + attr + "' without a value");
                ++sc.pos;
                while (sc.pos < s.size() && is_space(s[sc.pos])) ++sc.pos;
                if (sc.pos >= s.size() || (s[sc.pos] != '"' && s[sc.pos] != '\'')) sc.fail("unquoted attribute value");
                // The value runs to the same quote character that opened it, so a '>' or '/'
                // inside it does not end the tag.
                char q = s[sc.pos++];
                size_t end = s.find(q, sc.pos);
                if (end == std::string::npos) sc.fail("unterminated attribute value");
                // The whole value has to match; "ground2" does not count.
                if (attr == "id" && s.compare(sc.pos, end - sc.pos, "ground") == 0 && end - sc.pos == 6)
                    is_ground = true;
                sc.pos = end + 1;
            }
            // The first element with this id wins. A self-closing one is valid and means empty
            // ground, not an error.
            if (is_ground && ground_depth < 0) {
                if (self_closing) return {};
                // `depth` does not include this element yet, hence the + 1; it is raised just
                // below.
                ground_depth = depth + 1;
                content_start = sc.pos;
            }
            if (!self_closing) ++depth;
        }
    }
    if (ground_depth >= 0) throw Error(source + ": the element with id=\"ground\" is not closed");
    throw Error(source + ": no element with id=\"ground\" (the terrain's solid shapes)");
}

std::string include_terrain(const std::string& svg, const std::string& source, const fs::path& assets,
                            bool strict, Inputs& deps) {
    static const std::string opener = "<?terrain";
    size_t at = svg.find(opener);
    // Text without the instruction comes back unchanged and adds no inputs.
    if (at == std::string::npos) return svg;
    // The directory is an input too, because a source appearing or vanishing there changes the
    // result.
    deps.add(assets / "terrain");
    std::string out;
    size_t done = 0;
    // A map included several times is read and cut only once per call.
    std::map<std::string, std::string> cache;
    while (at != std::string::npos) {
        size_t end = svg.find("?>", at);
        if (end == std::string::npos) throw Error(source + ": unterminated <?terrain ...?>");
        std::string name = svg.substr(at + opener.size(), end - at - opener.size());
        while (!name.empty() && is_space(name.front())) name.erase(name.begin());
        while (!name.empty() && is_space(name.back())) name.pop_back();
        // A space must follow the opener, so <?terrainpoz1?> is refused.
        bool ok = !name.empty() && is_space(svg[at + opener.size()]);
        // With '/' and '.' excluded, the name can only mean a file directly in the terrain
        // directory.
        for (char c : name)
            if (!(isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) ok = false;
        if (!ok) throw Error(source + ": <?terrain NAME?> needs the name of a map under assets/terrain/, got '" +
                             svg.substr(at, end + 2 - at) + "'");
        auto cached = cache.find(name);
        if (cached == cache.end()) {
            fs::path tsrc = assets / "terrain" / (name + ".svg");
            std::string ground;
            if (fs::exists(tsrc)) {
                deps.add(tsrc);
                ground = ground_content(read_file(tsrc), tsrc.string());
            } else if (strict) {
                throw Error(source + ": missing source " + tsrc.string() + " (included by <?terrain " + name + "?>)");
            } else {
                ground = placeholder_ground_svg(name);
            }
            // The group carries a class, so the including picture can style the shapes with its
            // own CSS.
            cached = cache.emplace(name, "<g class=\"terrain\">" + ground + "</g>").first;
        }
        out.append(svg, done, at - done);
        out += cached->second;
        done = end + 2;
        // The search goes on in the original text after this instruction; inserted ground is not
        // scanned for further ones.
        at = svg.find(opener, done);
    }
    out.append(svg, done, std::string::npos);
    return out;
}

Image threshold_terrain(const Image& cov) {
    Image out = cov;
    for (size_t i = 0; i < out.rgba.size(); i += 4) {
        // Only alpha decides and the drawn colour is ignored: 128 and above is solid, 127 is open,
        // so a smoothed edge is cut at about half coverage.
        uint8_t v = cov.rgba[i + 3] >= 128 ? 0 : 255;
        out.rgba[i] = out.rgba[i + 1] = out.rgba[i + 2] = v;
        out.rgba[i + 3] = 255;
    }
    return out;
}

void build_terrains(const catalogue::Catalogue& cat, const BuildOptions& opt) {
    int placeholders = 0;
    for (const auto& file : cat.terrains) {
        std::string name = terrain_name(file);
        fs::path src = opt.assets / "terrain" / (name + ".svg");
        fs::path out = opt.out / file;
        bool have = fs::exists(src);
        if (!have) {
            if (opt.strict) throw Error("missing source " + src.string() + " (terrain map " + file + ")");
            // Counted before the staleness check, so the warning also covers placeholder maps that
            // need no rewriting.
            ++placeholders;
        }
        Inputs in;
        in.add(src);
        in.add(opt.assets / "terrain");
        in.add(opt.assets / "catalogue.txt");
        in.add(opt.self);
        if (!in.stale(out)) continue;

        Image cov;
        if (have) {
            // Default options: the SVG's own size on a transparent canvas, which makes alpha the
            // coverage that threshold_terrain needs.
            cov = render_svg(read_file(src), src.string(), {});
            if (cov.width != kScreenWidth || cov.height != kScreenHeight)
                throw Error(src.string() + ": a terrain map must be " + std::to_string(kScreenWidth) + " x " +
                            std::to_string(kScreenHeight) + ", not " + std::to_string(cov.width) + " x " +
                            std::to_string(cov.height));
        } else {
            cov.width = kScreenWidth;
            cov.height = kScreenHeight;
            // Alpha 0 everywhere is open space; the rows from the ground line down then get 255
            // and pass the threshold as solid.
            cov.rgba.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight * 4, 0);
            for (int y = placeholder_ground_line(name); y < kScreenHeight; ++y)
                for (int x = 0; x < kScreenWidth; ++x) cov.at(x, y)[3] = 255;
        }
        write_file(out, encode_bmp1(threshold_terrain(cov)));
    }
    if (placeholders > 0)
        std::fprintf(stderr, "vysadek-data: warning: %d of %zu terrain maps are flat placeholders (no source under %s)\n",
                     placeholders, cat.terrains.size(), (opt.assets / "terrain").string().c_str());
}

}  // namespace datatool
