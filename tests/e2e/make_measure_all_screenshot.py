"""Makes docs/measure-all.png: the image window reviewing Measure All on the bundled example, sizes
in millimetres from the Flatbed 300 dpi preset: the six animals found, one worm rejected by a
press, the ruler's digits rejected by a rectangle dragged over the ruler.

    python3 tests/e2e/make_measure_all_screenshot.py build/lengthmeasure docs/measure-all.png
"""

import subprocess
import sys
import time

from driver import program_on_example


def main(binary, out):
    p = program_on_example(binary)
    try:
        p.choose_preset("Flatbed 300 dpi")
        p.key("ctrl+6")
        time.sleep(1.5)  # the search of a 4 Mpx scan takes a tenth of a second
        p.click_picture(590, 190)  # the upright worm
        p.drag_picture((2, 575), (972, 648))  # over the ruler
        p.move_pointer(1650, 980)
        time.sleep(0.5)
        subprocess.run(["import", "-window", str(p.image), out], env=p.x.env(), check=True)
    finally:
        p.stop()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
