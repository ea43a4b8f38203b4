#!/usr/bin/env python3
"""Writes every sound of the given wave lists (docs/formats.md) into FOLDER,
one file an item: LIST-INDEX-NAME.ogg or .wav. The seeds of the sound
decoder's fuzz target.

    scripts/wave_items.py FOLDER LIST...
"""
import os
import struct
import sys


def items(path):
    d = open(path, 'rb').read()
    if d[:8] != b'VYSWAV2\0':
        sys.exit(f'{path}: not a wave list')
    (count,) = struct.unpack_from('<I', d, 8)
    at = 12
    for i in range(count):
        (n,) = struct.unpack_from('<H', d, at)
        name = d[at + 2:at + 2 + n].decode()
        at += 2 + n + 1
        (length,) = struct.unpack_from('<I', d, at)
        yield i, name, d[at + 4:at + 4 + length]
        at += 4 + length


folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
for path in sys.argv[2:]:
    stem = os.path.basename(path).split('_')[0]
    for i, name, data in items(path):
        kind = 'ogg' if data[:4] == b'OggS' else 'wav'
        with open(os.path.join(folder, f'seed-{stem}-{i}-{name}.{kind}'), 'wb') as f:
            f.write(data)
