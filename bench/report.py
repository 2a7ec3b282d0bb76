#!/usr/bin/env python3
"""Turns the benchmark's JSON output, the memory probe's line, the real program's peaks
(bench/real_peak.py) and Auto Length's and Measure All's memory probes into the Markdown tables of
docs/performance.md: every timing beside its floor, measured in the same process and run, and
the ratio of the two.

    report.py [--load <uptime lines>] <benchmarks.json> <memory.json> [<real_peak.json>
              [<autolength_memory.json> [<measure_all_memory.json>]]]

A timed case "Family/args" has its floor either in the same loop (counters "floor_ms" and
"x_floor", or "<x>_floor_ms" and "<x>_x_floor" beside a counter "<x>_ms") or as a case of its own
named "Family_Floor/args" (bench/bench_support.h). Results.timing() finds it either way.

Each part of the report is a function of SECTIONS, given the results and returning its lines;
the goals checked are the functions of GOALS, each giving (goal, measured, met) or a list of
them. Add to them there.
"""

import json
import os
import platform
import subprocess
import sys

MIB = 1024 * 1024


# --- Reading the results --------------------------------------------------------------------

class Timing:
    """A time in milliseconds, its floor's and their ratio (None where there is no floor)."""

    def __init__(self, ms, floor_ms=None, ratio=None):
        self.ms = ms
        self.floor_ms = floor_ms
        if ratio is None and floor_ms:
            ratio = ms / floor_ms
        self.ratio = ratio

    def cells(self):
        """'time | floor | ratio' for a table."""
        return (f"{fmt_ms(self.ms)} | {fmt_ms(self.floor_ms) if self.floor_ms else ''} "
                f"| {fmt_ratio(self.ratio)}")


class Results:
    """The median of each case's repetitions in Google Benchmark's JSON output."""

    def __init__(self, path):
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        self.context = data["context"]
        self.runs = {}
        self.repetitions = 0
        singles = {}
        for b in data["benchmarks"]:
            key = self._key(b["run_name"])
            if b.get("aggregate_name") == "median":
                self.runs[key] = b
                self.repetitions = max(self.repetitions, int(b.get("repetitions", 0)))
            elif b.get("run_type") == "iteration":
                singles.setdefault(key, b)
        # Without repetitions there are no aggregates: the one run stands for itself.
        for key, b in singles.items():
            self.runs.setdefault(key, b)
        self.repetitions = self.repetitions or 1

    @staticmethod
    def _key(run_name):
        parts = [p for p in run_name.split("/") if ":" not in p and p != "manual_time"]
        return "/".join(parts[:-1]), parts[-1]

    def run(self, family, args):
        return self.runs.get((family, args))

    def floor_run(self, family, args):
        """The case "Family_Floor/args" (or "First_Floor/rest/args")."""
        found = self.runs.get((family + "_Floor", args))
        if found is None and "/" in family:
            first, rest = family.split("/", 1)
            found = self.runs.get((first + "_Floor/" + rest, args))
        return found

    def timing(self, family, args, counter=None, floor_counter=None):
        """The time of a case (or its counter "<x>_ms") beside its floor; None when absent.
        `floor_counter`: the floor case's counter to take (by default the one of the same name,
        or the floor's time)."""
        run = self.run(family, args)
        if run is None:
            return None
        if counter is None:
            ms_value, stem = ms(run), ""
        else:
            if counter not in run or run[counter] < 0:
                return None
            ms_value, stem = run[counter], counter[:-len("_ms")] + "_"
        if stem + "floor_ms" in run and run[stem + "floor_ms"] > 0:
            return Timing(ms_value, run[stem + "floor_ms"], run.get(stem + "x_floor"))
        floor = self.floor_run(family, args)
        if floor is None:
            return Timing(ms_value)
        name = floor_counter or counter
        floor_ms = floor[name] if name and name in floor else ms(floor)
        return Timing(ms_value, floor_ms)


def ms(run):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
    return run["real_time"] * scale


def fmt_ms(value):
    if value is None:
        return ""
    if value >= 100:
        return f"{value:.0f} ms"
    if value >= 10:
        return f"{value:.1f} ms"
    return f"{value:.2f} ms"


def fmt_ratio(value):
    return f"{value:.2f} x" if value is not None else ""


def table(header, rows):
    """A Markdown table: the first column left, the others right."""
    lines = ["| " + " | ".join(header) + " |", "|---|" + "---:|" * (len(header) - 1)]
    lines += ["| " + " | ".join(str(c) for c in row) + " |" for row in rows]
    return lines + [""]


# --- The machine and its load ---------------------------------------------------------------

def package_version(name):
    try:
        out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", name], capture_output=True,
                             text=True, check=False)
        return out.stdout.strip() or "?"
    except OSError:
        return "?"


def section_machine(r, extra):
    context = r.context
    model = memory = "?"
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as f:
            model = next((line.split(":", 1)[1].strip() for line in f
                          if line.startswith("model name")), "?")
        with open("/proc/meminfo", encoding="utf-8") as f:
            memory = next((f"{int(line.split()[1]) / 1024 / 1024:.0f} GiB" for line in f
                           if line.startswith("MemTotal:")), "?")
    except OSError:
        pass
    load = ", ".join(f"{x:.2f}" for x in context.get("load_avg", []))
    out = ["Machine:", "",
           f"- CPU: {model}, {context.get('num_cpus', '?')} CPUs visible to the process, "
           f"{context.get('mhz_per_cpu', '?')} MHz",
           f"- Memory: {memory}; kernel {platform.release()}",
           f"- libjpeg-turbo {package_version('libjpeg62-turbo')}, "
           f"Qt {package_version('libqt6gui6')}, "
           f"Google Benchmark {package_version('libbenchmark1debian')}",
           f"- Run: {context.get('date', '?')}; load average when the benchmarks began: {load}"]
    for line in extra.get("load", []):
        out.append(f"- `uptime` {line}")
    out += ["", f"Medians of {r.repetitions} repetitions, the repetitions of all cases in random "
            "turn. Each timing stands beside its floor, a bare operation of the same size "
            "measured in the same run (in the same loop where the table says so), and the ratio "
            "of the two: the absolute times move with the machine, the ratios much less.", ""]
    return out


# --- Load, reduction, Full Size -------------------------------------------------------------

INPUTS = ["1024x768", "A4_600dpi_4960x7016", "A4_1200dpi_9921x14031", "A4_600dpi_grey_4960x7016"]


def section_load(r, extra):
    rows, reductions, switches = [], [], []
    for name in INPUTS:
        load = r.timing("LoadPicture", name)
        if load:
            run = r.run("LoadPicture", name)
            one_row = r.run("DecodeToOneRow", name)
            rows.append([f"{name} ({run.get('Mpx', 0):.1f} Mpx)", load.cells(),
                         fmt_ms(ms(one_row)) if one_row else ""])
        shrunk = r.timing("ShrunkBitmap", name)
        if shrunk:
            reductions.append([name, shrunk.cells(),
                               int(r.run("ShrunkBitmap", name).get("out_px", 0))])
        to_full = r.timing("FullSize/ToFull", name)
        to_reduced = r.timing("FullSize/ToReduced", name)
        if to_full and to_reduced:
            switches.append([name, to_full.cells(), to_reduced.cells()])
    out = []
    if rows:
        out += table(["Picture", "Load Picture", "Floor: bare decode into a full buffer, in the "
                      "same loop", "Load / floor", "Bare decode into one row"], rows)
    if reductions:
        out += table(["shrunk_bitmap", "Time", "Floor: a plain nearest-neighbour loop",
                      "Ratio", "Pixels out"], reductions)
    if switches:
        out += table(["\"Full Size\", with its repaint", "To the full-size view",
                      "Floor: the window filled, same loop", "Ratio", "To the reduced view",
                      "Floor", "Ratio"], switches)
    return out


# --- Clicks, files, undo, recovery ----------------------------------------------------------

CLICK_VIEWS = [("small_full", "Full-size view of 1024x768", 0.79),
               ("huge_reduced", "Reduced view of the 139 Mpx picture", 0.30),
               ("huge_full", "Full-size view of the 139 Mpx picture", 139.2)]


def section_clicks(r, extra):
    out = []
    clicks = r.run("Click/Series", "Alternating")
    if clicks:
        rows = []
        for key, label, mpx in CLICK_VIEWS:
            per = r.timing("Click/Series", "Alternating", f"{key}_ms")
            first = r.timing("Click/Series", "Alternating", f"{key}_start_ms")
            second = r.timing("Click/Series", "Alternating", f"{key}_end_ms")
            if not (per and first and second):
                continue
            rows.append([label, f"{mpx:.2f} Mpx", per.cells(), fmt_ms(first.ms),
                         fmt_ms(second.ms), fmt_ratio(clicks.get(f"{key}_vs_small_full", 1.0))])
        out += table(["One click in series mode, with its repaint (per click: the mean of a "
                      "pair's two)", "Displayed", "Per click", "Floor: the window filled, same "
                      "loop", "Ratio", "Pair's first click", "Pair's second click",
                      "vs 1024x768"], rows)
    firsts = [[name, t.cells()] for name in INPUTS
              for t in [r.timing("Click/FirstAfterFullSize", name)] if t]
    if firsts:
        out += table(["First click after \"Full Size\", with its repaint", "Time",
                      "Floor: the window filled, same loop", "Ratio"], firsts)
    return out


def section_files(r, extra):
    rows = []
    save = r.timing("SaveMeasurement", "100000_records")
    if save:
        written = r.run("SaveMeasurement", "100000_records").get("file_MB", 0)
        rows.append([f"\"Save Measurement\" of 100 000 records ({written:.1f} MB); floor: the "
                     "same bytes written to a new file", save.cells()])
    scanner = r.timing("ScannerFile/FormShow", "10000_lines")
    if scanner:
        rows.append(["Reading a scanner.txt of 10 000 lines at start-up, the chooser filled; "
                     "floor: the same file into the text pane's model and presets only",
                     scanner.cells()])
    return table(["File work", "Time", "Floor", "Ratio"], rows) if rows else []


def section_undo(r, extra):
    out = []
    found = next(((f, n) for (f, n) in r.runs if f == "Undo/LongLine"), None)
    if found:
        run = r.run(*found)
        click = r.timing(*found, "click_ms")
        undo = r.timing(*found, "undo_ms")
        redo = r.timing(*found, "redo_ms")
        rows = [["The click that draws it (line, cross-hair, number, record)", click.cells(), ""],
                ["Undo Click", undo.cells(), fmt_ratio(undo.ms / click.ms)],
                ["Redo Click", redo.cells(), fmt_ratio(redo.ms / click.ms)]]
        out += table([f"A line of {run['line_px']:.0f} pixels on the full-size view of the "
                       "139 Mpx picture, with its repaint", "Time", "Floor: the window filled, "
                       "same loop", "Ratio", "vs the click"], rows)
        out += [f"The undo step holds {run['step_bytes'] / 1024:.0f} KiB.", ""]
    recovery = r.run("Recovery/ClickAndWrite", "10000_records")
    if recovery:
        key = ("Recovery/ClickAndWrite", "10000_records")
        rows = [["The click that completes a record (floor: the window filled)",
                 r.timing(*key, "click_ms").cells()],
                ["The timer's part on the user-interface thread, the records copied "
                 "(floor: a plain copy of the records)", r.timing(*key, "handed_ms").cells()],
                ["The whole write, on the writer's thread (floor: the file's bytes written at "
                 "once)", r.timing(*key, "write_ms").cells()]]
        out += table(["Keeping a measurement of 10 000 records for recovery", "Time", "Floor",
                      "Ratio"], rows)
    return out


# --- The Statistics page --------------------------------------------------------------------

def section_statistics(r, extra):
    """Each timing beside its floor from the same run: a std::sort of a copy of the same 100 000
    values (Statistics/<family>_Floor/<case>, the same counter)."""
    def stat(family, name):
        return ("Statistics/" + family, name)

    record = r.run(*stat("RecordAndUndo", "automatic_width"))
    if not record:
        return []
    most = r.run(*stat("RecordAndUndo", "most_bins"))
    rows = [(f"A record completed, automatic width ({record['bins']:.0f} bins)",
             stat("RecordAndUndo", "automatic_width"), "record_ms", None),
            ("Its undo", stat("RecordAndUndo", "automatic_width"), "undo_ms", None)]
    if most:
        rows += [(f"A record completed, the most bins ({most['bins']:.0f}: 700 asked for)",
                  stat("RecordAndUndo", "most_bins"), "record_ms", None),
                 ("Its undo", stat("RecordAndUndo", "most_bins"), "undo_ms", None)]
    rows += [("A record of a 14th replicate, automatic width",
              stat("NewReplicate", "automatic_width"), "record_ms", None),
             ("Its undo", stat("NewReplicate", "automatic_width"), "undo_ms", None),
             ("A record of a 14th replicate, the most bins", stat("NewReplicate", "most_bins"),
              "record_ms", None),
             ("A calibration put in force (every value changes)",
              stat("Calibration", "100000_records"), "on_ms", None),
             ("Switched off again", stat("Calibration", "100000_records"), "off_ms", None),
             ("A new measurement (no records left)", stat("NewMeasurement", "100000_records"),
              "emptied_ms", None),
             ("All 100 000 records at once", stat("NewMeasurement", "100000_records"),
              "filled_ms", None),
             ("The whole click that completes a record, the page on display",
              stat("WholeClick", "100000_records"), "shown_ms", None),
             ("The same, the Measurements page on display", stat("WholeClick", "100000_records"),
              "hidden_ms", None),
             ("The statistics alone: a record added and taken away, followed",
              stat("Sample", "followed"), None, "sort_ms"),
             ("The statistics alone: made afresh from all records (the rebuild)",
              stat("Sample", "afresh"), None, "sort_ms"),
             ("The statistics alone: a calibration put in force, no sort",
              stat("Sample", "calibration"), "on_ms", None),
             ("The statistics alone: switched off again", stat("Sample", "calibration"),
              "off_ms", None)]
    cells = [[label, t.cells()] for label, key, counter, floor_counter in rows
             for t in [r.timing(*key, counter, floor_counter)] if t]
    return table(["The Statistics page at 100 000 records (13 replicates), on display, until "
                  "drawn and repainted", "Time", "Floor: std::sort of the same 100 000 values",
                  "Time / floor"], cells)


# --- Zoom -----------------------------------------------------------------------------------

ZOOM_VIEWS = [("small_full", "1024x768 (0.8 Mpx), full-size view"),
              ("mid_full", "A4 at 600 dpi (34.8 Mpx), full-size view"),
              ("huge_full", "A4 at 1200 dpi (139.2 Mpx), full-size view"),
              ("huge_reduced", "A4 at 1200 dpi, reduced view (0.3 Mpx)"),
              ("giant_full", "A3 at 1440 dpi (400.9 Mpx), full-size view")]
LEVELS = [("m5", "1/32"), ("m4", "1/16"), ("m3", "1/8"), ("m2", "1/4"), ("m1", "1/2"),
          ("0", "100 %"), ("1", "200 %"), ("2", "400 %"), ("3", "800 %"), ("4", "1600 %"),
          ("5", "3200 %")]
ZOOM = ("Zoom/Window", "Alternating")


def zoom_timing(r, key):
    t = r.timing(*ZOOM, key + "_ms")
    return t.cells() if t else "fits | | "


def section_zoom(r, extra):
    if not r.run(*ZOOM):
        return []
    out = ["Each figure beside its floor measured in the same loop right after it: the same "
           "window (the viewport, 1000 x 633 screen pixels) filled by a plain nearest-neighbour "
           "loop from the same picture at the same zoom and place, the background where the "
           "picture does not reach. Before each, the caches are emptied (64 MiB read).", ""]
    for key, label in ZOOM_VIEWS:
        if r.run(*ZOOM).get(f"{key}_repaint_0_ms") is None:
            continue
        rows = []
        for level, name in LEVELS:
            rows.append([name, zoom_timing(r, f"{key}_repaint_{level}"),
                         zoom_timing(r, f"{key}_in_from_{level}") if level != "5" else " | | ",
                         zoom_timing(r, f"{key}_out_to_{level}") if level != "5" else " | | ",
                         zoom_timing(r, f"{key}_pan_{level}")])
        out += table([label, "A full repaint of the window", "Floor", "Ratio",
                      "Zoom step in from this level", "Floor", "Ratio",
                      "Zoom step out to this level", "Floor", "Ratio",
                      "Pan step by 1/10 of the window", "Floor", "Ratio"], rows)
    rows = []
    for key, label in ZOOM_VIEWS:
        run = r.run(*ZOOM)
        if run.get(f"{key}_first_eighth_ms") is None:
            continue
        rows.append([label, zoom_timing(r, f"{key}_first_eighth"),
                     zoom_timing(r, f"{key}_paused_eighth"),
                     zoom_timing(r, f"{key}_click_100_end"),
                     zoom_timing(r, f"{key}_click_400_end")])
    out += table(["The image window zoomed", "First step to 1/8, straight on from 100 % through "
                  "1/2 and 1/4", "Floor", "Ratio", "The same after a pause of 0.25 s at 1/4",
                  "Floor", "Ratio", "A pair's second click at 100 %", "Floor", "Ratio",
                  "The same at 400 %", "Floor", "Ratio"], rows)
    return out


# --- Memory ---------------------------------------------------------------------------------

def section_memory(r, extra):
    memory = extra.get("memory")
    out = []
    if memory:
        rows = [["After start-up", f"{memory['hwm_started'] / MIB:.1f}"],
                ["After \"Load Picture\"", f"{memory['hwm_loaded'] / MIB:.1f}"],
                ["After \"Full Size\" and one click", f"{memory['hwm_full_size_clicked'] / MIB:.1f}"],
                ["After \"Full Size\" back to the reduced view",
                 f"{memory['hwm_back_to_reduced'] / MIB:.1f}"]]
        if "hwm_zoomed" in memory:
            rows.append(["After every zoom painted in both views and a click at 400 %",
                         f"{memory['hwm_zoomed'] / MIB:.1f}"])
        if "hwm_autolength" in memory:
            rows.append(["After an Auto Length press on the longest specimen in each view",
                         f"{memory['hwm_autolength'] / MIB:.1f}"])
        rows.append(["Budget: 3 bytes per pixel + 60 MiB", f"{memory['budget_bytes'] / MIB:.1f}"])
        out += table([f"Peak resident memory (VmHWM), fresh process, in-process (offscreen), "
                      f"{memory['input']}", "MiB"], rows)
    for line in extra.get("real", []):
        runs = line["runs"]
        budget = 3 * line["pixels"] + 60 * MIB
        steps = [("After start-up", "hwm_started"), ("The open dialog shown", "hwm_dialog"),
                 ("After \"Load Picture\"", "hwm_loaded"),
                 ("After zooming through the levels in both views", "hwm_zoomed"),
                 ("After an Auto Length press in each view", "hwm_autolength"),
                 ("After Measure All", "hwm_measure_all")]
        rows = []
        for label, field in steps:
            values = [x[field] for x in runs if x.get(field) is not None]
            if values:
                highest = max(values)
                rows.append([label, f"{highest / MIB:.1f}",
                             f"{min(values) / MIB:.1f} to {highest / MIB:.1f}",
                             "" if field in ("hwm_started", "hwm_dialog")
                             else ("within" if highest <= budget else
                                   f"over by {(highest - budget) / MIB:.1f} MiB")])
        rows.append(["Budget: 3 bytes per pixel + 60 MiB", f"{budget / MIB:.1f}", "", ""])
        out += table([f"The real program under Xvfb, {line['input']} ({line['pixels'] / 1e6:.1f} "
                      f"Mpx, file {line['file_bytes'] / MIB:.1f} MiB), {len(runs)} fresh "
                      "programs: peak resident memory (VmHWM)", "Highest, MiB", "Range",
                      "Budget"], rows)
        if runs and runs[0].get("started_mappings"):
            rows = [[name, f"{size / MIB:.1f}"] for name, size in runs[0]["started_mappings"]]
            out += table(["What is resident after start-up (first run, /proc/<pid>/smaps), "
                          "by mapping", "MiB"], rows)
    return out


# --- Auto Length ----------------------------------------------------------------------------

def section_autolength(r, extra):
    """The tables of Auto Length on the 139 Mpx scan, each press beside its floor (OpenCV's own
    grey conversion, threshold and connected components over the same window, in the same run)."""
    out = []
    kinds = [("Ellipse", "ellipse, 1:4"), ("Worm", "worm along a third of a circle"),
             ("Legs", "ellipse with 6 legs and 2 antennae"),
             ("Copepod", "copepod with antennae, legs and setae"),
             ("PairEndToEnd", "two copepods end to end, the first pressed (cut apart)"),
             ("Spiral", "thread 4 px wide wound as a spiral, turns 8 px apart")]
    order = [k for k, _ in kinds]

    def key(name):
        kind = name.rstrip("0123456789")
        return (order.index(kind) if kind in order else len(order),
                int("0" + "".join(c for c in name if c.isdigit())))

    names = sorted({args for (family, args) in r.runs if family == "AutoLength/OnBody"}, key=key)
    if not names:
        return out
    labels = dict(kinds)
    rows = []
    for name in names:
        run = r.run("AutoLength/OnBody", name)
        kind = name.rstrip("0123456789")
        beside = r.timing("AutoLength/Beside", name)
        rows.append([f"{labels.get(kind, kind)}, {name[len(kind):]} px",
                     f"{run['expected_px']:.0f} px",
                     f"{run['measured_px']:.1f} px ({run['error_pct']:+.2f} %)",
                     r.timing("AutoLength/OnBody", name).cells(),
                     beside.cells() if beside else " | | ", f"{run['window_Mpx']:.2f} Mpx"])
    for key_, label in (("Background", "A press on paper, nothing within reach"),
                        ("TooLarge", "A press on a shadow down the sheet's edge")):
        t = r.timing("AutoLength/Nothing", key_)
        if t:
            rows.append([label, "", "", t.cells(), " | | ",
                         f"{r.run('AutoLength/Nothing', key_)['window_Mpx']:.2f} Mpx"])
    out += table(["Auto Length on the 139 Mpx scan, 5 screen pixels of reach (108 full-size "
                  "pixels)", "True length", "Measured", "Press on the body", "Floor", "Ratio",
                  "Press beside it", "Floor", "Ratio", "Window read"], rows)
    rows = []
    program = sorted({args for (family, args) in r.runs
                      if family == "AutoLength/Program/Reduced"}, key=key)
    for name in program:
        cells = []
        for view in ("Reduced", "FullSize"):
            t = r.timing(f"AutoLength/Program/{view}", name)
            run = r.run(f"AutoLength/Program/{view}", name)
            cells.append(f"{t.cells()} | {run['recorded_view_px']:.0f} px" if t else " | | | ")
        if any(c.strip(" |") for c in cells):
            rows.append([name] + cells)
    if rows:
        out += table(["Auto Length in the program, from the press to the record drawn and "
                      "repainted", "Reduced view", "Floor", "Ratio", "Its record",
                      "Full-size view", "Floor", "Ratio", "Its record"], rows)
    memory = extra.get("autolength_memory")
    if memory:
        rows = [[press["body"], f"{press['window_px'] / 1e6:.2f} Mpx",
                 f"{(press['hwm'] - memory['hwm_before']) / MIB:.1f} MiB"]
                for press in memory["presses"]]
        out += table(["Auto Length, peak resident memory beyond the picture's (VmHWM), fresh "
                      "process, presses from the smallest body to the largest", "Window read",
                      "Peak so far, beyond the peak before the first press"], rows)
    return out


# --- The ruler and Measure All --------------------------------------------------------------

def section_ruler(r, extra):
    """The ruler finder beside OpenCV's reduction of the same picture, and what it read."""
    rows = []
    for name in INPUTS:
        found = r.run("FindRuler", name)
        t = r.timing("FindRuler", name)
        floor = r.floor_run("FindRuler", name)
        if not found or not floor:
            continue
        rows.append([f"{name} ({found['Mpx']:.1f} Mpx)", t.cells(), int(floor["factor"]),
                     f"{found['true_px_per_mm']:.5f}", f"{found['found_px_per_mm']:.5f}",
                     f"{found['error_pct']:+.4f} %", f"{found['uncertainty_pct']:.4f} %",
                     int(found["ticks"])])
    return table(["Picture", "FindRuler", "Floor: the reduction", "Ratio", "Reduced by",
                  "True px/mm", "Found", "Error", "Stated ±", "Ticks"], rows) if rows else []


def section_measure_all(r, extra):
    """Measure All: the 139 Mpx scan with 2000 animals beside OpenCV's threshold and connected
    components (the floor) and the Python peer, the specks, a cancel, the memory."""
    out = []
    engine = r.run("MeasureAll", "Scan2000")
    floor = r.floor_run("MeasureAll", "Scan2000")
    peer = r.run("MeasureAll_Peer", "Scan2000")
    if engine and floor:
        rows = [[f"Floor: OpenCV's grey, Otsu threshold and connected components "
                 f"({int(floor['components'])} components)", fmt_ms(ms(floor)), "1.00 x", "", "",
                 "", ""]]
        for label, run in (("Measure All (candidates in reading order)", engine),
                           ("Peer in Python: the same threshold and components, scikit-image's "
                            "skeleton, its longest path", peer)):
            if run:
                rows.append([label, fmt_ms(ms(run)), fmt_ratio(ms(run) / ms(floor)),
                             f"{run['singles_within_pct']:.1f} %",
                             f"{run['singles_median_error_pct']:.2f} %",
                             f"{run['copepods_within_pct']:.1f} %",
                             f"{run['paired_within_pct']:.1f} %"])
        out += table(["Measure All, the 139 Mpx scan with 2000 animals of known length", "Time",
                      "/ floor", "Worms, insects, daphnids, ellipses within tolerance",
                      "Their median error", "Copepods within", "Touching animals within"], rows)
        if peer:
            out += [f"Measure All is {ms(peer) / ms(engine):.1f} x as fast as the peer "
                    f"({int(engine['candidates'])} candidates, {int(engine['too_small'])} specks "
                    f"and dust counted; {int(engine['threads'])} threads).", ""]
    specks = r.run("MeasureAll", "Specks100k")
    if specks and r.floor_run("MeasureAll", "Specks100k"):
        rows = [[f"100 000 specks on 10 Mpx ({int(specks['too_small'])} counted, "
                 f"{int(specks['candidates'])} candidates)",
                 r.timing("MeasureAll", "Specks100k").cells()]]
        cancel = r.run("MeasureAll", "CancelLatency")
        if cancel:
            rows.append([f"From Cancel to Measure All's return, its presses under way (slowest "
                         f"of 5: {cancel['slowest_ms']:.1f} ms)", f"{fmt_ms(ms(cancel))} | |"])
        out += table(["Measure All, other cases", "Time", "Floor", "/ floor"], rows)
    memory = extra.get("measure_all_memory")
    if memory:
        working = memory["hwm_during"] - memory["rss_before"]
        pixels = memory["pixels"]
        whole = 4 * pixels + 60 * MIB
        out += table(["Measure All, peak resident memory, fresh process, the 139 Mpx scan",
                      "MiB", "Budget", ""],
                     [[f"Beyond what was resident before ({working / pixels:.2f} bytes a pixel)",
                       f"{working / MIB:.0f}", f"{pixels / MIB:.0f} (a byte a pixel)",
                       "met" if working <= pixels else "over"],
                      ["The whole process during it, the picture included",
                       f"{memory['hwm_during'] / MIB:.0f}",
                       f"{whole / MIB:.0f} (4 bytes a pixel + 60 MiB)",
                       "met" if memory["hwm_during"] <= whole else "over"]])
    return out


def section_measure_all_window(r, extra):
    """Measure All in the program: from the command to the candidates drawn, Accept, Cancel, each
    beside its floor; the real program's memory during it and after Accept."""
    out = []
    window = r.timing("MeasureAllWindow", "Scan2000")
    run = r.run("MeasureAllWindow", "Scan2000")
    if window and window.floor_ms:
        rows = [[f"From the command to the candidates drawn ({int(run['candidates'])} candidates;"
                 f" floor: OpenCV's grey, Otsu and components)", window.cells(), "2 s"]]
        accept = r.timing("MeasureAllAccept", "Scan2000")
        if accept:
            records = int(r.run("MeasureAllAccept", "Scan2000")["records"])
            rows.append([f"Accept: {records} records drawn, in the table, the statistics and the "
                         f"recovery file's writer (floor: the same marks by a bare QPainter)",
                         accept.cells(), "0.5 s"])
        cancel = r.run("MeasureAllCancel", "Scan2000")
        if cancel:
            rows.append([f"From Cancel to the search ended, its presses under way (slowest of 5: "
                         f"{cancel['slowest_ms']:.1f} ms)", f"{fmt_ms(ms(cancel))} | |",
                         "100 ms"])
        out += table(["Measure All in the program, the 139 Mpx scan with 2000 animals", "Time",
                      "Floor", "/ floor", "Target"], rows)
        out += [f"Through the window: {run['singles_found_pct']:.1f} % of the worms, insects, "
                f"daphnids and ellipses found, {run['singles_within_pct']:.1f} % within tolerance "
                f"(median error {run['singles_median_error_pct']:.2f} %); copepods "
                f"{run['copepods_within_pct']:.1f} %, touching animals "
                f"{run['paired_within_pct']:.1f} % within tolerance.", ""]
    for line in extra.get("real_measure_all", []):
        runs = line["runs"]
        target = 4 * line["pixels"] + 60 * MIB
        highest = line["hwm_measure_all"]
        out += table([f"The real program under Xvfb, Measure All on {line['input']} "
                      f"({line['pixels'] / 1e6:.1f} Mpx, highest of {len(runs)} runs)", "MiB"],
                     [["Resident before Ctrl+6", f"{max(x['rss_before'] for x in runs) / MIB:.1f}"],
                      ["Peak from Ctrl+6 to the review drawn (VmHWM, reset before)",
                       f"{highest / MIB:.1f}"],
                      ["Budget: 4 bytes per pixel + 60 MiB",
                       f"{target / MIB:.1f}, {'met' if highest <= target else 'over'}"],
                      ["Resident during the review",
                       f"{max(x['rss_reviewing'] for x in runs) / MIB:.1f}"],
                      ["Resident after Enter", f"{max(x['rss_accepted'] for x in runs) / MIB:.1f}"]])
    return out


def section_batch(r, extra):
    """measure-all's runner: 40 files at 1, 4 and all workers beside the 40 bare decodes, with a
    work that only looks at the pixels (BatchDecode) and with Measure All (BatchMeasureAll)."""
    out = []
    for family, what in (("BatchDecode", "the runner alone, 40 files of the 35 Mpx scan"),
                         ("BatchMeasureAll", "Measure All on 40 scans of 35 Mpx with 200 animals "
                                             "each")):
        floor = r.run(family + "_Floor", "40_scans") or r.run(family + "_Floor/40_scans",
                                                                "real_time")
        rows = []
        for (name, args), run in r.runs.items():
            prefix = family + "/40_scans_jobs_"
            label = name + "/" + args
            if label.startswith(prefix) or name.startswith(prefix):
                jobs = int((label if label.startswith(prefix) else name)[len(prefix):].split("/")[0])
                rows.append((jobs, run))
        if not floor or not rows:
            continue
        rows.sort(key=lambda t: t[0])
        one = next((run for jobs, run in rows if jobs == 1), None)
        out += table([f"measure-all: {what}", "Run",
                      f"x floor ({ms(floor) / 1e3:.2f} s, the 40 bare decodes)",
                      "Speed-up over 1 worker"],
                     [[f"--jobs {jobs}", f"{ms(run) / 1e3:.2f} s", f"{ms(run) / ms(floor):.2f}",
                       f"{ms(one) / ms(run):.1f}" if one else ""] for jobs, run in rows])
    return out


# --- Goals ----------------------------------------------------------------------------------

def goal_load(r, extra):
    ratios = [r.timing("LoadPicture", n) for n in INPUTS[1:]]
    ratios = [t.ratio for t in ratios if t and t.ratio]
    if not ratios:
        return None
    return ("Load of the 35 and 139 Mpx pictures at most 1.05 x the bare decode",
            f"{min(ratios):.2f} to {max(ratios):.2f} x", max(ratios) <= 1.05)


def goal_clicks(r, extra):
    run = r.run("Click/Series", "Alternating")
    if not run:
        return None
    worst = max(run.get("huge_full_vs_small_full", 0), run.get("huge_reduced_vs_small_full", 0))
    return ("A click costs the same within 20 % on the 1 Mpx and the 139 Mpx picture",
            f"at most {worst:.2f} x the 1 Mpx click", worst <= 1.2)


def goal_undo(r, extra):
    found = next(((f, n) for (f, n) in r.runs if f == "Undo/LongLine"), None)
    if not found:
        return None
    run = r.run(*found)
    worst = max(run["undo_ms"], run["redo_ms"]) / run["click_ms"]
    return ("Undo and redo of a click cost no more than the click",
            f"at most {worst:.2f} x the click; the step holds {run['step_bytes'] / 1024:.0f} KiB",
            worst <= 1.0)


def goal_zoom(r, extra):
    run = r.run(*ZOOM)
    if not run:
        return None
    worst_ms = worst_ratio = 0.0
    over = []
    for key, label in ZOOM_VIEWS:
        if key == "huge_reduced":
            continue
        for kind in ("repaint", "in_from", "out_to"):
            for level, name in LEVELS:
                t = r.timing(*ZOOM, f"{key}_{kind}_{level}_ms")
                if not t:
                    continue
                worst_ms = max(worst_ms, t.ms)
                worst_ratio = max(worst_ratio, t.ratio or 0)
                if t.ms > 8 or (t.ratio or 0) > 2:
                    over.append(f"{key} {kind} {name}: {fmt_ms(t.ms)}, {fmt_ratio(t.ratio)}")
        t = r.timing(*ZOOM, f"{key}_paused_eighth_ms")
        if t:
            worst_ms, worst_ratio = max(worst_ms, t.ms), max(worst_ratio, t.ratio or 0)
            if t.ms > 8 or (t.ratio or 0) > 2:
                over.append(f"{key} after a pause: {fmt_ms(t.ms)}, {fmt_ratio(t.ratio)}")
    measured = f"at most {fmt_ms(worst_ms)} and {fmt_ratio(worst_ratio)}"
    if over:
        measured += "; over: " + "; ".join(over)
    reduced = [r.timing(*ZOOM, f"huge_reduced_{kind}_{level}_ms")
               for kind in ("repaint", "in_from", "out_to") for level, _ in LEVELS]
    reduced = [t for t in reduced if t]
    if reduced:
        measured += (f" (the reduced view of 0.3 Mpx, not counted: at most "
                     f"{fmt_ms(max(t.ms for t in reduced))} and "
                     f"{fmt_ratio(max(t.ratio or 0 for t in reduced))})")
    return ("Zoom: every repaint and zoom step of the full-size views of 0.8 to 400 Mpx, at "
            "every level, and the step to 1/8 after a pause, at most 8 ms and 2 x the fill "
            "floor", measured, not over)


def goal_memory(r, extra):
    """One row for the load and zoom, one for Auto Length and Measure All."""
    rows = []
    for label, fields in (("after load and zoom", ("hwm_loaded", "hwm_zoomed")),
                          ("after Auto Length (and Measure All)",
                           ("hwm_autolength", "hwm_measure_all"))):
        results = []
        for line in extra.get("real", []):
            budget = 3 * line["pixels"] + 60 * MIB
            values = [x.get(f) for x in line["runs"] for f in fields if x.get(f)]
            if values:
                results.append((line["input"], max(values), budget))
        if results:
            measured = "; ".join(f"{name}: {highest / MIB:.1f} of {budget / MIB:.1f} MiB"
                                 for name, highest, budget in results)
            rows.append((f"The real program within 3 bytes per pixel + 60 MiB {label}", measured,
                         all(h <= b for _, h, b in results)))
    return rows


GOALS = [goal_load, goal_clicks, goal_undo, goal_zoom, goal_memory]


def section_goals(r, extra):
    rows = []
    for goal in GOALS:
        result = goal(r, extra)
        for text, measured, met in (result if isinstance(result, list) else
                                    [result] if result else []):
            rows.append([text, measured, "met" if met else "not met"])
    if not rows:
        return []
    return (["| Goal | Measured | |", "|---|---|---|"] +
            ["| " + " | ".join(row) + " |" for row in rows] + [""])


SECTIONS = [section_machine, section_load, section_clicks, section_files, section_undo,
            section_statistics, section_autolength, section_ruler, section_measure_all,
            section_measure_all_window, section_batch, section_zoom, section_memory,
            section_goals]


def read_json_lines(path):
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


def main():
    args = sys.argv[1:]
    extra = {}
    if len(args) >= 2 and args[0] == "--load":
        with open(args[1], encoding="utf-8") as f:
            extra["load"] = [line.strip() for line in f if line.strip()]
        args = args[2:]
    if len(args) < 2:
        sys.exit(__doc__)
    results = Results(args[0])
    extra["memory"] = read_json_lines(args[1])[-1]
    if len(args) > 2:
        lines = read_json_lines(args[2])
        extra["real"] = [line for line in lines if "kind" not in line]
        extra["real_measure_all"] = [line for line in lines if line.get("kind") == "measure_all"]
    if len(args) > 3 and os.path.exists(args[3]):
        extra["autolength_memory"] = read_json_lines(args[3])[-1]
    if len(args) > 4 and os.path.exists(args[4]):
        extra["measure_all_memory"] = read_json_lines(args[4])[-1]
    out = []
    for section in SECTIONS:
        out.extend(section(results, extra))
    print("\n".join(out))


if __name__ == "__main__":
    main()
