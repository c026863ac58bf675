#!/usr/bin/env python3
"""Start-up against the floor of the stack, idle CPU on every screen and peak memory of tangram,
measured from outside the process.

Usage: bench/startup_measure.py TANGRAM BARE [--runs N] [--only startup,idle,memory] [--game-args "ARGS"]
  TANGRAM  the game's executable
  BARE     the bare SDL2 program (bench/startup_bare.c): a 540 x 960 window with a renderer that
           presents one cleared frame
  ARGS     more options for the game's start-up and idle runs, e.g. "--opengl" or "--software" (without
           them every start is a first one, in a fresh data folder: the renderer the game chooses before it
           has asked OpenGL, with the background probe running beside it)
Window measurements need an X display (for example `Xvfb :141 -screen 0 1080x1920x24 &` and
DISPLAY=:141) and xev (x11-utils). Audio is left as the machine has it: no SDL_AUDIODRIVER is set.
Every game run gets a fresh data folder. Each figure is the median of N runs (5 by default).

  start-up  After one warm-up round, N rounds, each running the bare program, the game and (when
            installed) gtans one after the other, every time counted from the moment the process is
            spawned. "Window visible" is the window's first presented frame: the bare program's line
            "bare: frame presented", the game's "display: first frame presented" (both written right
            after SDL_RenderPresent returns). "Mapped" is the X server's MapNotify of the process's
            first top-level window, seen by `xev -root -event substructure`; gtans (GTK) is timed by
            that alone. The game's first menu frame is its log line "first main menu frame drawn"
            (the menu under its black fade-in mask, drawn with the menu's fonts and textures). Prints
            the medians, the ratios to the bare program's visible window (and to gtans's mapped
            window), and the game's start-up timeline: the median arrival of each of its log lines.
  idle      CPU (utime + stime of /proc/PID/stat) over 10 s with no input, 3 s after the screen was
            reached, on the main menu, the level grid, level 1 with no piece held, the level-complete
            panel and the hint dialog. The screens are reached by a play script that ends in `live`.
  memory    Peak resident memory (ru_maxrss of the ended process, the same as VmHWM): headless
            autoplay of all 48 Expert levels (`--headless --autoplay 4`), and a window run whose
            script plays the first ten Easy levels through the menus and the level-complete panel,
            with the default renderer, with --opengl and with --software; beside them the bare program's peak, the
            floor of a window on this machine's OpenGL.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

FIRST_FRAME = "first main menu frame drawn"
LIVE = "script: live from line"
TICK = os.sysconf("SC_CLK_TCK")
GTANS = shutil.which("gtans") or ("/usr/games/gtans" if os.path.exists("/usr/games/gtans") else None)
# The game's log lines whose arrival makes the start-up timeline (prefixes).
PRESENTED = "display: first frame presented"
BARE_PRESENTED = "bare: frame presented"
TIMELINE = ["display: 540x960 window", PRESENTED, "Scene 'Start' loaded", "Scene 'MainMenu' loaded", FIRST_FRAME,
            "bestScore is:", "audio:", "Scene 'LevelMenu' loaded", "Scene 'Game' loaded"]


class MapWatcher:
    """Times every MapNotify of a top-level window on the display, as xev reports them."""

    def __init__(self):
        self.maps = []
        self.cond = threading.Condition()
        self.proc = subprocess.Popen(["stdbuf", "-oL", "xev", "-root", "-event", "substructure"],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        threading.Thread(target=self._read, daemon=True).start()
        time.sleep(0.5)  # xev selects its events before the first program starts

    def _read(self):
        for raw in iter(self.proc.stdout.readline, b""):
            if raw.startswith(b"MapNotify event"):
                with self.cond:
                    self.maps.append(time.monotonic())
                    self.cond.notify_all()

    def first_after(self, t0, timeout=20):
        """The first map at or after t0 (monotonic seconds), or None."""
        end = time.monotonic() + timeout
        with self.cond:
            while True:
                later = [t for t in self.maps if t >= t0]
                if later:
                    return later[0]
                left = end - time.monotonic()
                if left <= 0:
                    return None
                self.cond.wait(left)

    def close(self):
        self.proc.terminate()
        self.proc.wait()


def cpu_ms(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # After the command: utime and stime are fields 14 and 15 of the whole line.
    return (int(fields[11]) + int(fields[12])) * 1000.0 / TICK


def stop(p):
    if p.poll() is None:
        p.terminate()
    try:
        p.wait(5)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()


class Lines:
    """Reads a stream in a thread, timing each line; wait() blocks until a line holds some text."""

    def __init__(self, stream):
        self.lines = []
        self.cond = threading.Condition()
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for raw in iter(stream.readline, b""):
            with self.cond:
                self.lines.append((time.monotonic(), raw.decode(errors="replace")))
                self.cond.notify_all()

    def wait(self, text, timeout):
        end = time.monotonic() + timeout
        with self.cond:
            while True:
                for t, line in self.lines:
                    if text in line:
                        return t
                left = end - time.monotonic()
                if left <= 0:
                    return None
                self.cond.wait(left)

    def first_with_prefix(self, prefix):
        with self.cond:
            return next((t for t, line in self.lines if line.startswith(prefix)), None)


def window_run(cmd, watcher, marks, timeline=False, env=None):
    """Spawns cmd; returns ms from the spawn to its first mapped window ("mapped") and to the first
    stderr line holding each of marks, and with timeline the same for each TIMELINE line it writes."""
    t0 = time.monotonic()
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    lines = Lines(p.stderr)
    out = {}
    mapped = watcher.first_after(t0)
    for mark in marks:
        t = lines.wait(mark, 20)
        if t is None:
            stop(p)
            raise RuntimeError(f"{cmd[0]}: no line \"{mark}\" within 20 s")
        out[mark] = (t - t0) * 1000.0
    if timeline:
        for prefix in TIMELINE:
            t = lines.wait(prefix, 3)
            if t is not None:
                out["timeline " + prefix] = (t - t0) * 1000.0
    stop(p)
    if mapped is None:
        raise RuntimeError(f"{cmd[0]}: no window within 20 s")
    out["mapped"] = (mapped - t0) * 1000.0
    return out


GAME_ARGS = []


def startup(exe, bare, runs):
    watcher = MapWatcher()
    names = {"bare mapped": [], "bare visible": [], "game mapped": [], "game visible": [],
             "game first menu frame": [], "gtans mapped": []}
    timelines = []
    gtans_home = tempfile.mkdtemp()
    try:
        for r in range(runs + 1):  # round 0 warms the caches and is not counted
            b = window_run([bare], watcher, [BARE_PRESENTED])
            with tempfile.TemporaryDirectory() as data:
                g = window_run([exe, "--data-dir", data, *GAME_ARGS], watcher, [PRESENTED, FIRST_FRAME],
                               timeline=True)
            gt = window_run([GTANS], watcher, [], env=dict(os.environ, HOME=gtans_home)) if GTANS else None
            if r == 0:
                continue
            names["bare mapped"].append(b["mapped"])
            names["bare visible"].append(b[BARE_PRESENTED])
            names["game mapped"].append(g["mapped"])
            names["game visible"].append(g[PRESENTED])
            names["game first menu frame"].append(g[FIRST_FRAME])
            if gt:
                names["gtans mapped"].append(gt["mapped"])
            timelines.append(g)
    finally:
        watcher.close()
        shutil.rmtree(gtans_home, ignore_errors=True)
    med = {k: statistics.median(v) for k, v in names.items() if v}
    out = []
    for k, v in names.items():
        if v:
            out.append(f"start-up, {k} (ms): median {med[k]:.1f}   [{', '.join(f'{x:.1f}' for x in v)}]")
    out.append(f"ratio game window visible / bare window visible: {med['game visible'] / med['bare visible']:.2f}"
               "  (goal <= 1.2)")
    out.append(f"ratio game first menu frame / bare window visible: "
               f"{med['game first menu frame'] / med['bare visible']:.2f}  (goal <= 1.5)")
    out.append(f"ratio game mapped / bare mapped: {med['game mapped'] / med['bare mapped']:.2f}")
    if "gtans mapped" in med:
        out.append(f"ratio game mapped / gtans mapped: {med['game mapped'] / med['gtans mapped']:.2f}")
        ratio = med['game first menu frame'] / med['gtans mapped']
        out.append(f"ratio game first menu frame / gtans mapped: {ratio:.2f}")
    else:
        out.append("gtans is not installed (apt-get install gtans): no ratio to it")
    out.append("game start-up timeline, median ms from spawn to each log line:")
    rows = [("mapped (MapNotify)", [tl["mapped"] for tl in timelines])]
    for prefix in TIMELINE:
        rows.append((prefix, [tl["timeline " + prefix] for tl in timelines if "timeline " + prefix in tl]))
    for name, vals in sorted((r for r in rows if r[1]), key=lambda r: statistics.median(r[1])):
        out.append(f"  {statistics.median(vals):7.1f}  {name}")
    return out


IDLE_SCREENS = [
    ("main menu", None),
    ("level grid", "wait 1.5\ntap @btnStart\nwait 1.5\ntap @btneasy\nwait 1.5\nlive\n"),
    ("level 1, no piece held",
     "wait 1.5\ntap @btnStart\nwait 1.5\ntap @btneasy\nwait 1.5\ntap @level1\nwait 2\nlive\n"),
    ("level-complete panel", "wait 1.5\ntap @btnStart\nwait 1.5\ntap @btneasy\nwait 1.5\ntap @level1\nwait 2\n"
                             "solve\nwait 2\nlive\n"),
    ("hint dialog", "wait 1.5\ntap @btnStart\nwait 1.5\ntap @btneasy\nwait 1.5\ntap @level1\nwait 2\n"
                    "tap @btnTip\nwait 1\nlive\n"),
]


def idle_once(exe, script):
    with tempfile.TemporaryDirectory() as data:
        args = [exe, "--data-dir", data, *GAME_ARGS]
        mark = FIRST_FRAME
        if script:
            path = os.path.join(data, "reach.txt")
            with open(path, "w") as f:
                f.write(script)
            args += ["--script", path]
            mark = LIVE
        p = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        lines = Lines(p.stderr)
        if lines.wait(mark, 30) is None:
            stop(p)
            raise RuntimeError(f"no line \"{mark}\" within 30 s: {' '.join(args)}")
        time.sleep(3.0)
        if p.poll() is not None:
            raise RuntimeError(f"the game ended before the idle measurement: {' '.join(args)}")
        before = cpu_ms(p.pid)
        time.sleep(10)
        used = cpu_ms(p.pid) - before
        stop(p)
        return used


def idle(exe, runs):
    out = []
    for name, script in IDLE_SCREENS:
        v = [idle_once(exe, script) for _ in range(runs)]
        out.append(f"idle CPU over 10 s, {name} (ms): median {statistics.median(v):.1f}   "
                   f"[{', '.join(f'{x:.0f}' for x in v)}]")
    return out


def peak_mib(args, timeout):
    """Runs to the end; the ended process's peak resident memory in MiB."""
    p = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    end = time.monotonic() + timeout
    while True:
        pid, status, usage = os.wait4(p.pid, os.WNOHANG)
        if pid:
            break
        if time.monotonic() > end:
            p.kill()
            raise RuntimeError(f"no end within {timeout} s: {' '.join(args)}")
        time.sleep(0.05)
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        raise RuntimeError(f"exit code {p.returncode}: {' '.join(args)}")
    return usage.ru_maxrss / 1024.0


TEN_LEVELS = ("wait 1.5\ntap @btnStart\nwait 1.5\ntap @btneasy\nwait 1.5\ntap @level1\nwait 2\n" +
              "solve\nwait 2\ntap @btnConti\nwait 1\n" * 9 + "solve\nwait 2\n")


def memory(exe, bare, runs, window):
    out = []
    v = []
    for _ in range(runs):
        with tempfile.TemporaryDirectory() as data:
            v.append(peak_mib([exe, "--data-dir", data, "--headless", "--autoplay", "4"], 600))
    out.append(f"peak memory, headless autoplay of the 48 Expert levels (MiB): median {statistics.median(v):.1f}   "
               f"[{', '.join(f'{x:.1f}' for x in v)}]")
    if window:
        renderers = (("window", []), ("window, --opengl", ["--opengl"]), ("window, --software", ["--software"]))
        for label, extra in renderers:
            v = []
            for _ in range(runs):
                with tempfile.TemporaryDirectory() as data:
                    path = os.path.join(data, "ten.txt")
                    with open(path, "w") as f:
                        f.write(TEN_LEVELS)
                    v.append(peak_mib([exe, "--data-dir", data, *extra, "--script", path], 300))
            out.append(f"peak memory, {label} after ten Easy levels (MiB): median {statistics.median(v):.1f}   "
                       f"[{', '.join(f'{x:.1f}' for x in v)}]")
        v = [bare_peak_mib(bare) for _ in range(runs)]
        out.append(f"peak memory, the bare SDL2 program's window (MiB): median {statistics.median(v):.1f}   "
                   f"[{', '.join(f'{x:.1f}' for x in v)}]")
    return out


def bare_peak_mib(bare):
    """The bare program's peak once its frame is up: the floor of any window of this stack."""
    p = subprocess.Popen([bare], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if Lines(p.stderr).wait(BARE_PRESENTED, 20) is None:
        stop(p)
        raise RuntimeError("the bare program presented no frame")
    time.sleep(0.5)
    with open(f"/proc/{p.pid}/status") as f:
        kb = next(int(line.split()[1]) for line in f if line.startswith("VmHWM:"))
    stop(p)
    return kb / 1024.0


def main():
    args = [a for a in sys.argv[1:]]
    runs = 5
    only = {"startup", "idle", "memory"}
    if "--runs" in args:
        i = args.index("--runs")
        runs = int(args[i + 1])
        del args[i:i + 2]
    if "--game-args" in args:
        i = args.index("--game-args")
        GAME_ARGS.extend(args[i + 1].split())
        del args[i:i + 2]
    if "--only" in args:
        i = args.index("--only")
        only = set(args[i + 1].split(","))
        del args[i:i + 2]
    if len(args) != 2:
        print(__doc__)
        return 2
    exe, bare = (os.path.abspath(a) for a in args)
    window = bool(os.environ.get("DISPLAY"))
    if not window:
        print("no DISPLAY: window measurements skipped (start Xvfb and set DISPLAY)")
    out = []
    if window and "startup" in only:
        out += startup(exe, bare, runs)
    if window and "idle" in only:
        out += idle(exe, runs)
    if "memory" in only:
        out += memory(exe, bare, runs, window)
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
