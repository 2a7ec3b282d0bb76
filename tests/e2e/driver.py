"""Drives the real program in a real X server of its own, as a user would: keys, clicks, dialogs.

Everything waits on conditions with timeouts (a window appearing, a file written), never on bare
sleeps, and everything started here is stopped again.
"""

import ctypes
import ctypes.util
import os
import shutil
import struct
import subprocess
import tempfile
import time
import zlib

TITLE = "Length Measurements"


class Timeout(AssertionError):
    pass


def wait_for(condition, what, timeout=20.0, interval=0.05):
    """Polls `condition` until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Timeout("timed out waiting for " + what)
        time.sleep(interval)


def end_process(process):
    """Asks a running process to end, and kills it if it has not within 10 s."""
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class XServer:
    """An Xvfb of our own, 1700 x 1000, no window manager (unless a Program asks for one):
    windows land where the program puts them. Xvfb picks a free display number itself
    (-displayfd), so parallel runs never share one."""

    def __init__(self):
        self.display = None
        self.process = None

    def start(self):
        read_end, write_end = os.pipe()
        try:
            self.process = subprocess.Popen(
                # -noreset: an X server resets when its last client leaves, and a client that
                # connects during the reset is refused; the probe below would be such a last client.
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1700x1000x24",
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write_end)
            write_end = None
            number = b""
            with os.fdopen(read_end, "rb") as pipe:
                read_end = None
                while not number.endswith(b"\n"):
                    chunk = pipe.read(1)  # Xvfb writes the number once it accepts clients
                    if not chunk:
                        raise RuntimeError("Xvfb did not start")
                    number += chunk
        finally:
            for fd in (read_end, write_end):
                if fd is not None:
                    os.close(fd)
        self.display = ":" + number.decode().strip()
        wait_for(lambda: self._answers() or self._died(), "Xvfb to answer on " + self.display, 10)
        if self.process.poll() is not None:
            raise RuntimeError(f"Xvfb on {self.display} ended with {self.process.returncode}")
        return self

    def _answers(self):
        return subprocess.run(["xdpyinfo", "-display", self.display], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0

    def _died(self):
        return self.process.poll() is not None

    def env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        return env

    def stop(self):
        close_cursor_display(self.display)  # before the server goes, or Xlib ends this process
        if self.process and self.process.poll() is None:
            end_process(self.process)
        self.process = None


class Program:
    """The program started in a temporary working directory, on its own X server."""

    def __init__(self, binary, scanner_txt=b"Flatbed 600 dpi;24\r\nMicroscope;350\r\n",
                 locale="en_GB.UTF-8", wait_for_main=True, args=(), files=None,
                 image_title="^Image$", window_manager=False, hung_state_folder=False):
        """`args` follow the binary on its command line; `files` ({name: bytes}) are put into the
        working directory before the start; `image_title` is what the image window is first
        found by (a FILE argument renames it at once). With `window_manager`, a window manager
        (openbox) runs on the X server, as on a desktop: windows get frames and can be
        minimized. With `hung_state_folder`, writes into the program's recovery folder never
        return, as on a network file system whose server has gone (tests/support/hung_writes,
        put into the program by LD_PRELOAD); the file "write-hung" appears when one waits."""
        self.binary = binary
        self.window_manager = window_manager
        self.hung_state_folder = hung_state_folder
        self.wm = None
        self.dir = tempfile.mkdtemp(prefix="lm-e2e-")
        if scanner_txt is not None:
            with open(self.path("scanner.txt"), "wb") as f:
                f.write(scanner_txt)
        for name, data in (files or {}).items():
            with open(self.path(name), "wb") as f:
                f.write(data)
        self.process = None
        self.log = None
        self.x = XServer()
        try:
            self._start(binary, locale, wait_for_main, list(args), image_title)
        except BaseException:
            self.stop()  # no X server, program or folder outlives a start that failed
            raise

    def _start(self, binary, locale, wait_for_main, args, image_title):
        self.x.start()
        if self.window_manager:
            self._start_window_manager()
        env = self.x.env()
        # Recovery files go into the program's folder, never the user's.
        env.update({"QT_QPA_PLATFORM": "xcb", "LC_ALL": locale, "LANG": locale,
                    "XDG_RUNTIME_DIR": self.dir, "XDG_STATE_HOME": self.path("state")})
        env.pop("QT_QPA_PLATFORMTHEME", None)
        if self.hung_state_folder:
            hung = os.environ.get("LM_HUNG_WRITES", os.path.join(
                os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "tests",
                "support", "libhung_writes_preload.so"))
            # A program built with AddressSanitizer wants its runtime first of all libraries.
            env["LD_PRELOAD"] = " ".join(sanitizer_runtimes(binary) + [hung])
            env["HUNG_WRITES_UNDER"] = os.path.join(os.path.realpath(self.dir), "state",
                                                    "lengthmeasure")
            env["HUNG_WRITES_SIGNAL"] = self.path("write-hung")
        self.log = open(self.path("program.log"), "wb")
        self.process = subprocess.Popen([binary, *args], cwd=self.dir, env=env, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        self.image = self.wait_window(image_title)
        self.data = self.wait_window("^Data$")
        self.main = self.wait_window("^" + TITLE + "$") if wait_for_main else None

    def _start_window_manager(self):
        """openbox on the X server; started once it has taken the screen (an EWMH window manager
        names itself on the root window's _NET_SUPPORTING_WM_CHECK)."""
        env = self.x.env()
        env["HOME"] = self.dir  # its settings and session files, if any, stay in here
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def managing():
            if self.wm.poll() is not None:
                raise RuntimeError(f"openbox ended with {self.wm.returncode}")
            out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                                 capture_output=True, text=True).stdout
            return "window id" in out
        wait_for(managing, "the window manager to take the screen", 20)

    # --- the outside world -------------------------------------------------------------------

    def path(self, name):
        return os.path.join(self.dir, name)

    def recovery_files(self):
        """This program's recovery files, oldest first."""
        folder = self.path(os.path.join("state", "lengthmeasure"))
        if not os.path.isdir(folder):
            return []
        return sorted(os.path.join(folder, f) for f in os.listdir(folder)
                      if f.startswith("measurement-") and f.endswith(".csv"))

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *map(str, args)], env=self.x.env(),
                                capture_output=True, text=True)
        if check and result.returncode != 0:
            raise RuntimeError(f"xdotool {args}: {result.stderr}")
        return result.stdout

    def windows(self, name_regex):
        out = self.xdotool("search", "--onlyvisible", "--name", name_regex, check=False)
        return [int(w) for w in out.split()]

    def wait_window(self, name_regex, timeout=20.0):
        self.check_running()
        return wait_for(lambda: (self.windows(name_regex) or [None])[0] if self.alive() else
                        self.check_running(), "a window named " + name_regex, timeout)

    def wm_state(self, window):
        """The ICCCM state a window manager gave `window`: "Normal", "Iconic" (minimized) or
        None when it has none (not managed, or withdrawn)."""
        out = subprocess.run(["xprop", "-id", str(window), "WM_STATE"], env=self.x.env(),
                             capture_output=True, text=True).stdout
        for line in out.splitlines():
            if "window state:" in line:
                return line.split(":", 1)[1].strip()
        return None

    def minimize(self, window):
        """What a window manager's minimize button does (needs `window_manager`)."""
        self.xdotool("windowminimize", "--sync", window)
        wait_for(lambda: self.wm_state(window) == "Iconic", "the window to be minimized")

    def window_name(self, window):
        return self.xdotool("getwindowname", window).strip()

    def geometry(self, window):
        """Absolute (x, y, width, height) of a window, from xwininfo."""
        out = subprocess.run(["xwininfo", "-id", str(window)], env=self.x.env(),
                             capture_output=True, text=True, check=True).stdout
        fields = {}
        for line in out.splitlines():
            if ":" in line:
                key, _, value = line.strip().partition(":")
                fields[key.strip()] = value.strip()
        return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                int(fields["Width"]), int(fields["Height"]))

    def alive(self):
        return self.process.poll() is None

    def check_running(self):
        if not self.alive():
            with open(self.path("program.log"), "rb") as log:
                output = log.read().decode(errors="replace")
            raise AssertionError(f"the program ended with {self.process.returncode}: {output}")
        return None

    # --- input --------------------------------------------------------------------------------

    def key(self, keys, window=None):
        """Keys such as "ctrl+o" (or several: "Tab Tab") sent to `window`, the image window
        unless told."""
        window = window or self.image
        self.xdotool("windowfocus", "--sync", window)
        self.xdotool("key", "--clearmodifiers", *keys.split())

    def type(self, text):
        self.xdotool("type", "--delay", "2", text)

    def choose_preset(self, name):
        """Types `name` into the scanner chooser ("Refernce"), two tabs on from the colour box,
        which has the focus at start-up; leaving the colour box puts its colour in force."""
        self.key("Tab Tab", window=self.main)
        self.xdotool("key", "ctrl+a")
        self.type(name)

    def click_picture(self, x, y, button=1):
        """A press at pixel (x, y) of the displayed picture, found from the image window's place."""
        wx, wy, _, _ = self.geometry(self.image)
        self.xdotool("mousemove", "--sync", wx + x, wy + y)
        self.xdotool("click", button)

    def drag_picture(self, start, end, button=1):
        """A drag with `button` held from pixel `start` of the displayed picture to `end`,
        through the point halfway, found from the image window's place."""
        wx, wy, _, _ = self.geometry(self.image)
        self.xdotool("mousemove", "--sync", wx + start[0], wy + start[1])
        self.xdotool("mousedown", button)
        self.xdotool("mousemove", "--sync", wx + (start[0] + end[0]) // 2,
                     wy + (start[1] + end[1]) // 2)
        self.xdotool("mousemove", "--sync", wx + end[0], wy + end[1])
        self.xdotool("mouseup", button)

    def move_pointer(self, x, y):
        """The pointer to (x, y) of the screen. `mousemove --sync` to where the pointer already is
        would wait for a motion that never comes."""
        here = dict(line.split("=", 1) for line in
                    self.xdotool("getmouselocation", "--shell").split())
        if (int(here["X"]), int(here["Y"])) != (x, y):
            self.xdotool("mousemove", "--sync", x, y)

    def click_at(self, window, x, y):
        """A click at (x, y) of `window`, which gets the keyboard focus first (there is no window
        manager to give it on the click)."""
        self.xdotool("windowfocus", "--sync", window)
        wx, wy, _, _ = self.geometry(window)
        self.xdotool("mousemove", "--sync", wx + x, wy + y)
        self.xdotool("click", 1)

    def line_under_picture(self):
        """The texts of the line under the picture, row by row, as a user copies them: each label
        found on a shot of the image window (dark text, labels 24 pixels apart, words closer),
        selected with a triple click and read back from the X selection."""
        shot = self.path("line.ppm")
        previous = [None]

        def settled():
            # Two shots alike: the line laid out for what it says now.
            subprocess.run(["import", "-window", str(self.image), "-depth", "8", shot],
                           env=self.x.env(), check=True)
            now = read_ppm(shot)
            same = now == previous[0]
            previous[0] = now
            return now if same else None

        width, height, pixels = wait_for(settled, "the line under the picture", interval=0.2)

        def dark(x, y):
            i = (y * width + x) * 3
            return max(pixels[i:i + 3]) < 110

        # The last rows of the window, left of its vertical scroll bar.
        columns = range(0, width - 20)
        bands = []
        for y in range(height - 60, height):
            if any(dark(x, y) for x in columns):
                if bands and y - bands[-1][-1] <= 2:
                    bands[-1].append(y)
                else:
                    bands.append([y])
        wx, wy, _, _ = self.geometry(self.image)
        rows = []
        for band in bands:
            if len(band) < 8:
                continue  # the scroll bar's arrows, not text
            labels = []
            for x in columns:
                if any(dark(x, y) for y in band):
                    if labels and x - labels[-1][1] < 12:
                        labels[-1][1] = x
                    else:
                        labels.append([x, x])
            texts = []
            for x0, x1 in labels:
                before = self.primary_selection()
                self.xdotool("mousemove", "--sync", wx + (x0 + x1) // 2, wy + band[len(band) // 2])
                self.xdotool("click", "--repeat", "3", "--delay", "60", 1)
                # No two labels say the same: a new text is this label's.
                texts.append(wait_for(lambda: (lambda t: t if t and t != before else None)(
                    self.primary_selection()), "the label's text selected"))
            rows.append(texts)
        return rows

    def primary_selection(self):
        return subprocess.run(["xclip", "-o", "-selection", "primary"], env=self.x.env(),
                              capture_output=True, text=True).stdout

    # --- dialogs and message boxes ------------------------------------------------------------

    def answer_file_dialog(self, title, path):
        dialog = self.wait_window("^" + title + "$")
        self.xdotool("windowfocus", "--sync", dialog)
        self.xdotool("key", "ctrl+a")
        self.type(path)
        self.xdotool("key", "Return")
        wait_for(lambda: dialog not in self.windows("^" + title + "$"), "the dialog to close")

    def load_picture(self, path):
        self.key("ctrl+o")
        self.answer_file_dialog("Open", path)

    def save_measurement(self, path):
        self.remove(path)
        self.key("ctrl+s")
        self.answer_file_dialog("Save As", path)
        return self.read_when_written(path)

    def save_picture(self, path):
        self.remove(path)
        self.key("ctrl+shift+s")
        self.answer_file_dialog("Save As", path)
        return self.read_when_written(path)

    @staticmethod
    def remove(path):
        if os.path.exists(path):
            os.remove(path)

    def read_when_written(self, path, timeout=20.0):
        """The file's bytes once it exists (it is renamed into place whole)."""
        wait_for(lambda: os.path.exists(path) or self.check_running(), "file " + path, timeout)
        with open(path, "rb") as f:
            return f.read()

    def message_boxes(self):
        return [w for w in self.windows("^" + TITLE + "$") if w != self.main]

    def wait_message_box(self, timeout=20.0):
        return wait_for(lambda: (self.message_boxes() or [None])[0], "a message box", timeout)

    def box_kind(self, box):
        """"error" for the default error handler's box (critical icon), "message" otherwise.
        Waits until the box is painted and its picture holds still: a box just mapped may still
        be blank, or be painted in pieces."""
        shot = self.path("box.ppm")
        previous = [None]

        def settled():
            subprocess.run(["import", "-window", str(box), "-depth", "8", shot],
                           env=self.x.env(), check=True)
            _, _, pixels = read_ppm(shot)
            dark = sum(1 for i in range(0, len(pixels), 3) if max(pixels[i:i + 3]) < 60)
            light = sum(1 for i in range(0, len(pixels), 3) if min(pixels[i:i + 3]) > 220)
            same = pixels == previous[0]
            previous[0] = pixels
            # Painted: mostly the light dialog background, with dark text on it.
            return pixels if dark > 50 and light > len(pixels) // 6 and same else None

        pixels = wait_for(settled, "the message box to be painted", interval=0.15)
        red = sum(1 for i in range(0, len(pixels), 3)
                  if pixels[i] > 150 and pixels[i + 1] < 90 and pixels[i + 2] < 90)
        return "error" if red > 40 else "message"

    def dismiss(self, box):
        self.xdotool("windowfocus", "--sync", box)
        self.xdotool("key", "Return")
        wait_for(lambda: box not in self.message_boxes(), "the message box to close")

    def cursor_name(self):
        """The name of the cursor shown at the pointer ("left_ptr", "wait", ...), from XFixes.
        The frames of an animated cursor after its first have no name: "" then."""
        return cursor_name(self.x.display)

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.x.env(), check=True)

    # --- the end --------------------------------------------------------------------------------

    def close_window(self, window):
        """What a window manager's close button does: asks the window to close."""
        send_delete_window(self.x.display, window)

    def quit(self, timeout=15):
        """Closes the main window the way a user does and waits up to `timeout` seconds for the
        program to end."""
        if self.alive() and self.main:
            self.close_window(self.main)
            try:
                self.process.wait(timeout)
            except subprocess.TimeoutExpired:
                pass
        return self.process.poll()

    def stop(self):
        if self.process and self.alive():
            end_process(self.process)
        if self.log:
            self.log.close()
        if self.wm and self.wm.poll() is None:
            end_process(self.wm)
        self.x.stop()
        shutil.rmtree(self.dir, ignore_errors=True)


def sanitizer_runtimes(binary):
    """The sanitizer runtimes `binary` links (libasan's path, for one built with it), as ldd
    finds them."""
    out = subprocess.run(["ldd", binary], capture_output=True, text=True).stdout
    return [line.split("=>")[1].split()[0] for line in out.splitlines()
            if "=>" in line and line.split()[0].startswith("libasan.so")]


EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")


def program_on_example(binary):
    """The program started on the bundled example's scanner.txt, with its sample scan loaded (a
    copy in the program's folder); for the screenshots of the documentation."""
    with open(os.path.join(EXAMPLES, "scanner.txt"), "rb") as f:
        presets = f.read()
    p = Program(binary, scanner_txt=presets)
    try:
        example = p.path("sample_scan.jpg")
        shutil.copy(os.path.join(EXAMPLES, "sample_scan.jpg"), example)
        p.load_picture(example)
        wait_for(lambda: p.window_name(p.image) == example, "the picture")
    except BaseException:
        p.stop()
        raise
    return p


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def send_delete_window(display_name, window):
    """Sends WM_DELETE_WINDOW to `window`, as a window manager does when its close button is hit."""
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(display_name.encode())
    if not display:
        raise RuntimeError("cannot open display " + display_name)
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)


class _XFixesCursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.c_void_p),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


_cursor_displays = {}


def cursor_name(display_name):
    """See Program.cursor_name. One connection per X server, kept open: polling must be quick."""
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    xfixes = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xfixes") or "libXfixes.so.3")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(_XFixesCursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    display = _cursor_displays.get(display_name)
    if not display:
        display = x11.XOpenDisplay(display_name.encode())
        if not display:
            raise RuntimeError("cannot open display " + display_name)
        _cursor_displays[display_name] = display
    image = xfixes.XFixesGetCursorImage(display)
    if not image:
        raise RuntimeError("XFixes gives no cursor image")
    name = (image.contents.name or b"").decode()
    x11.XFree(image)
    return name


def close_cursor_display(display_name):
    display = _cursor_displays.pop(display_name, None)
    if display:
        x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay(display)


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    parts = data.split(maxsplit=4)
    assert parts[0] == b"P6", "not a binary PPM"
    width, height = int(parts[1]), int(parts[2])
    return width, height, parts[4][: width * height * 3]


class Bmp:
    """A BMP file read field by field: size, depth and pixels (y from the top)."""

    def __init__(self, data):
        assert data[:2] == b"BM", "not a BMP file"
        self.data = data
        self.offset = struct.unpack_from("<I", data, 10)[0]
        self.width, self.height = struct.unpack_from("<ii", data, 18)
        self.bits = struct.unpack_from("<H", data, 28)[0]
        self.stride = (self.width * self.bits + 31) // 32 * 4

    def rgb(self, x, y):
        row = self.height - 1 - y
        at = self.offset + row * self.stride + x * (self.bits // 8)
        b, g, r = self.data[at], self.data[at + 1], self.data[at + 2]
        return (r, g, b)


def write_png(path, width, height, rgb):
    """A plain RGB PNG of one colour."""
    raw = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw)))
        f.write(chunk(b"IEND", b""))
