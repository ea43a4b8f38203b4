#!/usr/bin/env python3
"""Helpers of scripts/windows/test.sh, in plain Python (no modules beyond the
standard library):

  pictures.py trace-diff A.jsonl B.jsonl   names the first tick and field where
                                           two traces differ (exit 1), or exit 0
  pictures.py same-pixels A.png B.png      compares the pixels of two PNG files
                                           (encoders differ between systems, so
                                           the bytes of the files may not)
  pictures.py xwd-to-png IN.xwd OUT.png    an X screen dump (xwd -root) as a PNG;
                                           prints how many pixels are not black
"""
import json
import struct
import sys
import zlib


def trace_diff(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        line = 0
        while True:
            la, lb = fa.readline(), fb.readline()
            line += 1
            if la == lb:
                if not la:
                    return 0
                continue
            if not la or not lb:
                short = a if not la else b
                print(f"{short} ends at line {line}, the other goes on")
                return 1
            try:
                ja, jb = json.loads(la), json.loads(lb)
            except ValueError:
                print(f"line {line} differs (not JSON)")
                return 1
            tick = ja.get("tick", f"line {line}")
            for key in list(ja) + [k for k in jb if k not in ja]:
                if ja.get(key) != jb.get(key):
                    va, vb = json.dumps(ja.get(key)), json.dumps(jb.get(key))
                    if key == "events" and isinstance(ja.get(key), list) and isinstance(jb.get(key), list):
                        ea, eb = ja[key], jb[key]
                        for i in range(max(len(ea), len(eb))):
                            x = ea[i] if i < len(ea) else None
                            y = eb[i] if i < len(eb) else None
                            if x != y:
                                va, vb = f"event {i}: {json.dumps(x)}", f"event {i}: {json.dumps(y)}"
                                break
                    print(f"tick {tick}, {key}: {va[:200]} against {vb[:200]}")
                    return 1
            print(f"tick {tick}: the lines differ in their text only")
            return 1


def png_pixels(path):
    """(width, height, channels, raw pixel bytes) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG file")
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"{path}: only 8-bit RGB or RGBA without interlacing is read here")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    out = bytearray(stride * height)
    prev = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 255
        elif kind == 2:
            line = bytearray((x + p) & 255 for x, p in zip(line, prev))
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = prev[i]
                c = prev[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        elif kind != 0:
            raise ValueError(f"{path}: unknown filter {kind}")
        out[y * stride:(y + 1) * stride] = line
        prev = line
    return width, height, channels, bytes(out)


def rgb(pixels):
    width, height, channels, raw = pixels
    if channels == 3:
        return width, height, raw
    out = bytearray(width * height * 3)
    for c in range(3):
        out[c::3] = raw[c::4]
    return width, height, bytes(out)


def same_pixels(a, b):
    wa, ha, pa = rgb(png_pixels(a))
    wb, hb, pb = rgb(png_pixels(b))
    if (wa, ha) != (wb, hb):
        print(f"{a} is {wa} x {ha}, {b} is {wb} x {hb}")
        return 1
    if pa != pb:
        first = next(i for i in range(len(pa)) if pa[i] != pb[i]) // 3
        count = sum(1 for i in range(0, len(pa), 3) if pa[i:i + 3] != pb[i:i + 3])
        print(f"{count} pixels differ, the first at x {first % wa}, y {first // wa}")
        return 1
    return 0


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def xwd_to_png(src, dst):
    with open(src, "rb") as f:
        data = f.read()
    h = struct.unpack(">25I", data[:100])
    header_size, width, height = h[0], h[4], h[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = h[7], h[11], h[12], h[19]
    if bits_per_pixel not in (24, 32):
        raise ValueError(f"{src}: {bits_per_pixel} bits a pixel; only 24 and 32 are read here")
    size = bits_per_pixel // 8
    pos = header_size + 12 * ncolors
    rows, lit = bytearray(), 0
    # True colour, 8 bits a channel: blue in the lowest byte.
    red, green, blue = (2, 1, 0) if byte_order == 0 else (size - 3, size - 2, size - 1)
    for y in range(height):
        line = data[pos + y * bytes_per_line:pos + y * bytes_per_line + width * size]
        out = bytearray(width * 3)
        out[0::3], out[1::3], out[2::3] = line[red::size], line[green::size], line[blue::size]
        lit += width - sum(1 for i in range(0, len(out), 3) if out[i:i + 3] == b"\0\0\0")
        rows += b"\0" + out
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))
    with open(dst, "wb") as f:
        f.write(png)
    print(lit)
    return 0


if __name__ == "__main__":
    commands = {"trace-diff": trace_diff, "same-pixels": same_pixels, "xwd-to-png": xwd_to_png}
    if len(sys.argv) != 4 or sys.argv[1] not in commands:
        sys.stderr.write(__doc__)
        sys.exit(2)
    sys.exit(commands[sys.argv[1]](sys.argv[2], sys.argv[3]))
