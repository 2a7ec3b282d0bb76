#!/usr/bin/env python3
"""Turns the benchmark's JSON output, the memory probe's line, the real program's peaks
(bench/real_peak.py) and Auto Length's memory probe into the Markdown tables of
docs/performance.md.

    report.py <benchmarks.json> <memory.json> [<real_peak.json> [<autolength_memory.json>]]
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
        most = stat("RecordAndUndo", "most_bins")
        new_auto = stat("NewReplicate", "automatic_width")
        new_most = stat("NewReplicate", "most_bins")
        calibration = stat("Calibration", "100000_records")
        measurement = stat("NewMeasurement", "100000_records")
        click = stat("WholeClick", "100000_records")
        followed = stat("Sample", "followed")
        afresh = stat("Sample", "afresh")
        out.append("| The Statistics page at 100 000 records (13 replicates), on display, "
                   "until drawn and repainted | Time |")
        out.append("|---|---:|")
        rows = [(f"A record completed, automatic width ({record['bins']:.0f} bins)",
                 record["record_ms"]),
                ("Its undo", record["undo_ms"])]
        if most:
            rows += [(f"A record completed, the most bins ({most['bins']:.0f}: 700 asked for)",
                      most["record_ms"]),
                     ("Its undo", most["undo_ms"])]
        if new_auto:
            rows.append(("A record of a 14th replicate, automatic width", new_auto["record_ms"]))
        if new_most:
            rows.append(("A record of a 14th replicate, the most bins", new_most["record_ms"]))
        if calibration:
            rows += [("A calibration put in force (every value changes)", calibration["on_ms"]),
                     ("Switched off again", calibration["off_ms"])]
        if measurement:
            rows += [("A new measurement (no records left)", measurement["emptied_ms"]),
                     ("All 100 000 records at once", measurement["filled_ms"])]
        if click:
            rows += [("The whole click that completes a record, the page on display",
                      click["shown_ms"]),
                     ("The same, the Measurements page on display", click["hidden_ms"])]
        if followed:
            rows.append(("The statistics alone: a record added and taken away, followed",
                         ms(followed)))
        if afresh:
            rows.append(("The statistics alone: sorted afresh", ms(afresh)))
        for label, value in rows:
            out.append(f"| {label} | {fmt_ms(value)} |")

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
            real = [json.loads(line) for line in f if line.strip()]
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
    print("\n".join(out))


def autolength(out, runs, memory_path):
    """The tables of Auto Length on the 139 Mpx scan, each press beside its floor (OpenCV's own
    grey conversion, threshold and connected components over the same window, in the same run)."""
    kinds = [("Ellipse", "ellipse, 1:4"), ("Worm", "worm along a third of a circle"),
             ("Legs", "ellipse with 6 legs and 2 antennae"),
             ("Copepod", "copepod with antennae, legs and setae"),
             ("PairEndToEnd", "two copepods end to end, the first pressed (cut apart)"),
             ("Spiral", "thread 4 px wide wound as a spiral, turns 8 px apart")]
    names = sorted({name for (family, name) in runs if family == "AutoLength/OnBody"},
                   key=lambda n: ([k for k, _ in kinds].index(n.rstrip("0123456789"))
                                  if n.rstrip("0123456789") in [k for k, _ in kinds] else 99,
                                  int("0" + "".join(c for c in n if c.isdigit()))))
    if not names:
        return
    labels = dict(kinds)

    def against(run, floor):
        if not run:
            return " | | "
        if not floor:
            return f"{fmt_ms(ms(run))} | | "
        return f"{fmt_ms(ms(run))} | {fmt_ms(ms(floor))} | {ms(run) / ms(floor):.1f}x"

    out.append("")
    out.append("| Auto Length on the 139 Mpx scan, 5 screen pixels of reach (108 full-size "
               "pixels) | True length | Measured | Press on the body | Its floor | Ratio "
               "| Press beside it | Its floor | Ratio | Window read |")
    out.append("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for name in names:
        r = runs.get(("AutoLength/OnBody", name))
        if not r:
            continue
        kind = name.rstrip("0123456789")
        label = f"{labels.get(kind, kind)}, {name[len(kind):]} px"
        out.append(f"| {label} | {r['expected_px']:.0f} px "
                   f"| {r['measured_px']:.1f} px ({r['error_pct']:+.2f} %) "
                   f"| {against(r, runs.get(('AutoLength/OnBody_Floor', name)))} "
                   f"| {against(runs.get(('AutoLength/Beside', name)), runs.get(('AutoLength/Beside_Floor', name)))} "
                   f"| {r['window_Mpx']:.2f} Mpx |")
    for key, label in (("Background", "A press on paper, nothing within reach"),
                       ("TooLarge", "A press on a shadow down the sheet's edge")):
        r = runs.get(("AutoLength/Nothing", key))
        if r:
            out.append(f"| {label} | | | {fmt_ms(ms(r))} | | | | | | {r['window_Mpx']:.2f} Mpx |")
    program = sorted({name for (family, name) in runs if family == "AutoLength/Program/Reduced"})
    if program:
        out.append("")
        out.append("| Auto Length in the program, from the press to the record drawn and repainted "
                   "| Reduced view | Its floor | Ratio | Its record "
                   "| Full-size view | Its floor | Ratio | Its record |")
        out.append("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
        for name in program:
            cells = []
            for view in ("Reduced", "FullSize"):
                x = runs.get((f"AutoLength/Program/{view}", name))
                floor = runs.get((f"AutoLength/Program/{view}_Floor", name))
                record = f"{x['recorded_view_px']:.0f} px" if x else ""
                cells.append(f"{against(x, floor)} | {record}")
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


if __name__ == "__main__":
    main()
