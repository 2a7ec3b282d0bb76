#!/usr/bin/python3
"""`lengthmeasure measure-all` on the bundled scan, read by pandas, against the window's Measure All.

Runs the real program without a display on examples/sample_scan.jpg under its preset, and the
window tests' export of the same scan after a Measure All whose review accepts every object (the
window's own Export Objects, written where LM_WINDOW_OBJECTS says); both tables are read with
pandas.read_csv without options and must hold the same rows, value for value. The six animals of
the scan must be among them, each within Auto Length's tolerance of its length as drawn
(tools/make_example: the worms' curves plus their width, the copepods' bodies).
Usage: bundled_scan_test.py LENGTHMEASURE WINDOW_TESTS EXAMPLES
"""
import os
import shutil
import subprocess
import sys
import tempfile

import pandas

PROGRAM, WINDOW_TESTS, EXAMPLES = sys.argv[1:4]
# True lengths in pixels of the scan (12 px/mm), and whether each is curved (2 %, else 1 % + 2 px).
ANIMALS = [(153.4, True), (169.8, True), (117.6, True), (67.2, False), (48.0, False),
           (86.4, False)]


def main():
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)
            print("FAIL:", what, file=sys.stderr)

    folder = tempfile.mkdtemp(prefix="lm-bundled-")
    try:
        for name in ("sample_scan.jpg", "scanner.txt"):
            shutil.copy(os.path.join(EXAMPLES, name), folder)
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        run = subprocess.run([PROGRAM, "measure-all", "--preset", "Flatbed 300 dpi", "--objects",
                              "cli.csv", "sample_scan.jpg"], cwd=folder, env=env,
                             capture_output=True, timeout=120)
        check(run.returncode == 0, f"measure-all: {run.returncode} {run.stderr.decode()}")

        window_csv = os.path.join(folder, "window.csv")
        window = subprocess.run(
            [WINDOW_TESTS, "--gtest_filter=MeasureAllExport.*"], cwd=folder,
            env=dict(os.environ, QT_QPA_PLATFORM="offscreen", LM_WINDOW_OBJECTS=window_csv),
            capture_output=True, timeout=300)
        check(window.returncode == 0, f"the window's export: {window.stdout.decode()[-2000:]}")

        cli = pandas.read_csv(os.path.join(folder, "cli.csv"))
        shown = pandas.read_csv(window_csv)
        check(list(cli.columns) == list(shown.columns), f"columns {list(cli.columns)}")
        check(len(cli) == len(shown) and len(cli) >= 6, f"{len(cli)} and {len(shown)} rows")
        if len(cli) == len(shown):
            # The same records, value for value (the date is the day of each run).
            differ = [(i, c) for c in cli.columns if c != "date" for i in range(len(cli))
                      if not (cli[c][i] == shown[c][i] or
                              (pandas.isna(cli[c][i]) and pandas.isna(shown[c][i])))]
            check(not differ, f"cells that differ: {differ[:10]}")
        check((cli["method"] == "measure-all").all(), "method measure-all")
        check((cli["replicate"] == "R1").all(), "the first replicate")
        check(list(cli["number"]) == list(range(1, len(cli) + 1)), "numbered from 1")
        check((cli["px_per_mm"] == 12).all() and
              (cli["calibration"] == "preset Flatbed 300 dpi").all(), "the preset's calibration")
        check(((cli["length_mm"] - cli["length_px"] / 12).abs() < 1e-12).all(), "length_mm")
        for truth, curved in ANIMALS:
            tolerance = 0.02 * truth if curved else 0.01 * truth + 2
            check(((cli["length_px"] - truth).abs() <= tolerance).any(),
                  f"no object of {truth} px within {tolerance:.1f}")
    finally:
        shutil.rmtree(folder)
    if failures:
        print(f"{len(failures)} failed", file=sys.stderr)
        return 1
    print("the bundled scan: the command line's table, read by pandas, is the window's: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
