#!/usr/bin/env python3
"""How evenly the game's frames reach the screen, in a window.

Plays level 2 (the street scrolls 7 px a tick) in a window under its own
virtual X display (Xvfb, with openbox when it is installed, so the window is
managed as on a desktop) and records when each frame was presented
(--frame-times). Prints the histogram of the intervals between frames, then,
for displays refreshing at 60, 120 and 144 Hz, how many refreshes each tick
stays on the screen: a tick shown for one refresh and the next for two is
the judder a player sees when the screen scrolls.

Xvfb has no refresh of its own: the displays are simulated. At each refresh
the display shows the newest frame presented before it, as a compositor
does; the game presents on its 20 ms timer.

  scripts/frame-pacing.py [--game build/game/vysadek] [--seconds 12] [--times FILE]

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


def play(game, seconds, out):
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
        with open(run, "w") as f:
            f.write("#!/bin/sh\n%s exec %s --windowed --software --progress %s --settings %s --input %s "
                    "--ticks %d --frame-times %s\n"
                    % (wm, game, progress, os.path.join(work, "settings.ini"), script, ticks, out))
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
    ap.add_argument("--times", help="frame times written before (microseconds, one a line)")
    a = ap.parse_args()
    times_file = a.times
    if not times_file:
        times_file = tempfile.mktemp(prefix="vysadek-frames-", suffix=".txt")
        play(os.path.abspath(a.game), a.seconds, times_file)
    with open(times_file) as f:
        us = [int(line) for line in f if line.strip()]
    if not a.times:
        os.remove(times_file)
    # The level's play: past the title, the menu and the loading screen.
    us = us[380:]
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


if __name__ == "__main__":
    main()
