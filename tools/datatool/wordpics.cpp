// The words in pictures, in every language. A picture's words are its SVG's
// <text> elements; another language's picture is drawn from the same SVG with
// each text replaced by its translation (po/LANG.po, msgctxt "obrázek"), in
// the same font, size and place. A translation longer than its room is
// fitted by rule: first the letters closer (at most 2 px tighter), then the
// size smaller (at most to 80 %); what still does not fit stops the build.
//
// A text's room: the picture's width from where the text stands, as its
// anchor grows it (start: to the right edge; middle: both ways to the nearer
// edge; end: to the left edge), less an 8 px margin; never less than the
// Czech text's own width. Where the art frames the words more tightly (a
// plate, a sign), the <text> says so with data-room="WIDTH".
#include <cairo.h>
#include <gio/gio.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "build.h"
#include "piclist.h"
#include "raster.h"
#include "terrain.h"

namespace datatool {

namespace {

constexpr double margin = 8, max_tighter = 2, spacing_step = 0.5, min_scale = 0.8, scale_step = 0.02;

// One <text> element of an SVG: where its start tag and content lie.
struct Word {
    size_t tag_begin = 0, tag_end = 0;  // "<text" .. the '>' (exclusive)
    size_t end = 0;                     // where "</text>" starts
    std::string czech;                  // the content, entities undone
    double room = -1;                   // data-room, or -1
    double spacing = 0;                 // letter-spacing as given (0 when none)
    double size = -1;                   // font-size as given, or -1 (inherited)
};

std::string attribute(const std::string& tag, const std::string& name) {
    const std::string key = " " + name + "=\"";
    const size_t at = tag.find(key);
    if (at == std::string::npos) return "";
    const size_t v = at + key.size();
    return tag.substr(v, tag.find('"', v) - v);
}

std::string without_attribute(std::string tag, const std::string& name) {
    const std::string key = " " + name + "=\"";
    const size_t at = tag.find(key);
    if (at == std::string::npos) return tag;
    return tag.erase(at, tag.find('"', at + key.size()) + 1 - at);
}

std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        static const std::pair<const char*, char> names[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        bool known = false;
        for (const auto& [name, c] : names)
            if (s.compare(i, std::strlen(name), name) == 0) {
                out += c;
                i += std::strlen(name) - 1;
                known = true;
                break;
            }
        if (!known) out += '&';
    }
    return out;
}

std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

std::vector<Word> words_of(const std::string& svg, const std::string& source) {
    std::vector<Word> out;
    for (size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 5)) {
        const char next = at + 5 < svg.size() ? svg[at + 5] : '\0';
        if (next != ' ' && next != '>' && next != '\n' && next != '\t') continue;  // <textPath> and such
        Word w;
        w.tag_begin = at;
        w.tag_end = svg.find('>', at);
        w.end = svg.find("</text>", at);
        if (w.tag_end == std::string::npos || w.end == std::string::npos)
            throw Error(source + ": a <text> without its end");
        const std::string content = svg.substr(w.tag_end + 1, w.end - w.tag_end - 1);
        if (content.find('<') != std::string::npos)
            throw Error(source + ": a <text> holding elements (" + content + "): give each line its own <text>");
        w.czech = unescape(content);
        const std::string tag = svg.substr(at, w.tag_end - at);
        if (!attribute(tag, "id").empty()) throw Error(source + ": a <text> with an id: \"" + w.czech + "\"");
        if (const std::string r = attribute(tag, "data-room"); !r.empty()) w.room = std::atof(r.c_str());
        if (const std::string l = attribute(tag, "letter-spacing"); !l.empty()) w.spacing = std::atof(l.c_str());
        if (const std::string f = attribute(tag, "font-size"); !f.empty() && f.back() != '%') w.size = std::atof(f.c_str());
        out.push_back(w);
    }
    return out;
}

// Whether a text has words to translate: a letter (digits, arrows and
// signs are the same in every language).
bool has_letters(const std::string& s) {
    for (unsigned char c : s)
        if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
        else if (c >= 0xC3 && c <= 0xC5) return true;  // Latin letters with accents
    return false;
}

struct Fit {
    double tighter = 0, scale = 1;
};

// The SVG with every word's text and fit, each <text> with an id to measure.
std::string with_words(const std::string& svg, const std::vector<Word>& words, const std::vector<std::string>& texts,
                       const std::vector<Fit>& fits, bool ids) {
    std::string out;
    size_t from = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        const Word& w = words[i];
        out += svg.substr(from, w.tag_begin - from);
        std::string tag = svg.substr(w.tag_begin, w.tag_end - w.tag_begin);
        if (fits[i].tighter > 0) {
            tag = without_attribute(tag, "letter-spacing");
            char buf[48];
            std::snprintf(buf, sizeof buf, " letter-spacing=\"%.2f\"", w.spacing - fits[i].tighter);
            tag += buf;
        }
        if (fits[i].scale < 1) {
            char buf[48];
            if (w.size > 0) {
                tag = without_attribute(tag, "font-size");
                std::snprintf(buf, sizeof buf, " font-size=\"%.2f\"", w.size * fits[i].scale);
            } else {
                std::snprintf(buf, sizeof buf, " font-size=\"%.0f%%\"", fits[i].scale * 100);
            }
            tag += buf;
        }
        if (ids) tag += " id=\"vysadek-word-" + std::to_string(i) + "\"";
        out += tag + ">" + escape(texts[i]);
        from = w.end;
    }
    return out + svg.substr(from);
}

struct Box {
    double x = 0, w = 0;
};

// Every word's ink, in the picture's pixels.
std::vector<Box> measure(const std::string& svg, size_t count, int width, int height, const std::string& source) {
    GError* err = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &err);
    if (!h) {
        std::string m = err && err->message ? err->message : "unknown error";
        if (err) g_error_free(err);
        throw Error(source + ": not a readable SVG with its words: " + m);
    }
    std::vector<Box> out(count);
    const RsvgRectangle viewport{0, 0, double(width), double(height)};
    for (size_t i = 0; i < count; ++i) {
        RsvgRectangle ink{}, logical{};
        const std::string id = "#vysadek-word-" + std::to_string(i);
        if (!rsvg_handle_get_geometry_for_layer(h, id.c_str(), &viewport, &ink, &logical, &err)) {
            if (err) g_error_free(err);
            err = nullptr;
            continue;  // not drawn (inside <defs>): nothing to fit
        }
        out[i] = {ink.x, ink.width};
    }
    g_object_unref(h);
    return out;
}

// The SVG of picture `svg` in a language: its words translated and fitted.
std::string translate(const std::string& svg, const std::map<std::string, std::string>& words,
                      const std::string& source, int width, int height) {
    const std::vector<Word> found = words_of(svg, source);
    std::vector<std::string> czech, english;
    for (const Word& w : found) {
        czech.push_back(w.czech);
        if (!has_letters(w.czech)) {
            english.push_back(w.czech);
            continue;
        }
        auto it = words.find(w.czech);
        if (it == words.end()) throw Error(source + ": the words \"" + w.czech + "\" are not in po/cs.po");
        english.push_back(it->second);
    }
    std::vector<Fit> fits(found.size());
    const std::vector<Box> before = measure(with_words(svg, found, czech, fits, true), found.size(), width, height, source);
    // The room of each word, by where its anchor put it: compared with the
    // Czech box, the translation's box keeps its left edge (start), its
    // middle, or its right edge (end).
    std::vector<Box> now = measure(with_words(svg, found, english, fits, true), found.size(), width, height, source);
    std::vector<double> room(found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        const Box& b = before[i];
        const Box& a = now[i];
        double r;
        if (std::abs(a.x - b.x) < 1) r = width - b.x - margin;
        else if (std::abs((a.x + a.w) - (b.x + b.w)) < 1) r = b.x + b.w - margin;
        else r = 2 * std::min(b.x + b.w / 2, width - b.x - b.w / 2) - 2 * margin;
        room[i] = found[i].room > 0 ? found[i].room : std::max(r, b.w);
    }
    // Words of the same text (a caption and its shadow) get one fit.
    for (int round = 0;; ++round) {
        std::map<std::string, bool> too_wide;
        for (size_t i = 0; i < found.size(); ++i)
            if (now[i].w > room[i] + 0.5) too_wide[found[i].czech] = true;
        if (too_wide.empty()) break;
        for (size_t i = 0; i < found.size(); ++i) {
            if (!too_wide.count(found[i].czech)) continue;
            Fit& f = fits[i];
            if (f.tighter + spacing_step <= max_tighter + 1e-9) {
                f.tighter += spacing_step;
            } else if (f.scale - scale_step >= min_scale - 1e-9) {
                f.scale -= scale_step;
            } else {
                char buf[64];
                std::snprintf(buf, sizeof buf, "%.0f px wide in a room of %.0f px", now[i].w, room[i]);
                throw Error(source + ": \"" + english[i] + "\" (for \"" + found[i].czech + "\") does not fit: " + buf +
                            " at 80 % of its size and 2 px tighter; shorten it or give the <text> a data-room");
            }
        }
        now = measure(with_words(svg, found, english, fits, true), found.size(), width, height, source);
    }
    return with_words(svg, found, english, fits, false);
}

}  // namespace

void build_word_pictures(const catalogue::Catalogue& cat, const BuildOptions& opt) {
    if (opt.po.empty()) return;
    const std::vector<fs::path> pos = po_files(opt.po);
    Translations all;
    bool read = false;
    for (const auto& list : cat.piclists) {
        const fs::path czech_list = opt.out / list.file;
        const fs::path dir = opt.assets / "pictures" / list.name;
        // The pictures of the list that hold words.
        std::vector<size_t> with_words_at;
        std::vector<std::string> svgs(list.pics.size());
        for (size_t i = 0; i < list.pics.size(); ++i) {
            const fs::path src = dir / (list.pics[i].name + ".svg");
            std::error_code ec;
            if (!fs::exists(src, ec)) continue;
            svgs[i] = read_file(src);
            if (svgs[i].find("<text") != std::string::npos) with_words_at.push_back(i);
        }
        if (with_words_at.empty()) continue;
        if (!read) {
            all = read_translations(opt.po);
            read = true;
        }
        for (const auto& [code, words] : all) {
            if (code == "cs") continue;
            const fs::path out = opt.out / "data" / code / fs::path(list.file).filename();
            Inputs in;
            in.add(czech_list);
            in.add(dir);
            in.add(opt.po);
            in.add(opt.self);
            for (const auto& f : pos) in.add(f);
            for (size_t i : with_words_at) in.add(dir / (list.pics[i].name + ".svg"));
            if (!in.stale(out)) continue;
            const std::vector<PicItem> czech = decode_piclist(read_file(czech_list), czech_list.string());
            // The language's list holds only the pictures that differ from the
            // Czech ones; the game takes them over the Czech list by name.
            std::vector<PicItem> items;
            for (size_t i : with_words_at) {
                const catalogue::Pic& pic = list.pics[i];
                const fs::path src = dir / (pic.name + ".svg");
                Inputs terrain_inputs;
                const std::string expanded =
                    include_terrain(svgs[i], src.string(), opt.assets, opt.strict, terrain_inputs);
                auto item = std::find_if(czech.begin(), czech.end(), [&](const PicItem& p) { return p.name == pic.name; });
                if (item == czech.end())
                    throw Error(out.string() + ": picture '" + pic.name + "' is not in " + czech_list.string());
                RenderOptions ro;
                ro.opaque_black = pic.key == catalogue::Key::Opaque;
                const std::string svg = translate(expanded, words.pictures, src.string() + " (" + code + ")",
                                                  item->width, item->height);
                PicItem translated = make_item(pic.name, pic.key, render_svg(svg, src.string(), ro));
                // Words without letters (a mission's number) read the same.
                if (translated.pixels != item->pixels) items.push_back(std::move(translated));
            }
            if (items.empty()) {  // nothing to take over the Czech list
                std::error_code ec;
                fs::remove(out, ec);
                continue;
            }
            write_file(out, encode_piclist(std::move(items)));
        }
    }
}

}  // namespace datatool
