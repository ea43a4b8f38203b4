#!/usr/bin/env python3
"""Joins the level replays into one replay of the whole game.

    scripts/compose_replays.py tests/replays/level1.txt ... level6.txt > whole.txt

The result starts at the title picture (ESC, then a click on mission 1) and
plays each level's events where that level is really played: a level entered
at the end of the previous one plays its first frame in the very tick it is
loaded, then shows 300 ticks of loading screen, so event tick T (T >= 2) of
its replay lands on tick E + 299 + T. Each level's "#! expect: level N at T"
line says where it ends. Keys and the fire button still held when a level
ends are let go in that tick, so the next level starts as its own replay does.
The levels' random draws differ from their own replays (the generator has
been used before), so check the result with the game and mend it where it
parts from them.
"""
import re
import sys

TITLE = [(2, "key esc down"), (3, "key esc up"), (10, "move 100 150"),
         (12, "press left 100 150"), (13, "release left 100 150")]
FIRST_LEVEL_OFFSET = 311  # the click at 12, then 300 ticks of loading screen


def main(paths):
    out = list(TITLE)
    entry, offset = None, FIRST_LEVEL_OFFSET
    for path in paths:
        events, end = [], None
        with open(path) as f:
            for line in f:
                m = re.match(r"#! expect: level \d at (\d+)", line)
                if m:
                    end = int(m.group(1))
                s = line.split("#", 1)[0].strip()
                if s:
                    t, rest = s.split(None, 1)
                    events.append((int(t), rest))
        held, firing = set(), False
        for t, e in events:
            if end is not None and t > end:
                break
            out.append((t + offset if t >= 2 or entry is None else entry, e))
            w = e.split()
            if w[0] == "key":
                (held.add if w[2] == "down" else held.discard)(w[1])
            elif w[:2] == ["press", "left"]:
                firing = True
            elif w[:2] == ["release", "left"]:
                firing = False
        if end is None:
            break
        entry = offset + end
        out += [(entry, f"key {k} up") for k in sorted(held)]
        if firing:
            out.append((entry, "release left 512 300"))
        print(f"{path}: the next level is entered at tick {entry}", file=sys.stderr)
        offset = entry + 299
    out.sort(key=lambda x: x[0])  # stable: the order within a tick is kept
    for t, e in out:
        print(t, e)


if __name__ == "__main__":
    main(sys.argv[1:])
