#!/usr/bin/env python3
"""Peak resident memory of the real program, as a user's machine sees it: the binary started in a
folder with a scanner.txt on an X server of its own (Xvfb, driven as tests/e2e does), "Load
Picture" by its shortcut and the Qt file dialog, then VmHWM from /proc/<pid>/status once the
program is idle again; then once more after zooming through the levels in both views, after an
Auto Length press on a body in each view; and, with --measure-all, through Measure All.

    real_peak.py [--runs N] [--timeline] [--measure-all <name>=<picture>]
                 <lengthmeasure binary> <name>=<picture>[@<x>,<y>] ...

x, y: a pixel of the full-size picture on the body to press on in Auto Length (none: no press).
Prints one JSON object a line per picture: its name, file size and pixels, and from each of N
fresh programs (default 3) the peak (VmHWM) and resident size (VmRSS) after start-up, with the
dialog open, after the load, after zooming and after the presses, the highest
VmRSS seen by sampling every 2 ms during the load, and for the first run what is resident after
start-up by mapping (/proc/<pid>/smaps); `hwm_loaded` and `hwm_zoomed` are the highest of the
runs. --timeline adds the samples of the first run.

With --measure-all, one more line ("kind": "measure_all") for that picture: after the load, the
peak reset (/proc/<pid>/clear_refs), then Measure All by its shortcut (Ctrl+6) until the program
is idle with the review drawn, then Enter until it is idle with every object recorded: the
resident size before, the peak during the search and the review, and the resident size and peak
after Accept, from each of N fresh programs; `hwm_measure_all` is the highest of the runs.
"""

import json
import os
import struct
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from driver import Program, wait_for  # noqa: E402


def jpeg_size(path):
    """(width, height) from the frame header of a JPEG file."""
    with open(path, "rb") as f:
        data = f.read(1 << 20)
    at = 2
    while at + 9 < len(data):
        if data[at] != 0xFF:
            raise ValueError(path + ": no JPEG marker where one belongs")
        code = data[at + 1]
        length = struct.unpack(">H", data[at + 2:at + 4])[0]
        if 0xC0 <= code <= 0xCF and code not in (0xC4, 0xC8, 0xCC):
            height, width = struct.unpack(">HH", data[at + 5:at + 9])
            return width, height
        at += 2 + length
    raise ValueError(path + ": no frame header")


def status(pid):
    """The Vm... fields of /proc/<pid>/status in bytes."""
    fields = {}
    with open(f"/proc/{pid}/status", encoding="ascii") as f:
        for line in f:
            key, _, value = line.partition(":")
            parts = value.split()
            if key.startswith("Vm") and len(parts) == 2 and parts[1] == "kB":
                fields[key] = int(parts[0]) * 1024
    return fields


def resident_by_mapping(pid, top=14):
    """[(name, bytes)] of what is resident, by the file mapped (its name; "heap and other
    anonymous memory" for the rest), the largest first; the remainder summed last."""
    sizes = {}
    name = None
    with open(f"/proc/{pid}/smaps", encoding="utf-8", errors="replace") as f:
        for line in f:
            fields = line.split()
            if not fields:
                continue
            if "-" in fields[0] and len(fields) >= 5 and not fields[0].endswith(":"):
                path = fields[5] if len(fields) > 5 else ""
                name = (os.path.basename(path) if path.startswith("/")
                        else "heap and other anonymous memory")
                if name.startswith("libopencv") or name in ("liblapack.so.3", "libblas.so.3",
                                                            "libtbb.so.12", "libgfortran.so.5",
                                                            "libgomp.so.1", "libquadmath.so.0"):
                    name = "OpenCV and the libraries it brings: " + name
                elif name.startswith(("libQt6Charts", "libQt6OpenGL", "libQt6Svg", "libGL",
                                      "libEGL", "libOpenGL")):
                    name = "Qt Charts, Qt SVG and OpenGL: " + name
            elif fields[0] == "Rss:" and name is not None:
                sizes[name] = sizes.get(name, 0) + int(fields[1]) * 1024
    ranked = sorted(sizes.items(), key=lambda item: -item[1])
    shown = ranked[:top]
    rest = sum(size for _, size in ranked[top:])
    groups = {}
    for key, size in ranked:
        group = key.split(": ")[0] if ": " in key else None
        if group:
            groups[group] = groups.get(group, 0) + size
    return ([[name, size] for name, size in shown] + [["everything else", rest]] +
            [[group + ", together", size] for group, size in groups.items()])


def fit_step(program, width, height):
    """The reduction by which "Fit in Window" shows the whole full-size picture: the smallest
    power of two that fits it in the image window's viewport (its window less the line below)."""
    _, _, window_width, window_height = program.geometry(program.image)
    step = 1
    while width / step > window_width or height / step > window_height - 40:
        step *= 2
    return step


def press_on_body(program, pid, body, width, height):
    """Auto Length: a press on the body in the reduced view, then in the full-size view fitted
    in the window; the program at rest after each."""
    x, y = body
    factor = max(height / 650, width / 1000)
    program.key("ctrl+f")  # from the full-size view back to the reduced one, at 100 %
    program.key("ctrl+5")
    wait_idle(pid, quiet=0.5)
    program.click_picture(int(x / factor), int(y / factor))
    wait_idle(pid)
    program.key("ctrl+f ctrl+9")
    wait_idle(pid, quiet=0.5)
    step = fit_step(program, width, height)
    program.click_picture(x // step, y // step)
    wait_idle(pid)


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat", encoding="ascii") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def wait_idle(pid, quiet=1.0, timeout=120.0):
    """Waits until the process has used no CPU time for `quiet` seconds: its event loop is
    waiting again, the load and its repaints done."""
    deadline = time.monotonic() + timeout
    last = cpu_ticks(pid)
    since = time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.1)
        now = cpu_ticks(pid)
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= quiet:
            return
    raise AssertionError("the program did not come to rest")


class Sampler(threading.Thread):
    """The highest VmRSS seen, read every 2 ms, and the samples."""

    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid = pid
        self.highest = 0
        self.samples = []
        self.running = True

    def run(self):
        start = time.monotonic()
        while self.running:
            try:
                rss = status(self.pid).get("VmRSS", 0)
            except OSError:
                return
            self.highest = max(self.highest, rss)
            self.samples.append((round(time.monotonic() - start, 3), rss))
            time.sleep(0.002)


def measure_once(binary, picture, body, size, mappings):
    program = Program(binary)
    try:
        pid = program.process.pid
        wait_idle(pid)
        started = status(pid)
        started_mappings = resident_by_mapping(pid) if mappings else None
        program.key("ctrl+o")
        dialog = program.wait_window("^Open$")
        wait_idle(pid, quiet=0.5)
        dialog_open = status(pid)
        sampler = Sampler(pid)
        sampler.start()
        program.xdotool("windowfocus", "--sync", dialog)
        program.xdotool("key", "ctrl+a")
        program.type(picture)
        program.xdotool("key", "Return")
        wait_for(lambda: program.window_name(program.image) == picture,
                 "the image window's caption", timeout=60)
        wait_idle(pid)
        sampler.running = False
        sampler.join()
        loaded = status(pid)
        program.check_running()
        if program.message_boxes():
            raise AssertionError("the program reported a failure loading " + picture)
        # Every zoom painted: down to 1/32 in the reduced view, Full Size, down to 1/32 and up to
        # 400 % in the full-size view; the mouse off the windows.
        program.move_pointer(1650, 980)
        program.key(" ".join(["ctrl+minus"] * 5 + ["ctrl+f"] + ["ctrl+minus"] * 5
                             + ["ctrl+0", "ctrl+plus", "ctrl+plus"]))
        wait_idle(pid)
        zoomed = status(pid)
        program.check_running()
        result = {
            "hwm_started": started["VmHWM"], "rss_started": started["VmRSS"],
            "hwm_dialog": dialog_open["VmHWM"], "rss_dialog": dialog_open["VmRSS"],
            "hwm_loaded": loaded["VmHWM"], "rss_loaded": loaded["VmRSS"],
            "rss_highest_sampled": sampler.highest,
            "hwm_zoomed": zoomed["VmHWM"], "rss_zoomed": zoomed["VmRSS"],
            "started_mappings": started_mappings,
        }
        if body:
            press_on_body(program, pid, body, *size)
            pressed = status(pid)
            program.check_running()
            if program.message_boxes():
                raise AssertionError("the program reported a failure in Auto Length")
            result.update(hwm_autolength=pressed["VmHWM"], rss_autolength=pressed["VmRSS"])
        return result, sampler.samples
    finally:
        program.stop()


def reset_peak(pid):
    """The kernel forgets the process's peak resident size (VmHWM) until now."""
    with open(f"/proc/{pid}/clear_refs", "w", encoding="ascii") as f:
        f.write("5")


def measure_all_once(binary, picture):
    program = Program(binary)
    try:
        pid = program.process.pid
        wait_idle(pid)
        program.load_picture(picture)
        wait_for(lambda: program.window_name(program.image) == picture,
                 "the image window's caption", timeout=60)
        wait_idle(pid)
        program.move_pointer(1650, 980)
        loaded = status(pid)
        reset_peak(pid)
        program.key("ctrl+6")
        wait_idle(pid)
        reviewing = status(pid)
        program.key("Return")
        wait_idle(pid)
        accepted = status(pid)
        program.check_running()
        if program.message_boxes():
            raise AssertionError("the program reported a failure in Measure All")
        return {"rss_before": loaded["VmRSS"], "hwm_load": loaded["VmHWM"],
                "hwm_measure_all": reviewing["VmHWM"], "rss_reviewing": reviewing["VmRSS"],
                "hwm_accepted": accepted["VmHWM"], "rss_accepted": accepted["VmRSS"]}
    finally:
        program.stop()


def main():
    args = sys.argv[1:]
    runs = 3
    timeline = False
    measure_all = None
    while args and args[0].startswith("--"):
        option = args.pop(0)
        if option == "--runs":
            runs = int(args.pop(0))
        elif option == "--timeline":
            timeline = True
        elif option == "--measure-all":
            measure_all = args.pop(0)
        else:
            sys.exit("real_peak.py: unknown option " + option)
    if len(args) < (1 if measure_all else 2):
        sys.exit(__doc__)
    binary = os.path.abspath(args[0])
    for pair in args[1:]:
        name, _, picture = pair.partition("=")
        picture, _, at = picture.partition("@")
        body = tuple(int(v) for v in at.split(",")) if at else None
        picture = os.path.abspath(picture)
        width, height = jpeg_size(picture)
        results = []
        samples = None
        for run in range(runs):
            result, run_samples = measure_once(binary, picture, body, (width, height), run == 0)
            results.append(result)
            samples = samples or run_samples
        line = {"input": name, "file_bytes": os.path.getsize(picture),
                "pixels": width * height, "runs": results,
                "hwm_loaded": max(r["hwm_loaded"] for r in results),
                "hwm_zoomed": max(r["hwm_zoomed"] for r in results)}
        if timeline:
            line["timeline"] = samples
        print(json.dumps(line), flush=True)
    if measure_all:
        name, _, picture = measure_all.partition("=")
        picture = os.path.abspath(picture)
        width, height = jpeg_size(picture)
        results = [measure_all_once(binary, picture) for _ in range(runs)]
        print(json.dumps({"kind": "measure_all", "input": name, "pixels": width * height,
                          "runs": results,
                          "hwm_measure_all": max(r["hwm_measure_all"] for r in results)}),
              flush=True)


if __name__ == "__main__":
    main()
