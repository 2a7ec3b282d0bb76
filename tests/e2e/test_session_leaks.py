"""A whole session of the program built with AddressSanitizer and LeakSanitizer, driven as a user
drives it: start, load a picture, measure, export, save the picture, quit by closing the main
window. The sanitizers write any report to files of their own, so none can be lost in the
program's output: the session passes only if it ends with exit code 0 and no report at all."""

import glob
import os
import shutil
import tempfile
import unittest

from driver import Bmp, Program, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
BINARY = os.environ.get("LM_BINARY", os.path.join(HERE, "..", "..", "build-asan", "lengthmeasure"))
EXAMPLE = os.path.join(HERE, "..", "..", "examples", "sample_scan.jpg")
SUPPRESSIONS = os.path.join(HERE, "..", "sanitizer", "lsan.supp")


class SessionLeaks(unittest.TestCase):
    def setUp(self):
        self.reports = tempfile.mkdtemp(prefix="lm-sanitizer-")
        self.addCleanup(shutil.rmtree, self.reports, True)
        log = os.path.join(self.reports, "report")
        saved = {k: os.environ.get(k) for k in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS")}
        self.addCleanup(self.restore, saved)
        os.environ["ASAN_OPTIONS"] = f"detect_leaks=1:log_path={log}"
        os.environ["LSAN_OPTIONS"] = f"suppressions={SUPPRESSIONS}:print_suppressions=0"
        os.environ["UBSAN_OPTIONS"] = f"print_stacktrace=1:halt_on_error=1:log_path={log}"

    @staticmethod
    def restore(saved):
        for key, value in saved.items():
            if value is None:
                os.environ.pop(key, None)
            else:
                os.environ[key] = value

    def sanitizer_reports(self):
        texts = []
        for name in sorted(glob.glob(os.path.join(self.reports, "report*"))):
            with open(name, "rb") as f:
                texts.append(f.read().decode(errors="replace"))
        return texts

    def test_start_load_measure_export_save_quit(self):
        p = Program(BINARY)
        self.addCleanup(p.stop)
        with open(f"/proc/{p.process.pid}/maps") as maps:
            self.assertIn("libasan.so", maps.read(), "the program is not built with -DLM_SANITIZE=ON")

        picture = p.path("sample_scan.jpg")
        shutil.copy(EXAMPLE, picture)
        p.load_picture(picture)
        wait_for(lambda: p.window_name(p.image) == picture, "the image window's caption")

        p.key("ctrl+2")  # Series Measurement
        for a, b in [((125, 103), (180, 103)), ((589, 161), (594, 225))]:
            p.click_picture(*a)
            p.click_picture(*b)
        measurement = p.save_measurement(p.path("series.csv"))
        self.assertIn(b"\r\nCounts:;2\r\n", measurement)
        self.assertTrue(measurement.endswith(b"0;R1;55;0\r\n1;R1;64;0\r\n"), measurement)
        marked = Bmp(p.save_picture(p.path("marked.bmp")))
        self.assertEqual(marked.bits, 32)

        # Leaks are looked for as the process ends, so the program must end on its own.
        self.assertEqual(p.quit(timeout=120), 0, "\n".join(self.sanitizer_reports()))
        self.assertEqual(self.sanitizer_reports(), [])


if __name__ == "__main__":
    unittest.main()
