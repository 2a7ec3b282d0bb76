"""Makes docs/screenshot.png: the program on the bundled example after a short series measurement,
sizes in millimetres from the scan's own preset.

    python3 tests/e2e/make_screenshot.py build/lengthmeasure docs/screenshot.png
"""

import subprocess
import sys

from driver import program_on_example


def main(binary, out):
    p = program_on_example(binary)
    try:
        p.choose_preset("Flatbed 300 dpi")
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
