/*
 * Converts SVG pictures into the game's packed picture lists and reads such lists back. For each
 * stale list, build_piclists renders every source, or a generated placeholder, then make_item
 * turns the image into stored pixels and pack_item compresses them; two threads share this work.
 * encode_piclist then joins the items in catalogue order. Reading goes the other way through
 * decode_piclist and unpack, and straight turns stored pixels back into an ordinary image. Width
 * and height must be set before an item is packed or unpacked, since buffer sizes follow from
 * them.
 */
#include "piclist.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <future>
#include <thread>

#include <webp/decode.h>
#include <webp/encode.h>
#include <zstd.h>

#include "build.h"
#include "picture_format.h"
#include "raster.h"
#include "terrain.h"

namespace datatool {

namespace {

const char* const kMagic = plat::picture_list_magic;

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

// Only a White key gives 255 in each key byte; other keys give 0, Opaque included, where the
// transparent flag is what tells it apart from a black key. The key is also passed to stored_pixel
// as one 0xRRGGBB word.
PicItem make_item(const std::string& name, catalogue::Key key, const Image& img) {
    PicItem it;
    it.name = name;
    it.transparent = key != catalogue::Key::Opaque;
    std::fill(it.key, it.key + 3, static_cast<uint8_t>(key == catalogue::Key::White ? 255 : 0));
    const uint32_t k = static_cast<uint32_t>(it.key[0]) << 16 | static_cast<uint32_t>(it.key[1]) << 8 | it.key[2];
    it.width = img.width;
    it.height = img.height;
    it.pixels.resize(static_cast<size_t>(img.width) * static_cast<size_t>(img.height));
    for (size_t i = 0; i < it.pixels.size(); ++i) {
        const uint8_t* p = &img.rgba[i * 4];
        it.pixels[i] = plat::stored_pixel(p[0], p[1], p[2], p[3], it.transparent, k);
    }
    return it;
}

// Undoes the alpha premultiplication of the stored pixels, rounding to nearest: a channel of 64 at
// alpha 128 gives (64 * 255 + 64) / 128 = 128. Zero alpha gives black, which avoids dividing by
// zero, and the cap at 255 covers a channel larger than its alpha.
Image straight(const PicItem& it) {
    Image img;
    img.width = it.width;
    img.height = it.height;
    img.rgba.resize(it.pixels.size() * 4);
    for (size_t i = 0; i < it.pixels.size(); ++i) {
        const uint32_t v = it.pixels[i], a = v >> 24;
        uint8_t* p = &img.rgba[i * 4];
        for (int c = 0; c < 3; ++c) {
            const uint32_t pm = (v >> (16 - 8 * c)) & 255;
            p[c] = static_cast<uint8_t>(a == 0 ? 0 : std::min<uint32_t>(255, (pm * 255 + a / 2) / a));
        }
        p[3] = static_cast<uint8_t>(a);
    }
    return img;
}

namespace {

// A negative side becomes a huge unsigned number and fails the first tests. The product is taken
// in 64 bits so that it cannot wrap below the limit.
void check_size(const PicItem& it) {
    if (static_cast<uint32_t>(it.width) > plat::max_picture_side ||
        static_cast<uint32_t>(it.height) > plat::max_picture_side ||
        uint64_t(it.width) * uint64_t(it.height) > plat::max_picture_pixels)
        throw Error("picture '" + it.name + "' is " + std::to_string(it.width) + " x " +
                    std::to_string(it.height) + " pixels, more than the game draws (at most 1024 x 768)");
}

std::vector<uint8_t> pack_zstd(const PicItem& it) {
    const size_t raw = it.pixels.size() * 4;
    // The buffer starts at zstd's worst-case size, so incompressible pixels still fit, and is cut
    // to the real length afterwards.
    std::vector<uint8_t> packed(ZSTD_compressBound(raw));
    ZSTD_CCtx* cctx = ZSTD_createCCtx();
    if (!cctx) throw Error("out of memory packing pictures");
    // Level 9 unpacks at several GB/s; the checksum lets the game refuse
    // damaged pixels.
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, 9);
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, 1);
    const size_t n = ZSTD_compress2(cctx, packed.data(), packed.size(), it.pixels.data(), raw);
    // The context is freed before the result is tested, so the throw below does not leak it.
    ZSTD_freeCCtx(cctx);
    if (ZSTD_isError(n)) throw Error("cannot pack picture '" + it.name + "': " + ZSTD_getErrorName(n));
    packed.resize(n);
    return packed;
}

// libwebp's lossless effort, 0 (fastest) to 9 (smallest).
constexpr int kWebpLevel = 6;

std::vector<uint8_t> pack_webp(const PicItem& it) {
    WebPConfig config;
    if (!WebPConfigInit(&config) || !WebPConfigLosslessPreset(&config, kWebpLevel))
        throw Error("libwebp refuses its own settings (another version than the headers?)");
    // Exact: the colour of a pixel with zero alpha is kept as it is, not
    // replaced by whatever packs best, so every stored pixel comes back.
    config.exact = 1;
    WebPPicture pic;
    if (!WebPPictureInit(&pic)) throw Error("libwebp refuses its own picture (another version than the headers?)");
    // This must be set before WebPPictureAlloc, which allocates either ARGB or YUV planes
    // according to it.
    pic.use_argb = 1;
    pic.width = it.width;
    pic.height = it.height;
    if (!WebPPictureAlloc(&pic)) throw Error("out of memory packing picture '" + it.name + "'");
    // WebP's "ARGB" word is the stored pixel itself, 0xAARRGGBB.
    for (int y = 0; y < it.height; ++y)
        std::memcpy(pic.argb + static_cast<size_t>(y) * static_cast<size_t>(pic.argb_stride),
                    it.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(it.width),
                    static_cast<size_t>(it.width) * 4);
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    pic.writer = WebPMemoryWrite;
    pic.custom_ptr = &writer;
    const bool ok = WebPEncode(&config, &pic) != 0;
    // The error code is taken out first so that the picture and the writer can both be released
    // before any throw.
    const int error = pic.error_code;
    WebPPictureFree(&pic);
    std::vector<uint8_t> packed(writer.mem, writer.mem + (ok ? writer.size : 0));
    WebPMemoryWriterClear(&writer);
    if (!ok) throw Error("cannot pack picture '" + it.name + "' as WebP (libwebp error " + std::to_string(error) + ")");
    return packed;
}

// Unpacks `packed` (one item's data after its size) into `it.pixels`;
// returns an empty string or what is wrong.
std::string unpack(PicItem& it, const uint8_t* packed, size_t n) {
    // The width and height come before `packed` and have been read by the caller, so their eight
    // bytes are taken off the header size.
    if (n < plat::picture_header_size - 8) return "has no codec";
    const uint32_t crc = packed[1] | packed[2] << 8 | packed[3] << 16 | static_cast<uint32_t>(packed[4]) << 24;
    const uint8_t* data = packed + 5;
    const size_t size = n - 5;
    // The buffer is sized from the item's width and height, which the caller must have set and
    // limited beforehand.
    it.pixels.assign(static_cast<size_t>(it.width) * static_cast<size_t>(it.height), 0);
    const size_t bytes = it.pixels.size() * 4;
    switch (static_cast<plat::PictureCodec>(packed[0])) {
        case plat::PictureCodec::zstd: {
            const size_t got = ZSTD_decompress(it.pixels.data(), bytes, data, size);
            // A frame that unpacks to fewer bytes than the header's size promises is refused as
            // well; one that unpacks to more fails inside zstd because the buffer is full.
            if (ZSTD_isError(got) || got != bytes) return "cannot be unpacked";
            break;
        }
        case plat::PictureCodec::webp: {
            int w = 0, h = 0;
            // The stream's own size is compared before decoding because the buffer and the row
            // stride come from the item's header.
            if (!WebPGetInfo(data, size, &w, &h) || w != it.width || h != it.height)
                return "is a WebP of another size than its header's";
            // Blue, green, red, alpha in memory order is the word 0xAARRGGBB on a little-endian
            // machine, the same layout as the stored pixels.
            if (!WebPDecodeBGRAInto(data, size, reinterpret_cast<uint8_t*>(it.pixels.data()), bytes, it.width * 4))
                return "cannot be unpacked";
            break;
        }
        default:
            return "has an unknown codec " + std::to_string(packed[0]);
    }
    // The checksum covers the unpacked pixels, not the compressed bytes, so one test serves both
    // codecs.
    if (plat::picture_crc32(it.pixels.data(), bytes) != crc) return "does not match its checksum";
    return "";
}

}  // namespace

// Compresses the pixels with both codecs and keeps the smaller result, zstd on a tie. The result
// is one codec byte, four checksum bytes and the compressed data; encode_piclist adds the width
// and height in front.
void pack_item(PicItem& it) {
    check_size(it);
    std::vector<uint8_t> zstd = pack_zstd(it), webp = pack_webp(it);
    const bool use_webp = webp.size() < zstd.size();
    const std::vector<uint8_t>& data = use_webp ? webp : zstd;
    const uint32_t crc = plat::picture_crc32(it.pixels.data(), it.pixels.size() * 4);
    std::vector<uint8_t> packed;
    packed.reserve(5 + data.size());
    packed.push_back(static_cast<uint8_t>(use_webp ? plat::PictureCodec::webp : plat::PictureCodec::zstd));
    put_u32(packed, crc);
    packed.insert(packed.end(), data.begin(), data.end());
    if (use_webp) {
        // The game draws what WebP unpacks: it must be the very pixels.
        PicItem back;
        back.name = it.name;
        // unpack takes the size from the item, so it has to be filled in before the trial run.
        back.width = it.width;
        back.height = it.height;
        const std::string problem = unpack(back, packed.data(), packed.size());
        if (!problem.empty() || back.pixels != it.pixels)
            throw Error("picture '" + it.name + "' does not come back from WebP pixel for pixel");
    }
    it.packed = std::move(packed);
}

// The items are taken by value because any that are still unpacked get packed here.
std::vector<uint8_t> encode_piclist(std::vector<PicItem> items) {
    std::vector<uint8_t> o(kMagic, kMagic + 8);
    put_u32(o, static_cast<uint32_t>(items.size()));
    for (auto& it : items) {
        check_size(it);
        // Data that is already packed is written as it stands, so code that changes an item's
        // pixels must clear `packed` or the old picture is written.
        if (it.packed.empty()) pack_item(it);
        put_u16(o, static_cast<uint32_t>(it.name.size()));
        o.insert(o.end(), it.name.begin(), it.name.end());
        o.push_back(it.transparent ? 1 : 0);
        o.insert(o.end(), it.key, it.key + 3);
        // The length counts the width and height too: 100 compressed bytes make 105 packed bytes
        // and a length of 113.
        put_u32(o, static_cast<uint32_t>(8 + it.packed.size()));
        put_u32(o, static_cast<uint32_t>(it.width));
        put_u32(o, static_cast<uint32_t>(it.height));
        o.insert(o.end(), it.packed.begin(), it.packed.end());
    }
    return o;
}

std::vector<PicItem> decode_piclist(const std::string& d, const std::string& source) {
    size_t pos = 0;
    auto need = [&](size_t n) {
        // The position moves only past bytes already checked, so it never exceeds the size and the
        // subtraction cannot wrap.
        if (d.size() - pos < n) throw Error(source + ": truncated picture list");
    };
    auto u8 = [&]() -> uint32_t { need(1); return static_cast<uint8_t>(d[pos++]); };
    // The low byte is read in a statement of its own because the two operands of | have no fixed
    // order of evaluation; u32 does the same with its halves.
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
        // Once the whole payload is known to be present and at least a header long, the size
        // fields and the compressed data can be read without leaving this picture.
        need(plen);
        const size_t end = pos + plen;
        if (plen < plat::picture_header_size) throw Error(source + ": picture '" + it.name + "' has no size");
        it.width = static_cast<int>(u32());
        it.height = static_cast<int>(u32());
        // Sizes above the int range turn negative in the cast and are refused here too. The test
        // comes before unpack, which allocates width times height pixels.
        if (it.width <= 0 || it.height <= 0 || static_cast<uint32_t>(it.width) > plat::max_picture_side ||
            static_cast<uint32_t>(it.height) > plat::max_picture_side)
            throw Error(source + ": picture '" + it.name + "' has a size out of range");
        const auto* packed = reinterpret_cast<const uint8_t*>(d.data() + pos);
        const std::string problem = unpack(it, packed, end - pos);
        if (!problem.empty()) throw Error(source + ": picture '" + it.name + "' " + problem);
        // Keeping the packed bytes lets encode_piclist write an unchanged item again without
        // compressing it anew.
        it.packed.assign(packed, packed + (end - pos));
        pos = end;
        items.push_back(std::move(it));
    }
    if (pos != d.size()) throw Error(source + ": trailing bytes after the last picture");
    return items;
}

// Draws a labelled box of the catalogue's size in one of three styles: a filled backdrop with a
// cross for opaque pictures that cover the screen, a bare frame for keyed ones that cover it, and
// a filled box for the rest.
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
    // The text takes the smaller of a height limit and a width limit that shrinks as the label
    // grows: 100 x 40 with five letters gives min(12, 29.03) = 12. An empty label counts as one
    // letter to avoid dividing by zero.
    double fs = std::min(h * 0.3, w * 0.9 / (0.62 * static_cast<double>(std::max<size_t>(label.size(), 1))));
    if (full && !opaque) fs = 28;
    double tx = w / 2, ty = h / 2;
    const char* anchor = "middle";
    if (full && !opaque) tx = 16, ty = 40, anchor = "start";
    std::string s;
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(pic.width) + "\" height=\"" +
         std::to_string(pic.height) + "\">";
    // A stroke is centred on its path, so the rectangle is inset by half the stroke width to keep
    // the frame inside the picture: a stroke of 6 starts at 3 and covers 0 to 6.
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
            // include_terrain is handed the input set as well, so every source is expanded before
            // the stale test below, even when nothing ends up being rebuilt.
            texts[i] = include_terrain(read_file(src), src.string(), opt.assets, opt.strict, in);
        }
        if (placeholders > 0)
            std::fprintf(stderr, "vysadek-data: warning: %s: %d of %zu pictures are placeholders (no source under %s)\n",
                         list.file.c_str(), placeholders, list.pics.size(), dir.string().c_str());
        // The test follows the warning, so placeholders are reported on every build and not only
        // when the list is rewritten.
        if (!in.stale(out)) continue;

        std::vector<PicItem> items(list.pics.size());
        auto make = [&](size_t i) {
            const auto& pic = list.pics[i];
            RenderOptions ro;
            ro.opaque_black = pic.key == catalogue::Key::Opaque;
            Image img;
            if (!have[i]) {
                // Only a placeholder is given the catalogue's size; for a real source no size is
                // requested here.
                ro.width = pic.width;
                ro.height = pic.height;
                img = render_svg(placeholder_svg(list.name, pic), sources[i], ro);
            } else {
                img = render_svg(texts[i], sources[i], ro);
            }
            // Each call writes only its own element of a vector that is already full size, so the
            // two threads need no lock.
            items[i] = make_item(pic.name, pic.key, img);
            pack_item(items[i]);
        };
        // Two workers: the pictures are independent, and rasterising and
        // packing them are the slow part of the build.
        std::atomic<size_t> next{0};
        auto worker = [&]() {
            // The atomic increment hands each index to one thread only, and both stop once the
            // indices run out.
            for (size_t i; (i = next++) < items.size();) make(i);
        };
        auto helper = std::async(std::launch::async, worker);
        std::exception_ptr failed;
        try {
            worker();
        } catch (...) {
            // The exception is held until the helper has finished, as it still uses these locals.
            // Moving the counter to the end stops the helper after its current picture.
            failed = std::current_exception();
            next = items.size();
        }
        try {
            // An exception from the helper surfaces here, after this thread has worked through the
            // remaining pictures; it is kept only if this thread had none of its own.
            helper.get();
        } catch (...) {
            if (!failed) failed = std::current_exception();
        }
        if (failed) std::rethrow_exception(failed);
        // This is reached only when every picture succeeded, so a failure leaves the previous list
        // in place. The order follows the catalogue, whichever thread made which picture.
        write_file(out, encode_piclist(std::move(items)));
    }
}

}  // namespace datatool
