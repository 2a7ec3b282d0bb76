"""End-to-end flows of the real program in a real X server, driven by real keys and clicks and
judged by the files it writes and the windows it shows."""

import datetime
import os
import shutil
import signal
import subprocess
import time
import unittest

from driver import Bmp, Program, TITLE, read_ppm, wait_for, write_png

HERE = os.path.dirname(os.path.abspath(__file__))
BINARY = os.environ.get("LM_BINARY", os.path.join(HERE, "..", "..", "build", "lengthmeasure"))
EXAMPLE = os.path.join(HERE, "..", "..", "examples", "sample_scan.jpg")
BLACK = (0, 0, 0)
NAVY = (0, 0, 128)
HEADER = b"Number;Replicate;Pixels;Size [mm];\r\n"
# The example picture, 2400 x 1600, as the image window shows it: the factor 1600 / 650 stored as
# a double is a little above the quotient, so both sides come out one short of 975 x 650.
EXAMPLE_REDUCED = (974, 649)
# A point of the screen that no window covers.
OFF_THE_WINDOWS = (1650, 980)


def is_paper(rgb):
    """The example's paper has less blue than red; white and the grey of text have not."""
    return rgb[0] - rgb[2] >= 8


def is_white(rgb):
    return min(rgb) >= 250


def export(picture, records):
    """The measurement file: date (en_GB short format), picture path, count, header, records."""
    today = datetime.date.today().strftime("%d/%m/%Y").encode()
    lines = [today, picture.encode(), b"Counts:;%d" % len(records)]
    body = b"".join(line + b"\r\n" for line in lines) + HEADER
    return body + b"".join(b"%d;%s\r\n" % (i, r.encode()) for i, r in enumerate(records))


def is_orange(rgb):
    """The colour the ticks a ruler was read from are drawn in, over paper or ink."""
    return rgb[0] - rgb[2] > 80


def pixel_of(png, x, y):
    """The colour of pixel (x, y) of a picture file, by ImageMagick."""
    out = subprocess.run(["convert", png, "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-"],
                         capture_output=True, text=True, check=True).stdout
    values = out.splitlines()[1].split("(")[1].split(")")[0].split(",")
    return tuple(int(float(v)) for v in values[:3])


def near(bmp, x, y, colour, radius=4):
    """Whether a pixel of `colour` lies within `radius` of (x, y)."""
    return any(bmp.rgb(i, j) == colour
               for i in range(max(0, x - radius), min(bmp.width, x + radius + 1))
               for j in range(max(0, y - radius), min(bmp.height, y + radius + 1)))


class Flow(unittest.TestCase):
    scanner_txt = b"Flatbed 600 dpi;24\r\nMicroscope;350\r\n"

    def start(self, **kwargs):
        kwargs.setdefault("scanner_txt", self.scanner_txt)
        self.program = Program(BINARY, **kwargs)
        self.addCleanup(self.program.stop)
        return self.program

    def load_example(self):
        p = self.program
        example = p.path("sample_scan.jpg")
        shutil.copy(EXAMPLE, example)
        p.load_picture(example)
        wait_for(lambda: p.window_name(p.image) == example, "the image window's caption")
        return example

    def assert_stamp(self, bmp):
        """The click count stamped by Save Picture: a white box with its top-left corner at (5, 5),
        dark digits inside it, the scan's own pixels all around it. Digits leave the box's top and
        bottom rows white: its width is read along the top row, its height down the left column to
        where the scan starts again."""
        width = 0
        while is_white(bmp.rgb(5 + width, 5)):
            width += 1
        height = 0
        while not is_paper(bmp.rgb(5, 5 + height)):
            height += 1
        self.assertTrue(3 <= width <= 30 and 8 <= height <= 24, f"a box of {width} x {height}")
        right, bottom = 5 + width, 5 + height  # the first column and row after the box
        box = [(x, y) for x in range(5, right) for y in range(5, bottom)]
        ring = ([(x, y) for x in range(4, right + 1) for y in (4, bottom)]
                + [(x, y) for x in (4, right) for y in range(4, bottom + 1)])
        self.assertEqual([p for p in ring if not is_paper(bmp.rgb(*p))], [], "the scan around it")
        self.assertEqual([x for x in range(5, right) if not is_white(bmp.rgb(x, bottom - 1))], [],
                         "the box's bottom row")
        self.assertEqual([p for p in box if is_paper(bmp.rgb(*p))], [], "nothing of the scan in it")
        dark = sum(1 for p in box if max(bmp.rgb(*p)) < 100)
        white = sum(1 for p in box if is_white(bmp.rgb(*p)))
        self.assertGreaterEqual(dark, 4, "the digits")
        self.assertGreater(white, len(box) // 2, "the white box")

    def offer_on_clipboard(self, png):
        """Puts the PNG file on the X clipboard (xclip owns it until the test ends)."""
        env = self.program.x.env()
        clip = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-t", "image/png",
                                 "-i", png], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        self.addCleanup(clip.wait)
        self.addCleanup(clip.terminate)
        wait_for(lambda: "image/png" in subprocess.run(
            ["xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"], env=env,
            capture_output=True, text=True).stdout, "xclip to own the clipboard")

    def wait_recovery_file(self, expected):
        """Waits until the program's one recovery file holds `expected`."""
        def kept():
            files = self.program.recovery_files()
            if len(files) != 1:
                return None
            with open(files[0], "rb") as f:
                return f.read() == expected
        wait_for(kept, "the recovery file to hold " + repr(expected))

    def kill(self):
        """SIGKILL: nothing more is written. The one recovery file left, and its bytes."""
        p = self.program
        p.process.kill()
        p.process.wait(10)
        files = p.recovery_files()
        self.assertEqual(len(files), 1)
        with open(files[0], "rb") as f:
            return files[0], f.read()

    def finish(self):
        self.assertEqual(self.program.quit(), 0, "closing the main window ends the program")


class Flows(Flow):
    def test_series_of_three_objects_saved_as_measurement_and_picture(self):
        p = self.start()
        example = self.load_example()
        p.key("ctrl+2")
        p.click_at(p.data, 40, 29)  # the replicate chooser
        p.xdotool("key", "ctrl+a")
        p.type("R2")
        for a, b in [((125, 103), (180, 103)), ((589, 161), (594, 225)), ((770, 444), (815, 450))]:
            p.click_picture(*a)
            p.click_picture(*b)
        data = p.save_measurement(p.path("series.csv"))
        self.assertEqual(data, export(example, ["R2;55;0", "R2;64;0", "R2;45;0"]))

        bmp = Bmp(p.save_picture(p.path("series.bmp")))
        self.assertEqual(bmp.bits, 32)
        self.assertEqual((bmp.width, bmp.height), EXAMPLE_REDUCED)
        self.assertEqual(bmp.rgb(125, 98), BLACK)   # a cross-hair arm, black after the load
        self.assertEqual(bmp.rgb(150, 103), BLACK)  # the line of the first object
        self.assertNotEqual(bmp.rgb(180, 103), BLACK)  # an end: neither line nor cross-hair
        self.assert_stamp(bmp)
        self.finish()

    def test_calibration_by_three_references_then_millimetres(self):
        p = self.start()
        example = self.load_example()
        p.key("ctrl+3")
        for x, length in [(100, 5), (200, 5), (300, 4)]:
            p.click_picture(x, 300)
            p.click_picture(x + length, 300)
        box = p.wait_message_box()
        self.assertEqual(p.box_kind(box), "message")
        p.dismiss(box)
        p.click_picture(125, 103)
        p.click_picture(180, 103)
        data = p.save_measurement(p.path("mm.csv"))
        # 1 mm equals 5 pixels (14 / 3 rounded): 55 pixels are 11 mm.
        self.assertEqual(data, export(example, ["R1;55;11"]))
        self.finish()

    def test_auto_length_measures_a_worm_of_the_example_with_one_click(self):
        # The example is drawn at 12 pixels per millimetre; its top left worm runs along a curve
        # of 153.4 pixels of the scan (12.78 mm), which the reduced view shows 1600 / 650 times
        # smaller: 62.3 of its pixels. One click on the worm's middle measures it along its body.
        p = self.start(scanner_txt=b"Flatbed 300 dpi;12\r\n")
        example = self.load_example()
        p.choose_preset("Flatbed 300 dpi")
        p.key("ctrl+5")
        p.click_picture(150, 104)
        data = p.save_measurement(p.path("auto.csv"))
        lines = data.split(b"\r\n")
        self.assertEqual(lines[2], b"Counts:;1")
        number, replicate, pixels, size = lines[4].split(b";")
        self.assertEqual((number, replicate), (b"0", b"R1"))
        self.assertTrue(61 <= int(pixels) <= 63, pixels)
        self.assertAlmostEqual(float(size), 153.4 / 12, delta=0.02 * 153.4 / 12)
        # A click on the paper beside nothing records nothing; the midline is on the picture.
        p.click_picture(600, 560)
        self.assertIn(b"Counts:;1\r\n", p.save_measurement(p.path("auto.csv")))
        # Tabbing out of the colour box put its colour in force for the marks.
        bmp = Bmp(p.save_picture(p.path("auto.bmp")))
        self.assertTrue(near(bmp, 150, 104, NAVY, radius=3), "the midline through the worm")
        self.assertFalse(near(bmp, 600, 560, NAVY, radius=6), "no mark on the paper")
        self.finish()

    def test_calibration_from_the_ruler_of_the_example_then_a_series_object(self):
        # The example's ruler is drawn at 12 pixels per millimetre, 191 ticks from 0 to 190 mm.
        p = self.start()
        example = self.load_example()
        p.key("ctrl+2")
        p.key("ctrl+7")
        # The ticks over the picture: the 5 cm tick at x = 659.5, y 1451 to 1499 of the scan, on
        # the screen at (659.5 + 0.5) 974 / 2400 = 267.9 of the view. The saved picture has none.
        shot = p.path("ticks.png")
        wx, wy, _, _ = p.geometry(p.image)

        def tick_shown():
            p.screenshot(shot)
            return any(is_orange(pixel_of(shot, wx + x, wy + 600)) for x in (267, 268))
        wait_for(tick_shown, "the tick read, drawn over the picture")
        self.assertFalse(is_orange(pixel_of(shot, wx + 270, wy + 600)), "nothing between ticks")
        rows = p.line_under_picture()
        self.assertEqual(len(rows), 1, f"one line, nothing to warn of: {rows}")
        mode, calibration, zoom = rows[0]
        self.assertEqual(mode, "Mode: Series Measurement, object 1: click its first end")
        self.assertRegex(calibration, r"^Calibration: 12\.000 px/mm of the scan, from the ruler "
                                      r"\(191 ticks, ± [0-9.]+ %\)$")
        self.assertEqual(zoom, "Zoom 100 %")
        # The worm at the top left, 55 pixels of the view: 55 x 1600 / 650 = 135.38 pixels of
        # the scan, 11.28 mm at 12 px/mm.
        p.click_picture(125, 103)
        p.click_picture(180, 103)
        data = p.save_measurement(p.path("ruler.csv"))
        self.assertEqual(data, export(example, ["R1;55;11.28"]))
        bmp = Bmp(p.save_picture(p.path("ruler.bmp")))
        for x in (267, 268):
            self.assertFalse(is_orange(bmp.rgb(x, 600)), "no tick drawn into the picture")
        self.assertEqual(p.line_under_picture()[0][0],
                         "Mode: Series Measurement, object 2: click its first end")

    def test_measure_all_reviewed_then_recorded_and_saved(self):
        # Ctrl+6 finds every object of the example: its six animals, and the ruler's digits,
        # which a rectangle dragged over the ruler rejects; a press rejects the upright worm;
        # Enter records the other five animals, numbered in reading order.
        p = self.start(scanner_txt=b"Flatbed 300 dpi;12\r\n")
        example = self.load_example()
        p.choose_preset("Flatbed 300 dpi")
        p.key("ctrl+6")
        shot = p.path("image.ppm")

        def review_colour_near(x, y, radius=3):
            subprocess.run(["import", "-window", str(p.image), "-depth", "8", shot],
                           env=p.x.env(), check=True)
            width, _, pixels = read_ppm(shot)
            for j in range(y - radius, y + radius + 1):
                for i in range(x - radius, x + radius + 1):
                    at = 3 * (j * width + i)
                    r, g, b = pixels[at:at + 3]
                    if r < 60 and 110 < g < 190 and b > 210:
                        return True
            return False
        wait_for(lambda: review_colour_near(150, 104), "the candidates drawn over the picture")
        p.click_picture(590, 190)
        p.drag_picture((2, 575), (972, 648))  # over the ruler
        wait_for(lambda: not review_colour_near(590, 190, radius=2), "the worm rejected")
        p.key("Return")
        data = p.save_measurement(p.path("all.csv"))
        lines = data.split(b"\r\n")
        self.assertEqual(lines[1], example.encode())
        self.assertEqual(lines[2], b"Counts:;5", data)
        sizes = sorted(float(line.split(b";")[3]) for line in lines[4:9])
        # The two other worms and the three copepods of the example, in millimetres.
        for got, truth in zip(sizes, sorted([153.4 / 12, 117.6 / 12, 67.2 / 12, 48.0 / 12,
                                              86.4 / 12])):
            self.assertAlmostEqual(got, truth, delta=0.02 * truth + 0.17)
        bmp = Bmp(p.save_picture(p.path("all.bmp")))
        self.assertTrue(near(bmp, 150, 104, NAVY, radius=3), "the first worm's midline")
        self.assertFalse(near(bmp, 590, 190, NAVY, radius=3), "nothing on the rejected worm")
        self.finish()

    def test_typed_preset_name_puts_its_calibration_in_force(self):
        p = self.start()
        example = self.load_example()
        p.choose_preset("Flatbed 600 dpi")
        p.key("ctrl+2")
        p.click_picture(400, 500)
        p.click_picture(448, 500)
        p.click_picture(400, 520)
        p.click_picture(430, 560)
        data = p.save_measurement(p.path("preset.csv"))
        # A preset counts pixels of the scan; the 2400 x 1600 scan is shown reduced 1600 / 650
        # times: 48 pixels of the view are 118.15 of the scan, 4.92 mm at 24 per mm; 50 are 5.13.
        self.assertEqual(data, export(example, ["R1;48;4.92", "R1;50;5.13"]))
        self.finish()

    def test_counting(self):
        p = self.start()
        example = self.load_example()
        p.key("ctrl+4")
        points = [(300, 300), (350, 320), (400, 340), (450, 360), (500, 380)]
        for point in points:
            p.click_picture(*point)
        data = p.save_measurement(p.path("count.csv"))
        self.assertEqual(data, export(example, [";0;0"]))  # no records: the kept first one
        bmp = Bmp(p.save_picture(p.path("count.bmp")))
        for x, y in points:
            self.assertEqual(bmp.rgb(x + 4, y), BLACK)
            self.assertNotEqual(bmp.rgb(x, y), BLACK)
        self.assert_stamp(bmp)
        self.finish()

    def test_full_size_there_and_back(self):
        p = self.start()
        self.load_example()
        p.key("ctrl+4")
        p.click_picture(300, 300)  # in the reduced view: lost on "Full Size"
        p.move_pointer(*OFF_THE_WINDOWS)  # over the picture, Full Size would scroll to it
        p.key("ctrl+f")
        full = Bmp(p.save_picture(p.path("full.bmp")))
        self.assertEqual((full.bits, full.width, full.height), (24, 2400, 1600))
        self.assertFalse(near(full, 738, 738, BLACK, 12))
        p.click_picture(500, 400)  # in the full-size view: kept in the picture
        p.move_pointer(*OFF_THE_WINDOWS)
        p.key("ctrl+f")
        back = Bmp(p.save_picture(p.path("back.bmp")))
        self.assertEqual((back.bits, (back.width, back.height)), (32, EXAMPLE_REDUCED))
        self.assertTrue(near(back, 202, 162, BLACK))  # (500, 400) at 974 / 2400
        self.assertFalse(near(back, 300, 300, BLACK, 6))
        self.finish()

    def test_zoomed_in_by_ctrl_wheel_a_click_lands_on_the_pixel_under_it(self):
        p = self.start()
        self.load_example()
        p.key("ctrl+4")
        wx, wy, _, _ = p.geometry(p.image)
        p.move_pointer(wx + 300, wy + 200)  # over pixel (300, 200) of the reduced view
        for _ in range(2):  # two notches: 400 %, the pixel still under the mouse
            p.xdotool("keydown", "ctrl")
            p.xdotool("click", 4)
            p.xdotool("keyup", "ctrl")
        # 40 and 20 screen pixels on are 10 and 5 pixels of the picture on.
        p.click_picture(340, 220)
        bmp = Bmp(p.save_picture(p.path("zoomed.bmp")))
        self.assertEqual((bmp.bits, (bmp.width, bmp.height)), (32, EXAMPLE_REDUCED))
        for d in (1, 5, 9):  # the arms of the cross-hair around (310, 205)
            for x, y in [(310 - d, 205), (310 + d, 205), (310, 205 - d), (310, 205 + d)]:
                self.assertEqual(bmp.rgb(x, y), BLACK, f"({x}, {y})")
        self.assertNotEqual(bmp.rgb(310, 205), BLACK)
        self.assertFalse(near(bmp, 340, 220, BLACK, 6))  # where the click lands at 100 %
        self.assert_stamp(bmp)
        self.finish()

    def test_failed_load_keeps_the_picture_and_names_the_file(self):
        p = self.start()
        self.load_example()
        notes = p.path("notes.txt")
        with open(notes, "w") as f:
            f.write("not a picture\n")
        p.load_picture(notes)
        box = p.wait_message_box()
        self.assertEqual(p.box_kind(box), "message")
        p.dismiss(box)
        self.assertEqual(p.window_name(p.image), notes)
        # The open dialog takes a name that does not exist; the load then fails the same way.
        missing = p.path("no such scan.jpg")
        p.load_picture(missing)
        p.dismiss(p.wait_message_box())
        self.assertEqual(p.window_name(p.image), missing)
        bmp = Bmp(p.save_picture(p.path("kept.bmp")))
        self.assertEqual((bmp.width, bmp.height), EXAMPLE_REDUCED)
        self.finish()

    def test_clipboard_picture(self):
        p = self.start()
        png = p.path("clip.png")
        write_png(png, 300, 200, (10, 200, 30))
        self.offer_on_clipboard(png)
        p.key("ctrl+shift+v")
        bmp = Bmp(p.save_picture(p.path("clip.bmp")))
        self.assertEqual((bmp.bits, bmp.width, bmp.height), (32, 300, 200))
        self.assertEqual(bmp.rgb(200, 150), (10, 200, 30))
        self.assertEqual(p.window_name(p.image), "Image")
        self.finish()

    def test_clipboard_picture_larger_than_qts_default_image_limit(self):
        # 6000 x 6000 pixels take 144 MB as a 32-bit image, over the 128 MB Qt decodes by default.
        p = self.start()
        png = p.path("clip.png")
        write_png(png, 6000, 6000, (10, 200, 30))
        self.offer_on_clipboard(png)
        p.key("ctrl+shift+v")
        bmp = Bmp(p.save_picture(p.path("clip.bmp")))
        self.assertEqual(p.message_boxes(), [])
        self.assertEqual((bmp.bits, bmp.width, bmp.height), (32, 650, 650))
        self.assertEqual(bmp.rgb(325, 325), (10, 200, 30))
        self.finish()

    def test_missing_presets_reported_then_usable(self):
        p = self.start(scanner_txt=None, wait_for_main=False)
        box = p.wait_message_box()
        self.assertEqual(p.box_kind(box), "error")
        # Only the box carries the program's title: the main window is not on screen yet.
        self.assertEqual(p.windows("^" + TITLE + "$"), [box])
        p.dismiss(box)
        p.main = p.wait_window("^" + TITLE + "$")
        p.key("ctrl+2")
        # No picture was loaded, so the series phase starts at 0: the first click completes a
        # record of length 0, the next two form a pair.
        p.click_picture(10, 10)
        p.click_picture(10, 40)
        p.click_picture(10, 70)
        data = p.save_measurement(p.path("after.csv"))
        self.assertTrue(data.endswith(HEADER + b"0;R1;0;0\r\n1;R1;30;0\r\n"), data)
        self.finish()


    def test_started_with_a_jpeg_argument_shows_it_reduced(self):
        with open(EXAMPLE, "rb") as f:
            scan = f.read()
        # A relative FILE, taken against the working directory; the caption shows it absolute.
        p = self.start(args=["sample_scan.jpg"], files={"sample_scan.jpg": scan},
                       image_title="sample_scan\\.jpg$")
        example = p.path("sample_scan.jpg")
        self.assertEqual(p.window_name(p.image), example)
        self.assertEqual(p.message_boxes(), [])
        bmp = Bmp(p.save_picture(p.path("shown.bmp")))
        self.assertEqual((bmp.bits, (bmp.width, bmp.height)), (32, EXAMPLE_REDUCED))
        # As if chosen in the open dialog: the export names it on its second line.
        self.assertEqual(p.save_measurement(p.path("m.csv")), export(example, []))
        # Loaded after start-up, which would otherwise have marked it as not loaded.
        p.key("ctrl+f")
        full = Bmp(p.save_picture(p.path("full.bmp")))
        self.assertEqual((full.bits, full.width, full.height), (24, 2400, 1600))
        self.finish()

    def test_started_with_a_file_of_a_non_ascii_name_loads_it(self):
        # Names come from the file system as UTF-8 bytes; the program must take them as such.
        with open(EXAMPLE, "rb") as f:
            scan = f.read()
        name = "Größe Scan.jpg"
        p = self.start(args=[name], files={name: scan}, image_title=" Scan\\.jpg$")
        example = p.path(name)
        self.assertEqual(p.window_name(p.image), example)
        self.assertEqual(p.message_boxes(), [])
        bmp = Bmp(p.save_picture(p.path("shown.bmp")))
        self.assertEqual((bmp.bits, (bmp.width, bmp.height)), (32, EXAMPLE_REDUCED))
        # The measurement file names it in its own encoding (Windows-1252 without scanner.txt's
        # byte-order mark).
        self.assertEqual(p.save_measurement(p.path("m.csv")).split(b"\r\n")[1],
                         example.encode("cp1252"))
        self.finish()

    def test_wait_cursor_while_a_large_picture_loads_not_while_its_dialog_or_message_is_open(self):
        p = self.start()
        big = p.path("big.jpg")
        subprocess.run(["convert", "-size", "12000x9000", "gradient:red-blue", "-quality", "85",
                        big], check=True)
        wx, wy, _, _ = p.geometry(p.image)
        p.move_pointer(wx + 300, wy + 300)  # over the picture throughout
        normal = wait_for(p.cursor_name, "the image window's cursor")
        self.assertNotEqual(normal, "wait")

        p.key("ctrl+o")
        dialog = p.wait_window("^Open$")
        p.move_pointer(wx + 300, wy + 300)
        self.assertNotEqual(p.cursor_name(), "wait", "the dialog waits for the user, not on us")
        p.xdotool("windowfocus", "--sync", dialog)
        p.xdotool("key", "ctrl+a")
        p.type(big)
        p.xdotool("key", "Return")
        # 108 million pixels take a while to decode: the wait cursor (or a frame of its
        # animation, which has no name) is seen, then the picture's own cursor again.
        wait_for(lambda: p.cursor_name() in ("wait", ""), "the wait cursor", interval=0.005)
        wait_for(lambda: p.window_name(p.image) == big and p.cursor_name() == normal,
                 "the load to end and the cursor to come back")
        self.assertEqual(p.message_boxes(), [])

        notes = p.path("notes.txt")
        with open(notes, "w") as f:
            f.write("not a picture\n")
        p.load_picture(notes)
        box = p.wait_message_box()
        bx, by, bw, bh = p.geometry(box)
        for x, y in [(wx + 300, wy + 300), (bx + bw // 2, by + bh // 2)]:
            p.move_pointer(x, y)
            self.assertNotIn(p.cursor_name(), ("wait", ""), "the message has the normal cursor")
        p.dismiss(box)
        p.move_pointer(wx + 300, wy + 300)
        wait_for(lambda: p.cursor_name() == normal, "the normal cursor after the message")
        self.finish()

    def test_started_with_a_file_but_no_presets_loads_it_after_their_message(self):
        with open(EXAMPLE, "rb") as f:
            scan = f.read()
        p = self.start(scanner_txt=None, wait_for_main=False, args=["sample_scan.jpg"],
                       files={"sample_scan.jpg": scan})
        box = p.wait_message_box()
        self.assertEqual(p.box_kind(box), "error")
        self.assertEqual(p.window_name(p.image), "Image", "not loaded while start-up goes on")
        p.dismiss(box)
        p.main = p.wait_window("^" + TITLE + "$")
        example = p.path("sample_scan.jpg")
        wait_for(lambda: p.window_name(p.image) == example, "the image window's caption")
        bmp = Bmp(p.save_picture(p.path("shown.bmp")))
        self.assertEqual((bmp.width, bmp.height), EXAMPLE_REDUCED)
        self.finish()

    def test_started_with_a_text_file_argument_reports_it_once_the_windows_are_up(self):
        notes_txt = b"not a picture\n"
        p = self.start(args=["notes.txt"], files={"notes.txt": notes_txt}, wait_for_main=False,
                       image_title="notes\\.txt$")
        notes = p.path("notes.txt")
        # The main window and the box share the program's title; the main window is 1000 wide.
        titled = wait_for(lambda: (lambda ws: ws if len(ws) == 2 else None)(
            p.windows("^" + TITLE + "$")), "the main window and a message box")
        p.main = next(w for w in titled if p.geometry(w)[2] == 1000)
        box = next(w for w in titled if w != p.main)
        self.assertEqual(p.box_kind(box), "message")
        self.assertEqual(p.windows("^Data$"), [p.data])
        self.assertEqual(p.window_name(p.image), notes)
        p.dismiss(box)
        self.assertTrue(p.alive())
        # Still answering: a picture loads from the menu, and the export names it.
        example = self.load_example()
        self.assertEqual(p.save_measurement(p.path("m.csv")), export(example, []))
        self.finish()

    def test_a_misplaced_click_taken_back_with_ctrl_z(self):
        p = self.start()
        example = self.load_example()
        p.key("ctrl+2")
        p.click_picture(125, 103)
        p.click_picture(150, 140)  # the wrong end: a line to (150, 140) and record 1
        p.key("ctrl+z")
        p.click_picture(180, 103)  # the right end
        p.click_picture(589, 161)
        p.click_picture(594, 225)
        data = p.save_measurement(p.path("corrected.csv"))
        self.assertEqual(data, export(example, ["R1;55;0", "R1;64;0"]))
        bmp = Bmp(p.save_picture(p.path("corrected.bmp")))
        self.assertEqual(bmp.rgb(150, 103), BLACK)  # the right line
        # Nothing is left of the wrong one: its cross-hair, its line, its number.
        for x, y in [(150, 135), (145, 140), (137, 121), (131, 112), (158, 148)]:
            self.assertTrue(is_paper(bmp.rgb(x, y)), f"({x}, {y}) is {bmp.rgb(x, y)}")
        self.finish()

    def test_statistics_of_two_replicates_copied_from_the_page(self):
        p = self.start()
        self.load_example()
        p.key("ctrl+2")
        for a, b in [((125, 103), (180, 103)), ((589, 161), (594, 225))]:  # R1: 55 and 64
            p.click_picture(*a)
            p.click_picture(*b)
        p.click_at(p.data, 40, 29)  # the replicate chooser
        p.xdotool("key", "ctrl+a")
        p.type("R2")
        for a, b in [((770, 444), (815, 450)), ((315, 365), (352, 372))]:  # R2: 45 and 37
            p.click_picture(*a)
            p.click_picture(*b)
        p.click_at(p.data, 308, 62)  # the "Statistics" tab
        # All: mean 201 / 4 = 50.25, squared deviations 414.75, SD sqrt(138.25) = 11.76.
        expected = ("Replicate\tn\tMean\tSD\tMedian\tMin\tMax\n"
                    "R1\t2\t59.5\t6.36\t59.5\t55\t64\n"
                    "R2\t2\t41\t5.66\t41\t37\t45\n"
                    "All\t4\t50.25\t11.76\t50\t37\t64\n")

        def clipboard():
            return subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=p.x.env(),
                                  capture_output=True, text=True).stdout

        p.key("ctrl+shift+c", p.data)
        wait_for(lambda: clipboard() == expected, "the statistics on the clipboard")
        # Again from the page's context menu, after something else took the clipboard.
        subprocess.run(["xclip", "-selection", "clipboard"], input="other", text=True,
                       env=p.x.env(), check=True)
        wait_for(lambda: clipboard() == "other", "xclip to own the clipboard")
        x, y, _, _ = p.geometry(p.data)
        p.move_pointer(x + 240, y + 300)  # over the chart
        p.xdotool("click", 3)
        p.move_pointer(x + 260, y + 310)  # the menu's first command
        p.xdotool("click", 1)
        wait_for(lambda: clipboard() == expected, "the statistics on the clipboard")
        self.finish()

    def test_a_closed_image_window_comes_back_from_the_window_menu(self):
        p = self.start()
        p.close_window(p.image)
        wait_for(lambda: p.windows("^Image$") == [], "the image window to go")
        self.assertTrue(p.alive())
        p.key("alt+w", window=p.main)  # the Window menu, its first item "Image"
        p.xdotool("key", "Return")
        # Shown again in a window of its own (Qt makes a new X window for it).
        p.image = wait_for(lambda: (p.windows("^Image$") or [None])[0],
                           "the image window to come back")
        self.assertEqual(p.geometry(p.image)[:2], (0, 135), "where it was")
        # It takes clicks again.
        p.key("ctrl+4")
        p.click_picture(30, 30)
        p.click_picture(60, 30)
        self.assertIn(b"Counts:;1\r\n", p.save_measurement(p.path("after.csv")))
        self.finish()

    def test_a_minimized_data_window_comes_back_from_the_window_menu(self):
        # A window manager minimizes it (iconic: unmapped, shown only as an icon or task); the
        # Window menu must make it a normal window again, not only raise it while minimized.
        p = self.start(window_manager=True)
        p.minimize(p.data)
        self.assertEqual(p.windows("^Data$"), [], "minimized: not on the screen")
        p.key("alt+w", window=p.main)  # the Window menu; "Data" is its second item
        p.xdotool("key", "Down", "Return")
        wait_for(lambda: p.wm_state(p.data) == "Normal", "the data window to be a normal one again")
        self.assertEqual(p.windows("^Data$"), [p.data], "on the screen again")
        self.finish()

    def test_the_program_ends_although_the_recovery_folder_hangs(self):
        # The recovery file's write never returns (a hung network file system): closing the main
        # window still ends the program, after a short wait, with a note why.
        p = self.start(hung_state_folder=True)
        p.key("ctrl+2")
        # In series mode at the phase of start-up the first click completes a record: the
        # recovery file is written.
        p.click_picture(30, 30)
        wait_for(lambda: os.path.exists(p.path("write-hung")) or p.check_running(),
                 "the recovery file's write to hang")
        self.assertEqual(p.quit(timeout=30), 0, "the program ends with its usual status")
        with open(p.path("program.log"), "rb") as f:
            log = f.read().decode(errors="replace")
        self.assertIn("is still being written after 2 s", log)

    def test_records_survive_a_kill_in_the_recovery_file(self):
        p = self.start()
        example = self.load_example()
        p.key("ctrl+2")
        for a, b in [((125, 103), (180, 103)), ((589, 161), (594, 225)), ((770, 444), (815, 450))]:
            p.click_picture(*a)
            p.click_picture(*b)
        expected = export(example, ["R1;55;0", "R1;64;0", "R1;45;0"])
        self.wait_recovery_file(expected)
        name, kept = self.kill()
        self.assertRegex(os.path.basename(name),
                         r"^measurement-\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_\d+\.csv$")
        self.assertEqual(kept, expected)

    def test_the_last_record_taken_back_is_not_kept_after_a_kill(self):
        p = self.start()
        example = self.load_example()
        p.key("ctrl+2")
        p.click_picture(125, 103)
        p.click_picture(180, 103)
        self.wait_recovery_file(export(example, ["R1;55;0"]))
        p.key("ctrl+z")
        # As "Save Measurement" writes it now: the first record kept by the measurement, empty.
        nothing = export(example, [";0;0"])
        self.assertEqual(p.save_measurement(p.path("none.csv")), nothing)
        self.wait_recovery_file(nothing)
        self.assertEqual(self.kill()[1], nothing)

    def test_records_survive_a_kill_in_a_flood_of_clicks(self):
        # Clicks queued while the program was held up, each a measurement of its own (Auto
        # Length on the example's top left worm), keep its event loop from ever being idle
        # until the last is handled, for seconds: the recovery file is written all the same,
        # within a second of the first record. Killed 1.2 s after it goes on, it holds the
        # records up to some moment before, each complete. (The first click records the worm;
        # the others, on the worm already measured, record nothing and only keep the loop busy.)
        p = self.start(scanner_txt=b"Flatbed 300 dpi;12\r\n")
        example = self.load_example()
        p.key("ctrl+5")
        wx, wy, _, _ = p.geometry(p.image)
        p.move_pointer(wx + 150, wy + 104)
        clicks = 6000
        p.process.send_signal(signal.SIGSTOP)
        try:
            p.xdotool("click", "--repeat", clicks, "--delay", "0", 1)
        finally:
            p.process.send_signal(signal.SIGCONT)
        # The moment of the kill is what is tested, so it is a time, not a condition.
        time.sleep(1.2)
        p.process.kill()
        p.process.wait(10)
        files = p.recovery_files()
        self.assertEqual(len(files), 1, "nothing kept of a flood 1.2 s long")
        with open(files[0], "rb") as f:
            lines = f.read().split(b"\r\n")
        self.assertEqual(lines[1], example.encode())
        self.assertEqual(lines[3] + b"\r\n", HEADER)
        count = int(lines[2].removeprefix(b"Counts:;"))
        self.assertTrue(0 < count < clicks, f"{count} of {clicks} records")
        # The same worm each time: every record but its number is the first one's.
        first = lines[4].split(b";")
        self.assertEqual(first[:2], [b"0", b"R1"])
        self.assertEqual(lines[4:], [b";".join([b"%d" % i] + first[1:]) for i in range(count)]
                         + [b""])

if __name__ == "__main__":
    unittest.main()
