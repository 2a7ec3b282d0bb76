"""Makes docs/screenshot.png: the program on the bundled example after a short series measurement.

    python3 tests/e2e/make_screenshot.py build/lengthmeasure docs/screenshot.png
"""

import os
import shutil
import subprocess
import sys

from driver import Program, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))


def main(binary, out):
    with open(os.path.join(HERE, "..", "..", "examples", "scanner.txt"), "rb") as f:
        presets = f.read()
    p = Program(binary, scanner_txt=presets)
    try:
        example = p.path("sample_scan.jpg")
        shutil.copy(os.path.join(HERE, "..", "..", "examples", "sample_scan.jpg"), example)
        p.load_picture(example)
        wait_for(lambda: p.window_name(p.image) == example, "the picture")
        p.key("ctrl+2")
        for a, b in [((125, 103), (180, 103)), ((589, 161), (594, 225)), ((770, 444), (815, 450)),
                     ((315, 365), (352, 372))]:
            p.click_picture(*a)
            p.click_picture(*b)
        shot = p.path("root.png")
        p.screenshot(shot)
        # The three windows fill 1495 x 835 of the screen.
        subprocess.run(["convert", shot, "-crop", "1495x835+0+0", "+repage", out], check=True)
    finally:
        p.stop()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
