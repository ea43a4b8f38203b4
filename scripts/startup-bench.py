#!/usr/bin/env python3
"""Start-up figures of the whole program, run several times each: the wall
time from launch to the first frame (headless), into each level's first
frame, and the peak memory in the menu and over every level's replay.
Reports figures; it passes no judgement.

    scripts/startup-bench.py [GAME_DIR] [--runs N]

GAME_DIR holds the build's vysadek, data/ and levely/ (default build/game).
With DISPLAY set (or Xvfb installed), also the windowed start: from launch to
the first tick's trace line, written once its frame is presented."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
args = [a for a in sys.argv[1:]]
runs = 9
if "--runs" in args:
    i = args.index("--runs")
    runs = int(args[i + 1])
    del args[i:i + 2]
game = os.path.abspath(args[0] if args else os.path.join(here, "build", "game"))
binary = os.path.join(game, "vysadek")


def game_dir(root, progress):
    """A game folder of the build's data with a progress file of its own."""
    os.makedirs(os.path.join(root, "data"))
    for f in os.listdir(os.path.join(game, "data")):
        if f != "al0.dat":
            os.symlink(os.path.join(game, "data", f), os.path.join(root, "data", f))
    with open(os.path.join(root, "data", "al0.dat"), "wb") as f:
        f.write(progress)
    os.symlink(os.path.join(game, "levely"), os.path.join(root, "levely"))


def run(root, extra, env=None):
    """Wall seconds and peak memory (MB) of one run."""
    t0 = time.perf_counter()
    p = subprocess.Popen([binary, "--game-dir", root] + extra, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, env=env)
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - t0
    if status != 0:
        sys.exit("vysadek %s failed (status %d)" % (" ".join(extra), status))
    return wall, usage.ru_maxrss / 1024


def report(label, value, unit):
    print("%-36s %8.1f %s" % (label, value, unit))


with tempfile.TemporaryDirectory() as work:
    root = os.path.join(work, "game")
    game_dir(root, b"9\r\n")
    walls = [run(root, ["--headless", "--ticks", "1"])[0] for _ in range(runs)]
    report("start to the first frame (median)", 1000 * statistics.median(walls), "ms")
    for level in range(1, 7):
        walls = [run(root, ["--headless", "--level", str(level), "--ticks", "1"])[0] for _ in range(runs)]
        report("start into level %d, first frame" % level, 1000 * statistics.median(walls), "ms")

    esc = os.path.join(work, "menu.txt")
    with open(esc, "w") as f:
        f.write("2 key esc down\n3 key esc up\n")
    report("peak memory, menu (500 ticks)", run(root, ["--headless", "--ticks", "500", "--input", esc])[1], "MB")
    replays = os.path.join(here, "tests", "replays")
    for name in sorted(os.listdir(replays)):
        path = os.path.join(replays, name)
        line = next((l for l in open(path) if l.startswith("#! run: ")), None)
        if not line or not name.startswith("level"):
            continue
        level_root = os.path.join(work, name)
        game_dir(level_root, b"9\r\n")
        peak = run(level_root, ["--headless"] + line[len("#! run: "):].split() + ["--input", path])[1]
        report("peak memory, %s replay" % name[:-4], peak, "MB")

    xvfb = None
    env = dict(os.environ, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
    if "DISPLAY" not in env and shutil.which("Xvfb"):
        display = next(n for n in range(90, 130) if not os.path.exists("/tmp/.X11-unix/X%d" % n))
        xvfb = subprocess.Popen(["Xvfb", ":%d" % display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        env["DISPLAY"] = ":%d" % display
        for _ in range(50):
            if os.path.exists("/tmp/.X11-unix/X%d" % display):
                break
            time.sleep(0.1)
    if "DISPLAY" in env:
        trace = os.path.join(work, "window.jsonl")
        walls = []
        for _ in range(runs):
            if os.path.exists(trace):
                os.remove(trace)
            t0 = time.perf_counter()
            p = subprocess.Popen([binary, "--game-dir", root, "--windowed", "--ticks", "25", "--trace", trace,
                                  "--trace-vars", "level"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                 env=env)
            while p.poll() is None and not (os.path.exists(trace) and os.path.getsize(trace) > 0):
                time.sleep(0.001)
            walls.append(time.perf_counter() - t0)
            p.wait()
        report("window: start to the first frame", 1000 * statistics.median(walls), "ms")
    if xvfb:
        xvfb.terminate()
        xvfb.wait()
