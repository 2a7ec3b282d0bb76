"""Makes docs/statistics.png: the data window's Statistics page after a series measurement of two
replicates on the bundled example, sizes in millimetres from the Flatbed 300 dpi preset (the
scan's own 12 pixels per millimetre).

    python3 tests/e2e/make_statistics_screenshot.py build/lengthmeasure docs/statistics.png
"""

import subprocess
import sys

from driver import program_on_example


def main(binary, out):
    p = program_on_example(binary)
    try:
        p.choose_preset("Flatbed 300 dpi")
        p.key("ctrl+2")
        # Horizontal objects of these lengths in pixels, one row each, for two replicates.
        samples = {"R1": [160, 172, 181, 190, 195, 204, 210, 222, 236, 250],
                   "R2": [120, 131, 140, 146, 158, 166, 175, 183, 199]}
        y = 40
        for replicate, lengths in samples.items():
            p.click_at(p.data, 40, 29)  # the replicate chooser
            p.xdotool("key", "ctrl+a")
            p.type(replicate)
            for length in lengths:
                p.click_picture(300, y)
                p.click_picture(300 + length, y)
                y += 28
        p.click_at(p.data, 308, 62)  # the "Statistics" tab
        p.move_pointer(1, 999)
        subprocess.run(["import", "-window", str(p.data), out], env=p.x.env(), check=True)
    finally:
        p.stop()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
