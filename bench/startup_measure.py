#!/usr/bin/env python3
"""Start-up, memory and idle CPU of the tangram executable, measured from outside the process.

Usage: bench/startup_measure.py TANGRAM_EXECUTABLE [--runs N]
Needs an X display for the window runs (for example `Xvfb :99 -screen 0 1080x1920x24 &` and
DISPLAY=:99). Every run gets a fresh data folder. Reports the median of N runs (5 by default):
  first frame   time from process start to the log line "first main menu frame drawn" on stderr
                (the window's first frame of the main menu; the menu then fades in over 1 s), split
                at the log line "display: ..." (SDL, audio device and window set up)
  peak memory   VmHWM of /proc/<pid>/status once `--headless --autoplay 0` has solved ten levels
  idle menu     CPU (utime + stime of /proc/<pid>/stat) over 10 s on the main menu, no input
  idle level    the same over 10 s on level 1 (`--level 0 0`, 3 s after the game scene loaded), no input,
                and (with xdotool) on level 1 reached by tapping Play, Easy and level 1
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

MARK = "first main menu frame drawn"
TICK = os.sysconf("SC_CLK_TCK")


def cpu_ms(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # After the command: state is field 3, utime field 14, stime field 15 (1-based, whole line).
    return (int(fields[11]) + int(fields[12])) * 1000.0 / TICK


def wait_for_line(stream, text, timeout):
    """Reads lines until one contains text; returns the monotonic time it arrived, or None."""
    found = {}

    def reader():
        for raw in iter(stream.readline, b""):
            if text in raw.decode(errors="replace") and "t" not in found:
                found["t"] = time.monotonic()
                return

    t = threading.Thread(target=reader, daemon=True)
    t.start()
    t.join(timeout)
    return found.get("t")


def drain(stream):
    threading.Thread(target=lambda: [None for _ in iter(stream.readline, b"")], daemon=True).start()


def start(exe, data, *args, out=subprocess.DEVNULL, err=subprocess.PIPE):
    return subprocess.Popen([exe, "--data-dir", data, *args], stdout=out, stderr=err)


def stop(p):
    p.terminate()
    try:
        p.wait(5)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()


def first_frame(exe, phases):
    """Milliseconds to the first menu frame; phases gets the arrival of the display line too."""
    with tempfile.TemporaryDirectory() as data:
        t0 = time.monotonic()
        p = start(exe, data)
        seen = {}
        for raw in iter(p.stderr.readline, b""):
            line = raw.decode(errors="replace")
            now = (time.monotonic() - t0) * 1000.0
            if line.startswith("display:") and "display" not in seen:
                seen["display"] = now
            if MARK in line:
                seen["mark"] = now
                break
        drain(p.stderr)
        stop(p)
        if "mark" not in seen:
            raise RuntimeError("no first main menu frame")
        if "display" in seen:
            phases.append((seen["display"], seen["mark"] - seen["display"]))
        return seen["mark"]


def idle(exe, *args, mark=MARK, settle):
    with tempfile.TemporaryDirectory() as data:
        p = start(exe, data, *args)
        if wait_for_line(p.stderr, mark, 20) is None:
            stop(p)
            raise RuntimeError(f"no line \"{mark}\" within 20 s")
        drain(p.stderr)
        time.sleep(settle)
        before = cpu_ms(p.pid)
        time.sleep(10)
        used = cpu_ms(p.pid) - before
        stop(p)
        return used


def tap(window, x, y):
    subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y)], check=True)
    subprocess.run(["xdotool", "mousedown", "1"], check=True)
    time.sleep(0.05)
    subprocess.run(["xdotool", "mouseup", "1"], check=True)


def idle_level_through_menus(exe):
    """Idle CPU on level 1 reached as a player does: Play, Easy, level 1 (window 540 x 960)."""
    with tempfile.TemporaryDirectory() as data:
        p = start(exe, data)
        if wait_for_line(p.stderr, MARK, 20) is None:
            stop(p)
            raise RuntimeError("no first main menu frame within 20 s")
        drain(p.stderr)
        window = ""
        for _ in range(50):
            r = subprocess.run(["xdotool", "search", "--pid", str(p.pid)], capture_output=True, text=True)
            window = r.stdout.split()[0] if r.stdout.split() else ""
            if window:
                break
            time.sleep(0.1)
        time.sleep(1.5)  # the fade from black
        for x, y, wait in ((270, 500, 1.5), (230, 290, 1.5), (92, 213, 3.0)):  # Play, Easy, level 1
            tap(window, x, y)
            time.sleep(wait)
        before = cpu_ms(p.pid)
        time.sleep(10)
        used = cpu_ms(p.pid) - before
        stop(p)
        return used


def peak_after_ten_levels(exe):
    with tempfile.TemporaryDirectory() as data:
        p = start(exe, data, "--headless", "--autoplay", "0", out=subprocess.PIPE, err=subprocess.DEVNULL)
        t = wait_for_line(p.stdout, "level 0 9: solved", 120)
        kb = None
        if t is not None:
            with open(f"/proc/{p.pid}/status") as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        kb = int(line.split()[1])
        stop(p)
        if kb is None:
            raise RuntimeError("ten levels were not solved")
        return kb / 1024.0


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    exe = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[sys.argv.index("--runs") + 1]) if "--runs" in sys.argv else 5
    results = {}
    if os.environ.get("DISPLAY"):
        phases = []
        results["first frame (ms)"] = [first_frame(exe, phases) for _ in range(runs)]
        if phases:
            results["  of which: process start to window ready (ms)"] = [a for a, _ in phases]
            results["  of which: window ready to first menu frame (ms)"] = [b for _, b in phases]
        results["idle CPU, main menu, 10 s (ms)"] = [idle(exe, settle=2.0) for _ in range(runs)]
        results["idle CPU, level 1, 10 s (ms)"] = [idle(exe, "--level", "0", "0", mark="Scene 'Game' loaded", settle=3.0) for _ in range(runs)]
        if shutil.which("xdotool"):
            results["idle CPU, level 1 through the menus, 10 s (ms)"] = [idle_level_through_menus(exe) for _ in range(runs)]
    else:
        print("no DISPLAY: window measurements skipped (start Xvfb and set DISPLAY)")
    results["peak memory after ten levels (MiB)"] = [peak_after_ten_levels(exe) for _ in range(runs)]
    for name, values in results.items():
        shown = ", ".join(f"{v:.1f}" for v in values)
        print(f"{name}: median {statistics.median(values):.1f}   [{shown}]")
    return 0


if __name__ == "__main__":
    sys.exit(main())
