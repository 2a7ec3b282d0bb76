#!/usr/bin/python3
"""The results of `lengthmeasure measure-all`, read back by the programs they are for.

Runs the command (with the stand-in Measure All of measure_all_standin.cpp) without a display
on pictures drawn here with rectangles of known geometry, the bundled scan and files that are
no pictures, then reads:
- the objects table with Python's csv module, pandas.read_csv and R's read.csv, all without
  options, each value checked against the geometry drawn;
- the EcoTaxa archive with Python's zipfile, its tables as EcoTaxa's importer reads them
  (Latin-1 unless a UTF-8 byte-order mark, csv with tabs and '"', a line of types, an id column
  for every table prefixed), every vignette opened with PIL and its size checked;
- two runs' tables concatenated with the README's own command.
Usage: read_back_test.py STANDIN LENGTHMEASURE README
"""
import csv
import io
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

import pandas
from PIL import Image, ImageDraw

STANDIN, PROGRAM, README = sys.argv[1:4]
SOURCE_DIR = os.path.dirname(os.path.abspath(README))
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


def run(program, args, cwd):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    return subprocess.run([program] + args, cwd=cwd, env=env, capture_output=True, timeout=120)


COLUMNS = ["picture", "replicate", "number", "method", "x1", "y1", "x2", "y2", "length_px",
           "length_mm", "px_per_mm", "calibration", "area_mm2", "width_mm", "esd_mm",
           "feret_mm", "bbox_x", "bbox_y", "bbox_width", "bbox_height", "date"]

# Pictures of white paper with black rectangles (left, top, width, height), in reading order.
PICTURES = {
    "scan, day 1.jpg": (400, 300, [(20, 30, 60, 12), (200, 40, 15, 90), (50, 200, 120, 20)]),
    "größe 2.jpg": (320, 240, [(300, 5, 18, 8), (10, 100, 40, 40)]),
}
REPLICATE = 'R1, "left"'


def draw(folder):
    for name, (w, h, boxes) in PICTURES.items():
        image = Image.new("RGB", (w, h), "white")
        d = ImageDraw.Draw(image)
        for (x, y, bw, bh) in boxes:
            d.rectangle([x, y, x + bw - 1, y + bh - 1], fill="black")
        image.save(os.path.join(folder, name), quality=95)


def expected_rows(px_per_mm):
    """Every row as the stand-in must make it, computed from the rectangles drawn."""
    rows = []
    for name, (w, h, boxes) in PICTURES.items():
        for n, (x, y, bw, bh) in enumerate(boxes, 1):
            area_px = float(bw * bh)
            cy = y + (bh - 1) / 2
            length_px = float(bw - 1)
            row = {"picture": name, "replicate": REPLICATE, "number": n,
                   "method": "measure-all", "x1": float(x), "y1": cy, "x2": float(x + bw - 1),
                   "y2": cy, "length_px": length_px, "bbox": (x, y, bw, bh),
                   "centroid": (x + (bw - 1) / 2, cy)}
            if px_per_mm:
                area = area_px / (px_per_mm * px_per_mm)
                row.update(px_per_mm=px_per_mm, length_mm=length_px / px_per_mm,
                           area_mm2=area, esd_mm=math.sqrt(4 * area / math.pi),
                           feret_mm=math.hypot(bw - 1.0, bh - 1.0) / px_per_mm,
                           width_mm=area / (length_px / px_per_mm))
            rows.append(row)
    return rows


def vignette_size(bbox, picture_size, px_per_mm):
    """bbox grown by a tenth of its longer side (at least 8), cut at the picture's edges, and a
    band of 3 + 2 x 4 pixels below for the bar of round(px_per_mm) pixels, widened to fit it."""
    x, y, w, h = bbox
    margin = max(8, -(-max(w, h) // 10))
    left, top = max(0, x - margin), max(0, y - margin)
    right = min(picture_size[0], x + w + margin)
    bottom = min(picture_size[1], y + h + margin)
    width, height = right - left, bottom - top
    if px_per_mm:
        width = max(width, bar_length(px_per_mm) + 8)
        height += 11
    return width, height


def bar_length(px_per_mm):
    """round(px_per_mm), halves away from zero, at least 1."""
    return max(1, int(math.floor(px_per_mm + 0.5)))


def number(text):
    return None if text == "" else float(text)


def check_table_rows(rows, expected, date_pattern=re.compile(r"^\d{4}-\d{2}-\d{2}$")):
    check(len(rows) == len(expected), f"{len(rows)} rows, {len(expected)} expected")
    for got, want in zip(rows, expected):
        where = f"{want['picture']} #{want['number']}"
        for key in ("picture", "replicate", "method"):
            check(got[key] == want[key], f"{where}: {key} {got[key]!r} != {want[key]!r}")
        check(int(got["number"]) == want["number"], f"{where}: number {got['number']}")
        for key in ("x1", "y1", "x2", "y2", "length_px"):
            check(number(got[key]) == want[key], f"{where}: {key} {got[key]} != {want[key]}")
        for key in ("px_per_mm", "length_mm", "area_mm2", "esd_mm", "width_mm"):
            # Read back exactly: the same double the program computed as here.
            check(number(got[key]) == want.get(key), f"{where}: {key} {got[key]!r} != "
                                                     f"{want.get(key)!r}")
        # The stand-in's hypot and Python's may round its last bit apart.
        feret = number(got["feret_mm"])
        check((feret is None) == ("feret_mm" not in want) and
              (feret is None or abs(feret - want["feret_mm"]) <= math.ulp(want["feret_mm"])),
              f"{where}: feret_mm {got['feret_mm']!r}")
        check(got["calibration"] == ("px-per-mm" if want.get("px_per_mm") else ""),
              f"{where}: calibration {got['calibration']!r}")
        box = tuple(int(got[k]) for k in ("bbox_x", "bbox_y", "bbox_width", "bbox_height"))
        check(box == want["bbox"], f"{where}: bbox {box} != {want['bbox']}")
        check(date_pattern.match(got["date"]) is not None, f"{where}: date {got['date']!r}")


def read_ecotaxa_table(data):
    """As EcoTaxa's importer opens a table: Latin-1, unless a UTF-8 byte-order mark says UTF-8."""
    text = data.decode("latin_1")
    if text[:3] == "ï»¿":
        text = data.decode("utf-8-sig")
    reader = csv.DictReader(io.StringIO(text, newline=""), delimiter="\t", quotechar='"')
    fields = [f.strip(" \t").lower() for f in reader.fieldnames]
    types = next(reader)
    return fields, types, list(reader)


def check_archive(path, expected, px_per_mm, folder):
    with zipfile.ZipFile(path) as z:
        check(z.testzip() is None, "the archive's CRCs")
        names = set(z.namelist())
        wanted = set()
        for name in PICTURES:
            stem = os.path.splitext(name)[0]
            wanted.add(f"ecotaxa_{stem}.tsv")
            wanted.update(f"{stem}_{r['number']}.png" for r in expected if r["picture"] == name)
        check(names == wanted, f"archive entries {sorted(names)} != {sorted(wanted)}")
        for info in z.infolist():
            if info.filename.endswith(".png"):
                check(info.compress_type == zipfile.ZIP_STORED, f"{info.filename} stored")
        ids = set()
        for name, (w, h, _) in PICTURES.items():
            stem = os.path.splitext(name)[0]
            fields, types, rows = read_ecotaxa_table(z.read(f"ecotaxa_{stem}.tsv"))
            check(fields == ["img_file_name", "img_rank", "object_id", "object_length_mm",
                             "object_area_mm2", "object_esd_mm", "object_feret_mm",
                             "object_width_mm", "object_x", "object_y", "acq_id",
                             "acq_replicate", "process_id", "process_px_per_mm",
                             "process_software", "sample_id"], f"{stem}: columns {fields}")
            check(all(types[f] in ("[t]", "[f]") for f in fields), f"{stem}: types {types}")
            for prefix in {f.split("_", 1)[0] for f in fields} & {"object", "acq", "process",
                                                                   "sample"}:
                check(f"{prefix}_id" in fields, f"{stem}: {prefix}_id missing")
            mine = [r for r in expected if r["picture"] == name]
            check(len(rows) == len(mine), f"{stem}: {len(rows)} lines")
            for got, want in zip(rows, mine):
                where = f"{stem} #{want['number']}"
                for f in fields:
                    if types[f] == "[f]" and got[f].strip() != "":
                        float(got[f])  # EcoTaxa's to_float; raises on a bad number
                check(got["object_id"] == f"{stem}_{want['number']}", f"{where}: id")
                check(got["object_id"] not in ids, f"{where}: id twice")
                ids.add(got["object_id"])
                check(got["img_file_name"] == f"{stem}_{want['number']}.png", f"{where}: img")
                check(got["img_rank"] == "1", f"{where}: rank")
                check(got["sample_id"] == stem, f"{where}: sample_id {got['sample_id']!r}")
                check(got["acq_replicate"] == REPLICATE, f"{where}: replicate")
                check(got["acq_id"] == f"{stem}_{REPLICATE}", f"{where}: acq_id")
                check(got["process_software"].startswith("lengthmeasure "), f"{where}: software")
                for col, key in (("object_length_mm", "length_mm"), ("object_area_mm2", "area_mm2"),
                                 ("object_esd_mm", "esd_mm"), ("object_width_mm", "width_mm"),
                                 ("process_px_per_mm", "px_per_mm")):
                    check(number(got[col]) == want.get(key), f"{where}: {col} {got[col]!r}")
                check((float(got["object_x"]), float(got["object_y"])) == want["centroid"],
                      f"{where}: centroid")
                with Image.open(io.BytesIO(z.read(got["img_file_name"]))) as v:
                    size = vignette_size(want["bbox"], (w, h), px_per_mm)
                    check(v.format == "PNG" and v.mode == "RGB", f"{where}: {v.format} {v.mode}")
                    check(v.size == size, f"{where}: vignette {v.size} != {size}")
                    x, y, bw, bh = want["bbox"]
                    margin = max(8, -(-max(bw, bh) // 10))
                    inside = v.getpixel((x - max(0, x - margin) + bw // 2,
                                         y - max(0, y - margin) + bh // 2))
                    check(max(inside) < 128, f"{where}: the object's middle is {inside}")
                    if px_per_mm:
                        bar_y = size[1] - 11 + 4 + 1
                        check(v.getpixel((4, bar_y)) == (0, 0, 0), f"{where}: bar start")
                        check(v.getpixel((4 + bar_length(px_per_mm) - 1, bar_y)) == (0, 0, 0),
                              f"{where}: bar end")
                        check(v.getpixel((4 + bar_length(px_per_mm), bar_y)) == (255, 255, 255),
                              f"{where}: after the bar")


def check_with_r(path, rows, mm):
    rscript = shutil.which("Rscript")
    check(rscript is not None, "Rscript (r-base-core) is installed by scripts/setup")
    if rscript is None:
        return
    code = ('d <- read.csv(commandArgs(TRUE)[1]); '
            'cat(nrow(d), ncol(d), paste(names(d), collapse=","), '
            'sprintf("%.17g", sum(d$length_px)), all(is.na(d$length_mm)) , '
            'class(d$number), class(d$y1), sep="\\n")')
    out = subprocess.run([rscript, "-e", code, path], capture_output=True, text=True, timeout=120)
    check(out.returncode == 0, f"R failed: {out.stderr}")
    lines = out.stdout.split("\n")
    check(lines[0] == str(len(rows)), f"R: {lines[0]} rows")
    check(lines[1] == str(len(COLUMNS)), f"R: {lines[1]} columns")
    check(lines[2] == ",".join(COLUMNS), f"R: names {lines[2]}")
    check(float(lines[3]) == sum(r["length_px"] for r in rows), f"R: sum {lines[3]}")
    check(lines[4] == ("FALSE" if mm else "TRUE"), f"R: length_mm all NA is {lines[4]}")
    check(lines[5] == "integer" and lines[6] == "numeric", f"R: classes {lines[5:7]}")


def main():
    folder = tempfile.mkdtemp(prefix="lm-read-back-")
    try:
        draw(folder)
        with open(os.path.join(folder, "notes.jpg"), "w") as f:
            f.write("not a picture")
        whole = open(os.path.join(folder, "größe 2.jpg"), "rb").read()
        open(os.path.join(folder, "cut.jpg"), "wb").write(whole[: len(whole) // 2])
        # A real JPEG whose frame header claims 60000 x 60000 pixels.
        sof = whole.index(b"\xff\xc0")
        huge = bytearray(whole)
        huge[sof + 5:sof + 9] = (60000).to_bytes(2, "big") * 2
        open(os.path.join(folder, "huge.jpg"), "wb").write(huge)
        shutil.copy(os.path.join(SOURCE_DIR, "examples", "sample_scan.jpg"), folder)

        files = ["scan, day 1.jpg", "notes.jpg", "cut.jpg", "missing.jpg", "huge.jpg",
                 "größe 2.jpg"]
        result = run(STANDIN, ["measure-all", "--px-per-mm", "12.5", "--objects", "out.csv",
                               "--ecotaxa", "out.zip", "--jobs", "3"] + files, folder)
        err = result.stderr.decode()
        check(result.returncode == 1, f"exit status {result.returncode}: {err}")
        check(result.stdout == b"", "nothing on stdout")
        lines = err.splitlines()
        check(len(lines) == len(files) + 1, f"one line per file and the count: {err}")
        reasons = {"notes.jpg": "failed: not a JPEG file",
                   "cut.jpg": "failed: truncated: the JPEG data ends before the picture does",
                   "missing.jpg": "failed: no such file",
                   "huge.jpg": "failed: 60000 x 60000 pixels are more than the 1073741824 "
                               "pixels a picture may have",
                   "scan, day 1.jpg": "3 objects (", "größe 2.jpg": "2 objects ("}
        for name, reason in reasons.items():
            check(any(re.match(rf"lengthmeasure: \[\d/6\] {re.escape(name)}: {re.escape(reason)}",
                               l) for l in lines), f"no line for {name}: {err}")
        check(lines[-1] == "lengthmeasure: 2 of 6 files measured, 5 objects; 4 failed",
              f"count line {lines[-1]!r}")

        want = expected_rows(12.5)
        csv_path = os.path.join(folder, "out.csv")
        raw = open(csv_path, "rb").read()
        check(not raw.startswith(b"\xef\xbb\xbf"), "no byte-order mark")
        check(raw.count(b"\r\n") == raw.count(b"\n"), "lines end CR LF")
        with open(csv_path, newline="", encoding="utf-8") as f:
            reader = csv.DictReader(f)
            check(reader.fieldnames == COLUMNS, f"header {reader.fieldnames}")
            check_table_rows(list(reader), want)

        frame = pandas.read_csv(csv_path)
        check(list(frame.columns) == COLUMNS, f"pandas columns {list(frame.columns)}")
        check(len(frame) == len(want), f"pandas rows {len(frame)}")
        check(str(frame["number"].dtype) == "int64", f"pandas number {frame['number'].dtype}")
        check(str(frame["length_mm"].dtype) == "float64", "pandas length_mm float")
        check(list(frame["picture"]) == [r["picture"] for r in want], "pandas pictures")
        check(list(frame["replicate"]) == [REPLICATE] * len(want), "pandas replicate unquoted")
        # pandas' own parser is within an ulp of the exact double; most come back exact.
        for got, w in zip(frame["esd_mm"], want):
            check(abs(got - w["esd_mm"]) <= 2 * math.ulp(w["esd_mm"]), f"pandas esd {got}")
        check(frame["x2"].isna().sum() == 0, "pandas: no missing end")
        check_with_r(csv_path, want, True)
        check_archive(os.path.join(folder, "out.zip"), want, 12.5, folder)

        # The bundled scan: read by pandas as it comes.
        result = run(STANDIN, ["measure-all", "--preset", "Flatbed 300 dpi", "sample_scan.jpg"],
                     folder)
        check(result.returncode == 2, "no scanner.txt in the folder: status 2")
        shutil.copy(os.path.join(SOURCE_DIR, "examples", "scanner.txt"), folder)
        result = run(STANDIN, ["measure-all", "--preset", "Flatbed", "sample_scan.jpg"], folder)
        check(result.returncode == 2 and b'There is no preset named "Flatbed" in "' in
              result.stderr, f"a preset scanner.txt lacks: {result.stderr}")
        result = run(STANDIN, ["measure-all", "--preset", "Flatbed 300 dpi", "sample_scan.jpg"],
                     folder)
        check(result.returncode == 0, f"bundled scan: {result.stderr.decode()}")
        scan = pandas.read_csv(io.BytesIO(result.stdout))
        check(len(scan) > 6 and (scan["px_per_mm"] == 12).all(), f"bundled scan: {len(scan)}")
        check((scan["calibration"] == "preset Flatbed 300 dpi").all(), "bundled scan calibration")
        check((scan["picture"] == "sample_scan.jpg").all(), "bundled scan picture")

        # Each picture by its own calibration: the bundled scan's ruler (12 px/mm), a picture's
        # stated 300 dpi (300 / 25.4 px/mm); a picture without one is reported and skipped.
        Image.new("RGB", (200, 100), "white").save(os.path.join(folder, "dpi300.jpg"),
                                                   quality=95, dpi=(300, 300))
        result = run(STANDIN, ["measure-all", "--ruler", "sample_scan.jpg", "scan, day 1.jpg"],
                     folder)
        err = result.stderr.decode()
        check(result.returncode == 1, f"--ruler: status {result.returncode}: {err}")
        check(re.search(r"\] scan, day 1\.jpg: failed: no ruler found$", err, re.M) is not None,
              f"--ruler: the picture without one: {err}")
        ruled = pandas.read_csv(io.BytesIO(result.stdout))
        check(len(ruled) > 6 and set(ruled["picture"]) == {"sample_scan.jpg"},
              f"--ruler: rows {len(ruled)}")
        check((abs(ruled["px_per_mm"] / 12 - 1) < 0.0005).all(), f"--ruler: {ruled['px_per_mm']}")
        check((ruled["calibration"] == "ruler").all(), "--ruler: calibration")
        result = run(STANDIN, ["measure-all", "--resolution", "dpi300.jpg", "scan, day 1.jpg",
                               "sample_scan.jpg"], folder)
        err = result.stderr.decode()
        check(result.returncode == 1, f"--resolution: status {result.returncode}: {err}")
        for name in ("scan, day 1.jpg", "sample_scan.jpg"):
            check(re.search(rf"\] {re.escape(name)}: failed: the picture states no resolution$",
                            err, re.M) is not None, f"--resolution: {name}: {err}")
        check("lengthmeasure: 1 of 3 files measured" in err, f"--resolution: count: {err}")
        with open(os.path.join(folder, "dpi300.jpg"), "wb") as f:
            # A dark square on it, so that it has an object to show its calibration.
            image = Image.new("RGB", (200, 100), "white")
            ImageDraw.Draw(image).rectangle([20, 20, 59, 59], fill="black")
            image.save(f, "JPEG", quality=95, dpi=(300, 300))
        result = run(STANDIN, ["measure-all", "--resolution", "dpi300.jpg"], folder)
        stated = pandas.read_csv(io.BytesIO(result.stdout))
        check(len(stated) == 1 and stated["px_per_mm"][0] == 300 / 25.4
              and stated["calibration"][0] == "resolution",
              f"--resolution: {stated.to_dict()}")
        check(stated["length_mm"][0] == 39 / (300 / 25.4), f"--resolution: {stated['length_mm']}")

        # Two runs, one per picture, concatenated as the README shows.
        readme = open(README, encoding="utf-8").read()
        command = re.search(r"^(awk .*results/\*\.csv > all\.csv)$", readme, re.M)
        check(command is not None, "the README's concatenation command")
        os.mkdir(os.path.join(folder, "results"))
        for i, name in enumerate(PICTURES):
            result = run(STANDIN, ["measure-all", "--objects", f"results/run{i}.csv", name],
                         folder)
            check(result.returncode == 0, f"run {i}: {result.stderr.decode()}")
        if command:
            subprocess.run(["bash", "-c", command.group(1)], cwd=folder, check=True)
            together = pandas.read_csv(os.path.join(folder, "all.csv"))
            plain = expected_rows(None)
            check(list(together.columns) == COLUMNS, "concatenated: one header")
            check(len(together) == len(plain), f"concatenated: {len(together)} rows")
            check(list(together["picture"]) == [r["picture"] for r in plain], "concatenated order")
            check(together["length_mm"].isna().all(), "no calibration: length_mm missing")
            with open(os.path.join(folder, "all.csv"), newline="", encoding="utf-8") as f:
                check_table_rows(list(csv.DictReader(f)), plain)
            check_with_r(os.path.join(folder, "all.csv"), plain, False)

        # The program itself, without a display: its help, a usage error, and a file refused.
        result = run(PROGRAM, ["measure-all", "--help"], folder)
        check(result.returncode == 0 and result.stdout.startswith(
            b"Usage: lengthmeasure measure-all [options] FILE...\n"), "lengthmeasure --help")
        result = run(PROGRAM, ["measure-all", "--jobs", "0", "notes.jpg"], folder)
        check(result.returncode == 2 and b"--jobs takes" in result.stderr, "usage error: 2")
        result = run(PROGRAM, ["measure-all", "--objects", "none/x.csv", "notes.jpg"], folder)
        check(result.returncode == 1 and b"none/x.csv" in result.stderr
              and b"Nothing was measured." in result.stderr, f"unwritable: {result.stderr}")
        result = run(PROGRAM, ["measure-all", "notes.jpg", "missing.jpg"], folder)
        check(result.returncode == 1, f"lengthmeasure: {result.returncode}")
        check(b"notes.jpg: failed: not a JPEG file" in result.stderr, "lengthmeasure: reason")
        # The program calibrates each picture before it measures it.
        result = run(PROGRAM, ["measure-all", "--ruler", "dpi300.jpg"], folder)
        check(b"dpi300.jpg: failed: no ruler found" in result.stderr,
              f"lengthmeasure --ruler: {result.stderr}")
    finally:
        shutil.rmtree(folder)
    if failures:
        print(f"{len(failures)} failed", file=sys.stderr)
        return 1
    print("results read back by csv, pandas, R, zipfile and PIL: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
