/*
 * Turns SVG text into straight RGBA pixels, turns such pixels into PNG or 1-bit BMP bytes, and
 * reads BMP bytes back into pixels. librsvg draws into a cairo surface whose premultiplied colours
 * are divided by their alpha before they go into an Image, so the encoders never meet
 * premultiplied data. The encoders return their bytes in memory and leave writing the file to the
 * caller. Input that cannot be used ends in an Error, which names the source where there is one.
 */
#include "raster.h"

#include <cairo.h>
#include <gio/gio.h>
#include <librsvg/rsvg.h>
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstring>

#include "files.h"

namespace datatool {

namespace {

// Takes ownership of `err`: the message is copied first and the GError then freed, so the caller
// must not touch it afterwards. Null gives "unknown error".
std::string gerror_text(GError* err) {
    std::string s = err && err->message ? err->message : "unknown error";
    if (err) g_error_free(err);
    return s;
}

}  // namespace

Image render_svg(const std::string& svg, const std::string& source, const RenderOptions& opt) {
    GError* err = nullptr;
    // The stream borrows the bytes of `svg` without copying them, which works because the handle
    // is loaded synchronously while `svg` is still alive.
    GInputStream* stream = g_memory_input_stream_new_from_data(svg.data(), static_cast<gssize>(svg.size()), nullptr);
    GFile* base = g_file_new_for_path(source.c_str());
    RsvgHandle* h = rsvg_handle_new_from_stream_sync(stream, base, RSVG_HANDLE_FLAGS_NONE, nullptr, &err);
    // Both references are dropped before the result is checked, so success and failure release
    // them alike.
    g_object_unref(base);
    g_object_unref(stream);
    if (!h) throw Error(source + ": not a readable SVG: " + gerror_text(err));

    int w = opt.width, hgt = opt.height;
    // One missing dimension is enough to take both from the SVG: 100 x 0 renders at the SVG's own
    // size, not at a width of 100.
    if (w <= 0 || hgt <= 0) {
        double dw = 0, dh = 0;
        if (!rsvg_handle_get_intrinsic_size_in_pixels(h, &dw, &dh)) {
            g_object_unref(h);
            throw Error(source + ": the <svg> element needs an absolute width and height (the picture's size in pixels)");
        }
        w = static_cast<int>(std::lround(dw));
        hgt = static_cast<int>(std::lround(dh));
        // Tested after rounding, so a width of 0.4 becomes 0 and is refused.
        if (w <= 0 || hgt <= 0 || w > 16384 || hgt > 16384) {
            g_object_unref(h);
            throw Error(source + ": unusable picture size " + std::to_string(dw) + " x " + std::to_string(dh));
        }
    }

    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, hgt);
    cairo_t* cr = cairo_create(surf);
    // A new image surface starts fully transparent. Painting black first makes alpha 255
    // everywhere, and the conversion below then copies the colours unchanged.
    if (opt.opaque_black) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    }
    RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(hgt)};
    bool ok = rsvg_handle_render_document(h, cr, &viewport, &err);
    cairo_destroy(cr);
    g_object_unref(h);
    if (!ok) {
        cairo_surface_destroy(surf);
        throw Error(source + ": cannot render: " + gerror_text(err));
    }
    // Cairo must finish pending drawing before the pixels are read directly.
    cairo_surface_flush(surf);

    Image img;
    img.width = w;
    img.height = hgt;
    img.rgba.resize(static_cast<size_t>(w) * hgt * 4);
    const unsigned char* data = cairo_image_surface_get_data(surf);
    int stride = cairo_image_surface_get_stride(surf);
    for (int y = 0; y < hgt; ++y) {
        // Rows are found by the stride, which may be larger than w * 4. ARGB32 pixels are 32-bit
        // words in native byte order, so shifting whole words works on any machine.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        uint8_t* o = img.at(0, y);
        for (int x = 0; x < w; ++x, o += 4) {
            uint32_t p = row[x];
            uint32_t a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            if (a == 0) {
                // Alpha 0 has no colour to recover and would divide by zero.
                r = g = b = 0;
            } else if (a < 255) {  // premultiplied to straight, rounded
                // Adding a / 2 rounds to nearest: alpha 128 with a stored red of 64 gives (16320 +
                // 64) / 128 = 128.
                r = (r * 255 + a / 2) / a;
                g = (g * 255 + a / 2) / a;
                b = (b * 255 + a / 2) / a;
                // Only matters if a channel is larger than its alpha; a channel equal to alpha
                // gives exactly 255.
                if (r > 255) r = 255;
                if (g > 255) g = 255;
                if (b > 255) b = 255;
            }
            o[0] = static_cast<uint8_t>(r);
            o[1] = static_cast<uint8_t>(g);
            o[2] = static_cast<uint8_t>(b);
            o[3] = static_cast<uint8_t>(a);
        }
    }
    cairo_surface_destroy(surf);
    return img;
}

namespace {

// libpng hands over the output piece by piece; the io pointer is the vector that encode_png
// registered.
void png_write_to_vector(png_structp png, png_bytep data, png_size_t len) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + len);
}
void png_flush_nothing(png_structp) {}
// libpng does not allow its error handler to return. This one leaves the text in encode_png's
// `msg` and jumps back to the setjmp there.
void png_error_throw(png_structp png, png_const_charp msg) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = msg ? msg : "libpng error";
    png_longjmp(png, 1);
}
void png_warning_ignore(png_structp, png_const_charp) {}

}  // namespace

std::vector<uint8_t> encode_png(const Image& img) {
    std::vector<uint8_t> out;
    std::string msg;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &msg, png_error_throw, png_warning_ignore);
    if (!png) throw Error("out of memory encoding a PNG");
    png_infop info = png_create_info_struct(png);
    // setjmp gives 0 the first time and encoding goes on. A later libpng error returns here with a
    // non-zero value, so this one branch cleans up for both cases.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw Error("cannot encode a PNG: " + msg);
    }
    png_set_write_fn(png, &out, png_write_to_vector, png_flush_nothing);
    png_set_compression_level(png, 6);
    // PNG stores straight alpha, so the rows of an Image go in unconverted. libpng rejects a zero
    // width or height, which ends in the Error above.
    png_set_IHDR(png, info, static_cast<png_uint_32>(img.width), static_cast<png_uint_32>(img.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < img.height; ++y)
        png_write_row(png, const_cast<png_bytep>(img.at(0, y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> encode_bmp1(const Image& img) {
    // Rows are padded to whole 32-bit words: 10 pixels need (41 / 32) * 4 = 4 bytes, 33 pixels
    // need 8.
    const uint32_t row = ((static_cast<uint32_t>(img.width) + 31) / 32) * 4;
    const uint32_t pixels = row * static_cast<uint32_t>(img.height);
    const uint32_t offset = 14 + 40 + 8;  // the headers, then two palette entries
    // Zero-filled, so unset header fields, palette entry 0, row padding and black pixels need no
    // writing.
    std::vector<uint8_t> out(offset + pixels, 0);
    auto put16 = [&](size_t at, uint32_t v) {
        out[at] = v & 255;
        out[at + 1] = (v >> 8) & 255;
    };
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = (v >> (8 * i)) & 255;
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, offset + pixels);  // file size
    put32(10, offset);          // pixel data offset
    put32(14, 40);              // BITMAPINFOHEADER
    put32(18, static_cast<uint32_t>(img.width));
    put32(22, static_cast<uint32_t>(img.height));  // positive: bottom-up rows
    put16(26, 1);                                  // planes
    put16(28, 1);                                  // bits per pixel
    put32(30, 0);                                  // BI_RGB, uncompressed
    put32(34, pixels);
    put32(38, 2835);  // 72 dpi
    put32(42, 2835);
    put32(46, 2);  // colours used
    put32(50, 2);
    // Entry 0 black (B, G, R, 0), entry 1 white.
    put32(58, 0x00FFFFFF);
    for (int y = 0; y < img.height; ++y) {
        // Rows are stored bottom-up: with height 3, image row 0 goes to file row 2.
        uint8_t* o = &out[offset + static_cast<size_t>(img.height - 1 - y) * row];
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = img.at(x, y);
            const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
            // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
            if (!black) o[x / 8] = static_cast<uint8_t>(o[x / 8] | (0x80 >> (x % 8)));
        }
    }
    return out;
}

Image decode_bmp(const std::string& d, const std::string& source) {
    auto u16 = [&](size_t at) -> uint32_t {
        // The casts keep bytes from 0x80 up from being sign-extended where char is signed.
        return static_cast<uint8_t>(d[at]) | (static_cast<uint8_t>(d[at + 1]) << 8);
    };
    auto u32 = [&](size_t at) -> uint32_t { return u16(at) | (u16(at + 2) << 16); };
    // The size is tested first, so the fixed header offsets read below lie inside the data.
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') throw Error(source + ": not a BMP file");
    const uint32_t offset = u32(10), bits = u16(28);
    int32_t w = static_cast<int32_t>(u32(18)), h = static_cast<int32_t>(u32(22));
    if ((bits != 1 && bits != 24) || u32(30) != 0 || w <= 0 || h == 0)
        throw Error(source + ": not an uncompressed 1- or 24-bit BMP");
    // A negative height marks rows stored top to bottom; the sign is noted before it is dropped.
    bool bottom_up = h > 0;
    if (h < 0) h = -h;
    // The same padding for both depths: 5 pixels at 24 bits are 15 bytes, padded to 16.
    const size_t row = (static_cast<size_t>(w) * bits + 31) / 32 * 4;
    // The two palette entries of a 1-bit file take bytes 54 to 61, so its pixels cannot start
    // before 62.
    if (d.size() < offset + row * static_cast<size_t>(h) || (bits == 1 && offset < 62))
        throw Error(source + ": truncated BMP");
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y) {
        const char* r = d.data() + offset + row * static_cast<size_t>(bottom_up ? h - 1 - y : y);
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.at(x, y);
            const char* c = r + x * 3;  // B, G, R
            // For 1 bit, `c` is pointed at the palette entry the bit selects. Palette entries are
            // also stored B, G, R, so the lines below serve both depths.
            if (bits == 1) c = d.data() + 54 + 4 * ((static_cast<uint8_t>(r[x / 8]) >> (7 - x % 8)) & 1);
            p[0] = static_cast<uint8_t>(c[2]);
            p[1] = static_cast<uint8_t>(c[1]);
            p[2] = static_cast<uint8_t>(c[0]);
            p[3] = 255;
        }
    }
    return img;
}

}  // namespace datatool
