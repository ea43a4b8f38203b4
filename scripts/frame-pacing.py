#!/usr/bin/env python3
"""How evenly the game's frames reach the screen, in a window.

Plays level 2 (the street scrolls 7 px a tick) in a window under its own
virtual X display (Xvfb, with openbox when it is installed, so the window is
managed as on a desktop) and records when each frame was presented
(--frame-times). Prints the histogram of the intervals between frames, then,
for displays refreshing at 60, 120 and 144 Hz, how many refreshes each tick
stays on the screen: a tick shown for one refresh and the next for two is
the judder a player sees when the screen scrolls.

Xvfb has no refresh of its own: the displays are simulated. Without
--refresh, at each refresh the display shows the newest frame presented
before it, as a compositor does; the game presents on its 20 ms timer.
With --refresh HZ the game itself waits before each present for the next
refresh of a HZ display (a grid of fixed period from its first present), as
a present with vsync would, and each present is one refresh; the figures
are told for that display alone.

--motion smooth plays with smooth motion (settings.ini's motion = smooth):
the game presents at the refresh, frames between two ticks included. Each
frame names the moment of the game it shows (in ticks); the script tells
how far the game moved from one refresh to the next, in milliseconds of
game time: on an even display every step is the refresh's period (16.7 ms
at 60 Hz), a repeated frame is a step of 0, a tick shown late or skipped a
longer one.

  scripts/frame-pacing.py [--game build/game/vysadek] [--seconds 12] [--times FILE]
                          [--motion exact|smooth] [--refresh HZ]

--times FILE reads frame times written before instead of playing. No
judgement is passed: the figures are for comparing builds and settings.
"""
import argparse
import collections
import os
import shutil
import subprocess
import sys
import tempfile

SCRIPT = """\
2 key esc down
3 key esc up
30 move 500 150
40 press left 500 150
41 release left 500 150
360 key right down
"""


def play(game, seconds, out, motion, refresh):
    ticks = int(seconds * 50)
    work = tempfile.mkdtemp(prefix="vysadek-pacing-")
    try:
        script = os.path.join(work, "walk.txt")
        with open(script, "w") as f:
            f.write(SCRIPT)
        progress = os.path.join(work, "al0.dat")
        with open(progress, "w") as f:
            f.write("2\r\n")
        run = os.path.join(work, "run.sh")
        wm = "openbox >/dev/null 2>&1 & sleep 0.5; " if shutil.which("openbox") else ""
        settings = os.path.join(work, "settings.ini")
        with open(settings, "w") as f:
            f.write("motion = %s\n" % motion)
        with open(run, "w") as f:
            f.write("#!/bin/sh\n%s exec %s --windowed --software --progress %s --settings %s --input %s "
                    "--ticks %d --frame-times %s%s\n"
                    % (wm, game, progress, settings, script, ticks, out,
                       " --refresh %d" % refresh if refresh else ""))
        os.chmod(run, 0o755)
        env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", run], env=env, check=True,
                       stdout=subprocess.DEVNULL)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--game", default=os.path.join(here, "..", "build", "game", "vysadek"))
    ap.add_argument("--seconds", type=float, default=12)
    ap.add_argument("--times", help="frame times written before (microseconds and moment, one frame a line)")
    ap.add_argument("--motion", choices=("exact", "smooth"), default="exact")
    ap.add_argument("--refresh", type=int, default=0, help="the refresh the game simulates (Hz)")
    a = ap.parse_args()
    times_file = a.times
    if not times_file:
        times_file = tempfile.mktemp(prefix="vysadek-frames-", suffix=".txt")
        play(os.path.abspath(a.game), a.seconds, times_file, a.motion, a.refresh)
    with open(times_file) as f:
        rows = [line.split() for line in f if line.strip()]
    if not a.times:
        os.remove(times_file)
    us = [int(r[0]) for r in rows]
    moments = [float(r[1]) if len(r) > 1 else None for r in rows]
    # The level's play: past the title, the menu and the loading screen
    # (tick 380).
    start = next((i for i, m in enumerate(moments) if m is not None and m >= 380), 380)
    us, moments = us[start:], moments[start:]
    if len(us) < 100:
        sys.exit("too few frames to measure (%d)" % len(us))
    ms = [(t - us[0]) / 1000.0 for t in us]
    gaps = [b - a for a, b in zip(ms, ms[1:])]
    print("%d frames over %.1f s: %.1f frames a second" % (len(ms), ms[-1] / 1000, (len(ms) - 1) / ms[-1] * 1000))
    print("intervals between frames (ms):")
    bins = collections.Counter(min(40, int(round(g))) for g in gaps)
    for b in sorted(bins):
        print("  %s%3d  %6d  %s" % (">=" if b == 40 else "  ", b, bins[b], "#" * min(60, bins[b] * 60 // len(gaps) + 1)))
    gaps.sort()
    print("  median %.2f, 99th percentile %.2f, longest %.2f" % (gaps[len(gaps) // 2], gaps[len(gaps) * 99 // 100],
                                                               gaps[-1]))
    if a.refresh:
        report_refreshes(ms, moments, a.refresh)
        return
    for hz in (60, 120, 144):
        period = 1000.0 / hz
        shown = collections.Counter()
        frame = 0
        t = ms[0]
        refreshes = 0
        while t < ms[-1]:
            while frame + 1 < len(ms) and ms[frame + 1] <= t:
                frame += 1
            shown[frame] += 1
            refreshes += 1
            t += period
        per_tick = collections.Counter(shown[i] for i in range(len(ms) - 1))
        repeats = sum(n - 1 for n in shown.values() if n > 1)
        print("%d Hz: refreshes each tick stays on the screen: %s; %.1f%% of refreshes repeat a frame, "
              "%d ticks never shown" % (hz, ", ".join("%d: %d" % (k, per_tick[k]) for k in sorted(per_tick)),
                                        100.0 * repeats / refreshes, per_tick[0]))


def report_refreshes(ms, moments, hz):
    """Each present is one refresh of a HZ display (the game waited for it)."""
    period = 1000.0 / hz
    # The refreshes the presents fell on; one without a present of its own
    # shows the frame before again.
    slots = [int(round((t - ms[0]) / period)) for t in ms]
    shown = {}
    for slot, moment in zip(slots, moments):
        shown[slot] = moment
    steps = []
    last = None
    for slot in range(slots[-1] + 1):
        m = shown.get(slot, last)
        if last is not None:
            steps.append((m - last) * 20.0)
        last = m
    refreshes = len(steps)
    repeats = sum(1 for s in steps if s < 0.5)
    print("%d Hz (simulated by the game: each present waits for the next %.2f ms refresh):" % (hz, period))
    print("  game time moved at each refresh (ms; even motion moves %.1f every time):" % period)
    bins = collections.Counter(int(round(s)) for s in steps)
    for b in sorted(bins):
        print("    %3d  %6d  %s" % (b, bins[b], "#" * min(60, bins[b] * 60 // refreshes + 1)))
    even = sum(1 for s in steps if abs(s - period) <= 1.5)
    ticks = sorted(set(int(m) for m in moments if m is not None))
    passed = range(ticks[0] + 1, ticks[-1] + 1)
    # A tick is skipped when no refresh shows a moment within the tick
    # before it (exact frames: the tick itself never shown).
    seen = collections.Counter(int(m) if m == int(m) else int(m) + 1 for m in moments if m is not None)
    never = sum(1 for t in passed if seen[t] == 0)
    print("  %d refreshes: %.1f%% within 1.5 ms of %.1f, %d repeat a frame (%.1f%%), %d ticks never shown"
          % (refreshes, 100.0 * even / refreshes, period, repeats, 100.0 * repeats / refreshes, never))


if __name__ == "__main__":
    main()
