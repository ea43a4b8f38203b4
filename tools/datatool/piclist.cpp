#include "piclist.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <future>
#include <thread>

#include "build.h"
#include "raster.h"
#include "terrain.h"

namespace datatool {

namespace {

const char kMagic[8] = {'V', 'Y', 'S', 'P', 'I', 'C', '1', '\0'};

void put_u16(std::vector<uint8_t>& o, uint32_t v) {
    o.push_back(v & 255);
    o.push_back((v >> 8) & 255);
}
void put_u32(std::vector<uint8_t>& o, uint32_t v) {
    for (int i = 0; i < 4; ++i) o.push_back((v >> (8 * i)) & 255);
}

std::string xml_escape(const std::string& s) {
    std::string o;
    for (char c : s) {
        switch (c) {
            case '&': o += "&amp;"; break;
            case '<': o += "&lt;"; break;
            case '>': o += "&gt;"; break;
            case '"': o += "&quot;"; break;
            default: o += c;
        }
    }
    return o;
}

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

}  // namespace

std::vector<uint8_t> encode_piclist(const std::vector<PicItem>& items) {
    std::vector<uint8_t> o(kMagic, kMagic + 8);
    put_u32(o, static_cast<uint32_t>(items.size()));
    for (const auto& it : items) {
        put_u16(o, static_cast<uint32_t>(it.name.size()));
        o.insert(o.end(), it.name.begin(), it.name.end());
        o.push_back(it.transparent ? 1 : 0);
        o.insert(o.end(), it.key, it.key + 3);
        put_u32(o, static_cast<uint32_t>(it.png.size()));
        o.insert(o.end(), it.png.begin(), it.png.end());
    }
    return o;
}

std::vector<PicItem> decode_piclist(const std::string& d, const std::string& source) {
    size_t pos = 0;
    auto need = [&](size_t n) {
        if (d.size() - pos < n) throw Error(source + ": truncated picture list");
    };
    auto u8 = [&]() -> uint32_t { need(1); return static_cast<uint8_t>(d[pos++]); };
    auto u16 = [&]() { uint32_t v = u8(); return v | (u8() << 8); };
    auto u32 = [&]() { uint32_t v = u16(); return v | (u16() << 16); };
    need(8);
    if (std::memcmp(d.data(), kMagic, 8) != 0) throw Error(source + ": not a picture list (bad magic)");
    pos = 8;
    uint32_t n = u32();
    std::vector<PicItem> items;
    for (uint32_t i = 0; i < n; ++i) {
        PicItem it;
        uint32_t len = u16();
        need(len);
        it.name = d.substr(pos, len);
        pos += len;
        it.transparent = u8() != 0;
        for (auto& k : it.key) k = static_cast<uint8_t>(u8());
        uint32_t plen = u32();
        need(plen);
        it.png.assign(d.begin() + static_cast<std::ptrdiff_t>(pos), d.begin() + static_cast<std::ptrdiff_t>(pos + plen));
        pos += plen;
        items.push_back(std::move(it));
    }
    if (pos != d.size()) throw Error(source + ": trailing bytes after the last picture");
    return items;
}

void set_key(PicItem& item, catalogue::Key key) {
    item.transparent = key != catalogue::Key::Opaque;
    uint8_t v = key == catalogue::Key::White ? 255 : 0;
    std::fill(item.key, item.key + 3, v);
}

std::string placeholder_svg(const std::string& list, const catalogue::Pic& pic) {
    const double w = pic.width, h = pic.height;
    const bool full = pic.width >= kScreenWidth && pic.height >= kScreenHeight;
    const bool opaque = pic.key == catalogue::Key::Opaque;
    // Colours stay clear of pure white and pure black, the key colours.
    std::string fill, stroke, ink, label = pic.name;
    if (full && opaque) {
        fill = "#2f5f7f", stroke = "#9fd0ef", ink = "#e8f4fc";
        label = list + "/" + pic.name;
    } else if (full) {
        fill = "none", stroke = "#e0a020", ink = "#e0a020";
        label = list + "/" + pic.name;
    } else {
        fill = "#c8508c", stroke = "#3c1428", ink = "#2a0e1c";
    }
    double sw = std::max(1.0, std::min(w, h) / 40.0);
    if (full && !opaque) sw = 6;
    double fs = std::min(h * 0.3, w * 0.9 / (0.62 * static_cast<double>(std::max<size_t>(label.size(), 1))));
    if (full && !opaque) fs = 28;
    double tx = w / 2, ty = h / 2;
    const char* anchor = "middle";
    if (full && !opaque) tx = 16, ty = 40, anchor = "start";
    std::string s;
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(pic.width) + "\" height=\"" +
         std::to_string(pic.height) + "\">";
    s += "<rect x=\"" + num(sw / 2) + "\" y=\"" + num(sw / 2) + "\" width=\"" + num(w - sw) + "\" height=\"" +
         num(h - sw) + "\" fill=\"" + fill + "\" stroke=\"" + stroke + "\" stroke-width=\"" + num(sw) + "\"/>";
    if (full && opaque)  // a diagonal cross, so a stray placeholder backdrop is obvious in play
        s += "<path d=\"M0 0L" + num(w) + " " + num(h) + "M" + num(w) + " 0L0 " + num(h) + "\" stroke=\"" + stroke +
             "\" stroke-width=\"2\" opacity=\"0.5\"/>";
    s += "<text x=\"" + num(tx) + "\" y=\"" + num(ty) + "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"" +
         num(fs) + "\" font-weight=\"bold\" text-anchor=\"" + anchor + "\" dominant-baseline=\"central\" fill=\"" + ink +
         "\">" + xml_escape(label) + "</text>";
    s += "</svg>";
    return s;
}

void build_piclists(const catalogue::Catalogue& cat, const BuildOptions& opt) {
    for (const auto& list : cat.piclists) {
        fs::path dir = opt.assets / "pictures" / list.name;
        fs::path out = opt.out / list.file;
        Inputs in;
        in.add(opt.assets / "catalogue.txt");
        in.add(opt.self);
        in.add(dir);
        // Per picture: the expanded SVG text, or empty for a placeholder.
        std::vector<std::string> texts(list.pics.size());
        std::vector<std::string> sources(list.pics.size());
        std::vector<char> have(list.pics.size(), 0);
        int placeholders = 0;
        for (size_t i = 0; i < list.pics.size(); ++i) {
            fs::path src = dir / (list.pics[i].name + ".svg");
            sources[i] = src.string();
            if (!fs::exists(src)) {
                if (opt.strict) throw Error("missing source " + src.string() + " (picture '" + list.pics[i].name +
                                            "' of " + list.file + ")");
                ++placeholders;
                continue;
            }
            in.add(src);
            have[i] = 1;
            texts[i] = include_terrain(read_file(src), src.string(), opt.assets, opt.strict, in);
        }
        if (placeholders > 0)
            std::fprintf(stderr, "vysadek-data: warning: %s: %d of %zu pictures are placeholders (no source under %s)\n",
                         list.file.c_str(), placeholders, list.pics.size(), dir.string().c_str());
        if (!in.stale(out)) continue;

        std::vector<PicItem> items(list.pics.size());
        auto make = [&](size_t i) {
            const auto& pic = list.pics[i];
            RenderOptions ro;
            ro.opaque_black = pic.key == catalogue::Key::Opaque;
            Image img;
            if (!have[i]) {
                ro.width = pic.width;
                ro.height = pic.height;
                img = render_svg(placeholder_svg(list.name, pic), sources[i], ro);
            } else {
                img = render_svg(texts[i], sources[i], ro);
            }
            items[i].name = pic.name;
            set_key(items[i], pic.key);
            items[i].png = encode_png(img);
        };
        // Two workers: the pictures are independent and rasterising is the
        // slow part of the build.
        std::atomic<size_t> next{0};
        auto worker = [&]() {
            for (size_t i; (i = next++) < items.size();) make(i);
        };
        auto helper = std::async(std::launch::async, worker);
        std::exception_ptr failed;
        try {
            worker();
        } catch (...) {
            failed = std::current_exception();
            next = items.size();
        }
        try {
            helper.get();
        } catch (...) {
            if (!failed) failed = std::current_exception();
        }
        if (failed) std::rethrow_exception(failed);
        write_file(out, encode_piclist(items));
    }
}

}  // namespace datatool
