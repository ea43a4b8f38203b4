#!/usr/bin/env python3
"""Small seeds of the language_pictures reader, from the built game data:

    fuzz/seed_pictures.py GAME_DIR OUT_DIR

Each seed is a u32 (the length of the Czech list), the Czech list, then the
language's list laid over it (see fuzz/readers.cpp). The pictures are the
smallest of the built lists, both codecs: a whole list runs in a moment.
"""
import os
import struct
import sys


def items(path):
    d = open(path, 'rb').read()
    n = struct.unpack_from('<I', d, 8)[0]
    p, out = 12, {}
    for _ in range(n):
        length = struct.unpack_from('<H', d, p)[0]
        name = d[p + 2:p + 2 + length]
        p += 2 + length
        head = d[p:p + 4]
        size = struct.unpack_from('<I', d, p + 4)[0]
        out[name] = (head, d[p + 8:p + 8 + size])
        p += 8 + size
    return out


def list_of(entries):
    s = b'VYSPIC3\0' + struct.pack('<I', len(entries))
    for name, (head, data) in entries:
        s += struct.pack('<H', len(name)) + name + head + struct.pack('<I', len(data)) + data
    return s


def seed(czech, own):
    c, o = list_of(czech), list_of(own)
    return struct.pack('<I', len(c)) + c + o


game, out = sys.argv[1], sys.argv[2]
os.makedirs(out, exist_ok=True)
zelvan = items(os.path.join(game, 'data/zelvan.dat'))
zbrane = items(os.path.join(game, 'data/zbrane.dat'))
al6 = items(os.path.join(game, 'data/al6.dat'))
webp_a, webp_b = zelvan[b'kur1'], zelvan[b'kur2']      # 32 x 32, WebP
zstd_a, zstd_b = zbrane[b'strela'], al6[b'vlocka']     # 8 x 8 and 12 x 12, zstd
czech = [(b'kur1', webp_a), (b'strela', zstd_a), (b'hlava', zelvan[b'hlava'])]
seeds = {
    'seed-taken': seed(czech, [(b'kur1', webp_b), (b'strela', zstd_a)]),
    'seed-other-size': seed(czech, [(b'strela', zstd_b)]),
    'seed-not-in-czech': seed(czech, [(b'vlocka', zstd_b)]),
    'seed-twice': seed(czech + [(b'kur1', webp_b)], [(b'kur1', webp_b)]),
}
for name, data in seeds.items():
    open(os.path.join(out, name), 'wb').write(data)
