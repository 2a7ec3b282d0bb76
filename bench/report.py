#!/usr/bin/env python3
"""Turns the benchmark's JSON output, the memory probe's line, the real program's peaks
(bench/real_peak.py) and Auto Length's memory probe into the Markdown tables of
docs/performance.md.

    report.py <benchmarks.json> <memory.json> [<real_peak.json> [<autolength_memory.json>
              [<measure_all_memory.json>]]]
"""

import json
import os
import platform
import subprocess
import sys


def load_medians(path):
    """{(family, input): median run} from Google Benchmark's JSON output."""
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    runs = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        parts = [p for p in b["run_name"].split("/") if ":" not in p and p != "manual_time"]
        runs[("/".join(parts[:-1]), parts[-1])] = b
    return data["context"], runs


def ms(run):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
    return run["real_time"] * scale


def fmt_ms(value):
    if value >= 100:
        return f"{value:.0f} ms"
    if value >= 10:
        return f"{value:.1f} ms"
    return f"{value:.2f} ms"


def package_version(name):
    try:
        out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", name], capture_output=True,
                             text=True, check=False)
        return out.stdout.strip() or "?"
    except OSError:
        return "?"


def machine(context):
    model = "?"
    memory = "?"
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
        with open("/proc/meminfo", encoding="utf-8") as f:
            for line in f:
                if line.startswith("MemTotal:"):
                    memory = f"{int(line.split()[1]) / 1024 / 1024:.0f} GiB"
                    break
    except OSError:
        pass
    load = ", ".join(f"{x:.2f}" for x in context.get("load_avg", []))
    return [
        f"- CPU: {model}, {context.get('num_cpus', '?')} CPUs visible to the process, "
        f"{context.get('mhz_per_cpu', '?')} MHz",
        f"- Memory: {memory}; kernel {platform.release()}",
        f"- libjpeg-turbo {package_version('libjpeg62-turbo')}, "
        f"Qt {package_version('libqt6gui6')}, "
        f"Google Benchmark {package_version('libbenchmark1debian')}",
        f"- Load average when the run began: {load}",
        f"- Run: {context.get('date', '?')}",
    ]


def main():
    context, runs = load_medians(sys.argv[1])
    runs_by_name = runs
    with open(sys.argv[2], encoding="utf-8") as f:
        memory = json.loads(f.read().strip().splitlines()[-1])

    inputs = ["1024x768", "A4_600dpi_4960x7016", "A4_1200dpi_9921x14031",
              "A4_600dpi_grey_4960x7016"]
    out = []
    out.append("Machine:")
    out.append("")
    out.extend(machine(context))
    out.append("")
    out.append("Medians of 5 repetitions. The ratio to the floor is the median of ratios "
               "measured pairwise, load\nand bare decode alternating in one loop; the clicks on "
               "the three displayed pictures alternate in\nthe same way, round after round.")
    out.append("")

    out.append("| Picture | Floor: bare decode into a full buffer | Bare decode into one row "
               "| Load Picture | Load / floor | shrunk_bitmap | Full Size: to full | "
               "Full Size: to reduced |")
    out.append("|---|---:|---:|---:|---:|---:|---:|---:|")
    for name in inputs:
        floor = runs.get(("Floor/DecodeToFullBuffer", name))
        row = runs.get(("Floor/DecodeToOneRow", name))
        load = runs.get(("LoadPicture", name))
        shrunk = runs.get(("ShrunkBitmap", name))
        to_full = runs.get(("FullSize/ToFull", name))
        to_reduced = runs.get(("FullSize/ToReduced", name))
        if not all([floor, row, load, shrunk, to_full, to_reduced]):
            continue
        mpx = load.get("Mpx", 0)
        out.append(
            f"| {name} ({mpx:.1f} Mpx) | {fmt_ms(ms(floor))} | {fmt_ms(ms(row))} "
            f"| {fmt_ms(ms(load))} | {load['x_floor']:.2f} x | {fmt_ms(ms(shrunk))} "
            f"({int(shrunk['out_px'])} px out) | {fmt_ms(ms(to_full))} "
            f"| {fmt_ms(ms(to_reduced))} |")
    out.append("")

    clicks = runs.get(("Click/Series", "Alternating"))
    if clicks:
        out.append("| One click in series mode, with its repaint | Displayed "
                   "| Median, pair's first click | Median, pair's second click "
                   "| Per click (mean of the two) | vs 1024x768 |")
        out.append("|---|---:|---:|---:|---:|---:|")
        for key, label, mpx in [("small_full", "Full-size view of 1024x768", 0.79),
                                ("huge_reduced", "Reduced view of the 139 Mpx picture", 0.30),
                                ("huge_full", "Full-size view of the 139 Mpx picture", 139.2)]:
            ratio = clicks.get(f"{key}_vs_small_full", 1.0)
            out.append(
                f"| {label} | {mpx:.2f} Mpx | {fmt_ms(clicks[f'{key}_start_p50_ms'])} "
                f"| {fmt_ms(clicks[f'{key}_end_p50_ms'])} | {fmt_ms(clicks[f'{key}_p50_ms'])} "
                f"| {ratio:.2f} x |")
        out.append("")

    firsts = [(f, n) for (f, n) in runs if f == "Click/FirstAfterFullSize"]
    if firsts:
        out.append("| First click after \"Full Size\", with its repaint | Time |")
        out.append("|---|---:|")
        for key in sorted(firsts, key=lambda k: inputs.index(k[1]) if k[1] in inputs else 99):
            out.append(f"| {key[1]} | {fmt_ms(ms(runs[key]))} |")
        out.append("")

    files = [("SaveMeasurement", "100000_records", "\"Save Measurement\" of 100 000 records"),
             ("ScannerFile/FormShow", "10000_lines",
              "Reading a scanner.txt of 10 000 lines (start-up step, chooser filled)"),
             ("ScannerFile/ParseOnly", "10000_lines",
              "The same file into the text pane model and presets only")]
    out.append("| File work | Time |")
    out.append("|---|---:|")
    for family, name, label in files:
        r = runs.get((family, name))
        if r:
            extra = f" ({r['file_MB']:.1f} MB written)" if "file_MB" in r else ""
            out.append(f"| {label}{extra} | {fmt_ms(ms(r))} |")
    out.append("")

    undo = next((r for (f, n), r in runs.items() if f == "Undo/LongLine"), None)
    if undo:
        out.append(f"| A line of {undo['line_px']:.0f} pixels on the full-size view of the 139 Mpx "
                   "picture, with its repaint | Time |")
        out.append("|---|---:|")
        out.append(f"| The click that draws it (line, cross-hair, number, record) "
                   f"| {fmt_ms(undo['click_ms'])} |")
        out.append(f"| Undo Click | {fmt_ms(undo['undo_ms'])} |")
        out.append(f"| Redo Click | {fmt_ms(undo['redo_ms'])} |")
        out.append(f"| Memory the undo step holds | {undo['step_bytes'] / 1024:.0f} KiB |")
        out.append("")

    recovery = runs.get(("Recovery/ClickAndWrite", "10000_records"))
    if recovery:
        out.append("| Keeping a measurement of 10 000 records for recovery | Time |")
        out.append("|---|---:|")
        out.append(f"| The click that completes a record | {fmt_ms(recovery['click_ms'])} |")
        out.append(f"| The timer's part on the user-interface thread (the records copied) "
                   f"| {fmt_ms(recovery['handed_ms'])} |")
        out.append(f"| The whole write, on the writer's thread | {fmt_ms(recovery['write_ms'])} |")
        out.append("")

    def stat(family, name):
        return runs.get(("Statistics/" + family, name))

    record = stat("RecordAndUndo", "automatic_width")
    if record:
        # Each timing beside its floor from the same run: a std::sort of a copy of the same
        # 100 000 values (Statistics/<family>_Floor/<case>, the same counter).
        out.append("| The Statistics page at 100 000 records (13 replicates), on display, "
                   "until drawn and repainted | Time | Floor: std::sort of the same 100 000 "
                   "values | Time / floor |")
        out.append("|---|---:|---:|---:|")

        def page_row(label, family, name, counter):
            timed = stat(family, name)
            floor = stat(family + "_Floor", name)
            if not timed:
                return
            value = timed[counter]
            if floor and counter in floor:
                out.append(f"| {label} | {fmt_ms(value)} | {fmt_ms(floor[counter])} "
                           f"| {value / floor[counter]:.2f} x |")
            else:
                out.append(f"| {label} | {fmt_ms(value)} | | |")

        most = stat("RecordAndUndo", "most_bins")
        page_row(f"A record completed, automatic width ({record['bins']:.0f} bins)",
                 "RecordAndUndo", "automatic_width", "record_ms")
        page_row("Its undo", "RecordAndUndo", "automatic_width", "undo_ms")
        if most:
            page_row(f"A record completed, the most bins ({most['bins']:.0f}: 700 asked for)",
                     "RecordAndUndo", "most_bins", "record_ms")
            page_row("Its undo", "RecordAndUndo", "most_bins", "undo_ms")
        page_row("A record of a 14th replicate, automatic width", "NewReplicate",
                 "automatic_width", "record_ms")
        page_row("Its undo", "NewReplicate", "automatic_width", "undo_ms")
        page_row("A record of a 14th replicate, the most bins", "NewReplicate", "most_bins",
                 "record_ms")
        page_row("A calibration put in force (every value changes)", "Calibration",
                 "100000_records", "on_ms")
        page_row("Switched off again", "Calibration", "100000_records", "off_ms")
        page_row("A new measurement (no records left)", "NewMeasurement", "100000_records",
                 "emptied_ms")
        page_row("All 100 000 records at once", "NewMeasurement", "100000_records", "filled_ms")
        page_row("The whole click that completes a record, the page on display", "WholeClick",
                 "100000_records", "shown_ms")
        page_row("The same, the Measurements page on display", "WholeClick", "100000_records",
                 "hidden_ms")

        def sample_row(label, name, counter):
            timed = stat("Sample", name)
            floor = stat("Sample_Floor", name)
            if not timed:
                return
            value = timed[counter] if counter else ms(timed)
            floor_value = floor.get(counter or "sort_ms") if floor else None
            if floor_value:
                out.append(f"| {label} | {fmt_ms(value)} | {fmt_ms(floor_value)} "
                           f"| {value / floor_value:.2f} x |")
            else:
                out.append(f"| {label} | {fmt_ms(value)} | | |")

        sample_row("The statistics alone: a record added and taken away, followed", "followed",
                   None)
        sample_row("The statistics alone: made afresh from all records (the rebuild)", "afresh",
                   None)
        sample_row("The statistics alone: a calibration put in force, no sort", "calibration",
                   "on_ms")
        sample_row("The statistics alone: switched off again", "calibration", "off_ms")
        out.append("")

    zoom = runs.get(("Zoom/Window", "Alternating"))
    if zoom:
        views = [("huge_full", "Full-size view of the 139 Mpx picture"),
                 ("huge_reduced", "Reduced view of the 139 Mpx picture"),
                 ("small_full", "Full-size view of 1024x768")]
        levels = [("m5", "1/32"), ("m4", "1/16"), ("m3", "1/8"), ("m2", "1/4"), ("m1", "1/2"),
                  ("0", "100 %"), ("1", "200 %"), ("2", "400 %"), ("3", "800 %"),
                  ("4", "1600 %"), ("5", "3200 %")]
        for kind, title in [("repaint", "A full repaint of the image window"),
                            ("pan", "A pan step by 1/10 of the window, with its repaint")]:
            out.append(f"| {title} | " + " | ".join(name for _, name in levels) + " |")
            out.append("|---|" + "---:|" * len(levels))
            for key, label in views:
                cells = [fmt_ms(zoom[f"{key}_{kind}_{level}_ms"])
                         if zoom[f"{key}_{kind}_{level}_ms"] >= 0 else "fits" for level, _ in levels]
                out.append(f"| {label} | " + " | ".join(cells) + " |")
            out.append("")
        out.append("| The image window zoomed | Zoom step in, slowest level | Zoom step out, "
                   "slowest level | First step to 1/8, straight on from 1/4 | The same after a "
                   "pause at 1/4 | A click at 100 % | A click at 400 % |")
        out.append("|---|---:|---:|---:|---:|---:|---:|")
        for key, label in views:
            out.append(
                f"| {label} | {fmt_ms(zoom[f'{key}_zoom_in_worst_ms'])} "
                f"| {fmt_ms(zoom[f'{key}_zoom_out_worst_ms'])} "
                f"| {fmt_ms(zoom[f'{key}_first_eighth_ms'])} "
                f"| {fmt_ms(zoom[f'{key}_paused_eighth_ms'])} "
                f"| {fmt_ms(zoom[f'{key}_click_100_ms'])} "
                f"| {fmt_ms(zoom[f'{key}_click_400_ms'])} |")
        out.append("")

    mib = 1024 * 1024
    out.append("| Peak resident memory (VmHWM), fresh process, "
               f"{memory['input']} | MiB |")
    out.append("|---|---:|")
    out.append(f"| After start-up | {memory['hwm_started'] / mib:.0f} |")
    out.append(f"| After \"Load Picture\" | {memory['hwm_loaded'] / mib:.0f} |")
    out.append(f"| Budget: 3 bytes per pixel + 60 MiB | {memory['budget_bytes'] / mib:.0f} |")
    out.append(f"| After \"Full Size\" and one click "
               f"| {memory['hwm_full_size_clicked'] / mib:.0f} |")
    out.append(f"| After \"Full Size\" back to the reduced view | "
               f"{memory['hwm_back_to_reduced'] / mib:.0f} |")
    if "hwm_zoomed" in memory:
        out.append(f"| After every zoom painted in both views and a click at 400 % | "
                   f"{memory['hwm_zoomed'] / mib:.0f} |")

    if len(sys.argv) > 3:
        with open(sys.argv[3], encoding="utf-8") as f:
            lines = [json.loads(line) for line in f if line.strip()]
        real = [r for r in lines if "kind" not in r]
        real_measure_all = [r for r in lines if r.get("kind") == "measure_all"]
        out.append("")
        out.append("| The real program under Xvfb, \"Load Picture\" through the file dialog "
                   "| File | After start-up | Dialog open | Peak after the load (VmHWM) "
                   "| Resident after the load | Peak after zooming | "
                   "Target: 3 bytes per pixel + 60 MiB |")
        out.append("|---|---:|---:|---:|---:|---:|---:|---:|")
        for r in real:
            runs = r["runs"]
            target = 3 * r["pixels"] + 60 * mib
            zoomed = r.get("hwm_zoomed", r["hwm_loaded"])
            mark = "met" if max(r["hwm_loaded"], zoomed) <= target else "over"
            out.append(
                f"| {r['input']} ({r['pixels'] / 1e6:.1f} Mpx, highest of {len(runs)} runs) "
                f"| {r['file_bytes'] / mib:.1f} MiB "
                f"| {max(x['hwm_started'] for x in runs) / mib:.1f} MiB "
                f"| {max(x['hwm_dialog'] for x in runs) / mib:.1f} MiB "
                f"| {r['hwm_loaded'] / mib:.1f} MiB "
                f"| {max(x['rss_loaded'] for x in runs) / mib:.1f} MiB "
                f"| {zoomed / mib:.1f} MiB "
                f"| {target / mib:.1f} MiB, {mark} |")
    autolength(out, runs_by_name, sys.argv[4] if len(sys.argv) > 4 else None)
    ruler(out, runs_by_name, inputs)
    measure_all(out, runs_by_name, sys.argv[5] if len(sys.argv) > 5 else None)
    measure_all_window(out, runs_by_name, real_measure_all if len(sys.argv) > 3 else [])
    batch(out, runs_by_name)
    print("\n".join(out))


def ruler(out, runs, inputs):
    """The ruler finder beside OpenCV's reduction of the same picture, and what it read."""
    rows = []
    for name in inputs:
        found = runs.get(("FindRuler", name))
        floor = runs.get(("FindRuler_Floor", name))
        if not found or not floor:
            continue
        ratio = ms(found) / ms(floor)
        rows.append(
            f"| {name} ({found['Mpx']:.1f} Mpx) | {fmt_ms(ms(found))} | {fmt_ms(ms(floor))} "
            f"| {ratio:.1f} x | {int(floor['factor'])} | {found['true_px_per_mm']:.5f} "
            f"| {found['found_px_per_mm']:.5f} | {found['error_pct']:+.4f} % "
            f"| {found['uncertainty_pct']:.4f} % | {int(found['ticks'])} |")
    if not rows:
        return
    out.append("")
    out.append("| Picture | FindRuler | Floor: the reduction | Ratio | Reduced by | True px/mm "
               "| Found | Error | Stated ± | Ticks |")
    out.append("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    out.extend(rows)


def autolength(out, runs, memory_path):
    """The tables of Auto Length on the 139 Mpx scan."""
    bodies = [f"{kind}{length}" for length in (100, 300, 1000, 2000)
              for kind in ("Ellipse", "Worm", "Legs")]
    on = {name: runs.get(("AutoLength/OnBody", name)) for name in bodies}
    if not any(on.values()):
        return
    labels = {"Ellipse": "ellipse, 1:4", "Worm": "worm along a third of a circle",
              "Legs": "ellipse with 6 legs and 2 antennae"}
    out.append("")
    out.append("| Auto Length on the 139 Mpx scan, 5 screen pixels of reach (108 full-size "
               "pixels) | True length | Measured | Press on the body | Press beside it "
               "| Window read |")
    out.append("|---|---:|---:|---:|---:|---:|")
    for name in bodies:
        r = on[name]
        if not r:
            continue
        kind = name.rstrip("0123456789")
        beside = runs.get(("AutoLength/Beside", name))
        out.append(f"| {labels[kind]}, {int(r['expected_px'])} px | {r['expected_px']:.0f} px "
                   f"| {r['measured_px']:.1f} px ({r['error_pct']:+.2f} %) | {fmt_ms(ms(r))} "
                   f"| {fmt_ms(ms(beside)) if beside else ''} | {r['window_Mpx']:.2f} Mpx |")
    for key, label in (("Background", "A press on paper, nothing within reach"),
                       ("TooLarge", "A press on a bar longer than a third of the sheet")):
        r = runs.get(("AutoLength/Nothing", key))
        if r:
            out.append(f"| {label} | | | {fmt_ms(ms(r))} | | {r['window_Mpx']:.2f} Mpx |")
    program = [(name, runs.get(("AutoLength/Program/Reduced", name)),
                runs.get(("AutoLength/Program/FullSize", name)))
               for name in ("Ellipse100", "Worm300", "Legs1000", "Worm2000", "Legs2000")]
    if any(r or f for _, r, f in program):
        out.append("")
        out.append("| Auto Length in the program, from the press to the record drawn and repainted "
                   "| Reduced view | Its record | Full-size view | Its record |")
        out.append("|---|---:|---:|---:|---:|")
        for name, r, f in program:
            cells = [f"{fmt_ms(ms(x))} | {x['recorded_view_px']:.0f} px" if x else " | "
                     for x in (r, f)]
            out.append(f"| {name} | " + " | ".join(cells) + " |")
    if memory_path and os.path.exists(memory_path):
        with open(memory_path, encoding="utf-8") as f:
            memory = json.loads(f.read().strip().splitlines()[-1])
        mib = 1024 * 1024
        out.append("")
        out.append("| Auto Length, peak resident memory beyond the picture's (VmHWM), fresh "
                   "process, presses from the smallest body to the largest | Window read "
                   "| Peak so far, beyond the peak before the first press |")
        out.append("|---|---:|---:|")
        for press in memory["presses"]:
            out.append(f"| {press['body']} | {press['window_px'] / 1e6:.2f} Mpx "
                       f"| {(press['hwm'] - memory['hwm_before']) / mib:.1f} MiB |")


def measure_all(out, runs, memory_path):
    """The tables of Measure All: the 139 Mpx scan with 2000 animals beside OpenCV's threshold and
    connected components (the floor) and the Python peer, the specks, a cancel, the memory."""
    engine = runs.get(("MeasureAll", "Scan2000"))
    floor = runs.get(("MeasureAll_Floor", "Scan2000"))
    peer = runs.get(("MeasureAll_Peer", "Scan2000"))
    if engine and floor:
        out.append("")
        out.append("| Measure All, the 139 Mpx scan with 2000 animals of known length | Time "
                   "| / floor | Worms, insects, daphnids, ellipses within tolerance "
                   "| Their median error | Copepods within | Touching animals within |")
        out.append("|---|---:|---:|---:|---:|---:|---:|")
        out.append(f"| Floor: OpenCV's grey, Otsu threshold and connected components "
                   f"({int(floor['components'])} components) | {fmt_ms(ms(floor))} | 1.00 x "
                   f"| | | | |")
        for label, r in (("Measure All (candidates in reading order)", engine),
                         ("Peer in Python: the same threshold and components, scikit-image's "
                          "skeleton, its longest path", peer)):
            if not r:
                continue
            out.append(f"| {label} | {fmt_ms(ms(r))} | {ms(r) / ms(floor):.2f} x "
                       f"| {r['singles_within_pct']:.1f} % | {r['singles_median_error_pct']:.2f} % "
                       f"| {r['copepods_within_pct']:.1f} % | {r['paired_within_pct']:.1f} % |")
        if peer:
            out.append("")
            out.append(f"Measure All is {ms(peer) / ms(engine):.1f} x as fast as the peer "
                       f"({int(engine['candidates'])} candidates, {int(engine['too_small'])} "
                       f"specks and dust counted; {int(engine['threads'])} threads).")
    specks = runs.get(("MeasureAll", "Specks100k"))
    specks_floor = runs.get(("MeasureAll_Floor", "Specks100k"))
    cancel = runs.get(("MeasureAll", "CancelLatency"))
    if specks and specks_floor:
        out.append("")
        out.append("| Measure All, other cases | Time | Floor | / floor |")
        out.append("|---|---:|---:|---:|")
        out.append(f"| 100 000 specks on 10 Mpx ({int(specks['too_small'])} counted, "
                   f"{int(specks['candidates'])} candidates) | {fmt_ms(ms(specks))} "
                   f"| {fmt_ms(ms(specks_floor))} | {ms(specks) / ms(specks_floor):.2f} x |")
        if cancel:
            out.append(f"| From Cancel to Measure All's return, its presses under way "
                       f"(slowest of 5: {cancel['slowest_ms']:.1f} ms) | {fmt_ms(ms(cancel))} "
                       f"| | |")
    if memory_path and os.path.exists(memory_path):
        with open(memory_path, encoding="utf-8") as f:
            memory = json.loads(f.read().strip().splitlines()[-1])
        mib = 1024 * 1024
        working = memory["hwm_during"] - memory["rss_before"]
        pixels = memory["pixels"]
        out.append("")
        out.append("| Measure All, peak resident memory, fresh process, the 139 Mpx scan "
                   "| MiB | Budget | |")
        out.append("|---|---:|---:|---|")
        out.append(f"| Beyond what was resident before ({working / pixels:.2f} bytes a pixel) "
                   f"| {working / mib:.0f} | {pixels / mib:.0f} (a byte a pixel) "
                   f"| {'met' if working <= pixels else 'over'} |")
        out.append(f"| The whole process during it, the picture included "
                   f"| {memory['hwm_during'] / mib:.0f} | {(4 * pixels) / mib + 60:.0f} "
                   f"(4 bytes a pixel + 60 MiB) "
                   f"| {'met' if memory['hwm_during'] <= 4 * pixels + 60 * mib else 'over'} |")


def measure_all_window(out, runs, real):
    """Measure All in the program: from the command to the candidates drawn, Accept, Cancel, each
    beside its floor; the real program's memory during it and after Accept."""
    window = runs.get(("MeasureAllWindow", "Scan2000"))
    window_floor = runs.get(("MeasureAllWindow_Floor", "Scan2000"))
    accept = runs.get(("MeasureAllAccept", "Scan2000"))
    accept_floor = runs.get(("MeasureAllAccept_Floor", "Scan2000"))
    cancel = runs.get(("MeasureAllCancel", "Scan2000"))
    if window and window_floor:
        out.append("")
        out.append("| Measure All in the program, the 139 Mpx scan with 2000 animals | Time "
                   "| Floor | / floor | Target |")
        out.append("|---|---:|---:|---:|---:|")
        out.append(f"| From the command to the candidates drawn ({int(window['candidates'])} "
                   f"candidates; floor: OpenCV's grey, Otsu and components) "
                   f"| {fmt_ms(ms(window))} | {fmt_ms(ms(window_floor))} "
                   f"| {ms(window) / ms(window_floor):.2f} x | 2 s |")
        if accept and accept_floor:
            out.append(f"| Accept: {int(accept['records'])} records drawn, in the table, the "
                       f"statistics and the recovery file's writer (floor: the same midlines, "
                       f"cross-hairs and numbers by a bare QPainter) | {fmt_ms(ms(accept))} "
                       f"| {fmt_ms(ms(accept_floor))} | {ms(accept) / ms(accept_floor):.1f} x "
                       f"| 0.5 s |")
        if cancel:
            out.append(f"| From Cancel to the search ended, its presses under way (slowest of "
                       f"5: {cancel['slowest_ms']:.1f} ms) | {fmt_ms(ms(cancel))} | | | 100 ms |")
        out.append("")
        out.append(f"Through the window: {window['singles_found_pct']:.1f} % of the worms, "
                   f"insects, daphnids and ellipses found, {window['singles_within_pct']:.1f} % "
                   f"within tolerance (median error {window['singles_median_error_pct']:.2f} %); "
                   f"copepods {window['copepods_within_pct']:.1f} %, touching animals "
                   f"{window['paired_within_pct']:.1f} % within tolerance.")
    mib = 1024 * 1024
    for r in real:
        target = 4 * r["pixels"] + 60 * mib
        runs_ = r["runs"]
        out.append("")
        out.append(f"| The real program under Xvfb, Measure All on {r['input']} "
                   f"({r['pixels'] / 1e6:.1f} Mpx, highest of {len(runs_)} runs) | MiB |")
        out.append("|---|---:|")
        out.append(f"| Resident before Ctrl+6 | {max(x['rss_before'] for x in runs_) / mib:.1f} |")
        out.append(f"| Peak from Ctrl+6 to the review drawn (VmHWM, reset before) "
                   f"| {r['hwm_measure_all'] / mib:.1f} |")
        out.append(f"| Target: 4 bytes per pixel + 60 MiB | {target / mib:.1f}, "
                   f"{'met' if r['hwm_measure_all'] <= target else 'over'} |")
        out.append(f"| Resident during the review | "
                   f"{max(x['rss_reviewing'] for x in runs_) / mib:.1f} |")
        out.append(f"| Resident after Enter | {max(x['rss_accepted'] for x in runs_) / mib:.1f} |")


def batch(out, runs):
    """measure-all on 40 generated scans of 35 Mpx at 1, 4 and all workers, beside the bare
    decodes."""
    # Timed by real time: their names end in "real_time", which load_medians keeps.
    floor = runs.get(("BatchMeasureAll_Floor/40_scans", "real_time"))
    rows = sorted(((int(r["jobs"]), r) for (family, name), r in runs.items()
                   if family.startswith("BatchMeasureAll/40_scans_jobs_")), key=lambda t: t[0])
    if not floor or not rows:
        return
    one = next((r for jobs, r in rows if jobs == 1), None)
    out.append("")
    out.append(f"| measure-all, 40 scans of 35 Mpx with 200 animals each | Run "
               f"| x floor ({ms(floor) / 1e3:.2f} s, the 40 bare decodes) | Speed-up over 1 "
               f"worker | Objects |")
    out.append("|---|---:|---:|---:|---:|")
    for jobs, r in rows:
        speedup = f"{ms(one) / ms(r):.1f}" if one else ""
        out.append(f"| --jobs {jobs} | {ms(r) / 1e3:.2f} s | {ms(r) / ms(floor):.2f} "
                   f"| {speedup} | {int(r['objects'])} |")


if __name__ == "__main__":
    main()
