"""Drives the real engine binary in a private Xvfb display.

Every run gets its own X server on a free display number, so tests can run
in parallel. Every test gets a fresh temporary working folder. Waits poll for
the engine's own outputs (window, screenshot files, exit) instead of sleeping
for fixed times.

    from harness import Workdir, Engine, is_white

    with Workdir(files={"config.cfg": "screen { width 640 height 480 }"}) as wd:
        with Engine(wd) as eng:              # Xvfb + build/engine, window found
            image = eng.screenshot()         # Print key -> screen_00000.tga
            assert is_white(image.rgb(10, 10))
            eng.key("grave")                 # back quote: open the console
            eng.wait_grab(lambda im: ..., what="the panel")  # xwd works inside it
            eng.type_text("show_fps 1")
            eng.key("Return")
            eng.chord("Super_L", "q")        # or eng.close_window()
            assert eng.wait_exit() == 0
        print(wd.log())                      # d_log.txt

Keys are X keysym names (grave, w, Return, Escape, Print, F6, Super_L,
Shift_L, Up); key() holds each for 0.1 s, key_down/key_up hold longer;
tap() holds a key 5 ms, for keys taken at their press or release (Print,
F6: screenshot() and the quick save use it); type_text() types a whole text
in one go, each key held for 5 ms, and console_command() runs a line in the
console the same way.
Workdir(runtime=False) starts from an empty folder; data=True copies the
sample levels of runtime/data. Engine(wd, env={...}) adds environment
variables (the engine's sound goes to OpenAL's silent null device unless
env names an ALSOFT_CONF); Engine(wd, display=False) runs without any X display, and
Engine(wd, wait_window=False) does not wait for a window (start-up failures).

Python 3 standard library only; the window is closed through libX11 (ctypes).
"""

import collections
import ctypes
import ctypes.util
import os
import random
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import time

WINDOW_NAME = "SDL test window"
SCREEN = "1024x768x24"


def source_dir():
    return os.environ.get("ENGINE_SOURCE_DIR") or os.path.abspath(
        os.path.join(os.path.dirname(__file__), "..", ".."))


def build_dir():
    return os.environ.get("ENGINE_BUILD_DIR") or os.path.join(source_dir(), "build")


def engine_path():
    return os.path.abspath(os.path.join(build_dir(), "engine"))


def wait_until(predicate, timeout, what, interval=0.02):
    """Polls predicate until it returns a true value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


class Image:
    """An RGB picture; pixel(x, y) and rgb(x, y) count y from the top.

    Image(data) reads a 32-bit TGA as the engine writes it (alpha kept);
    Image.from_xwd(data) reads a window dump of xwd (no alpha).
    """

    def __init__(self, data=None):
        if data is None:
            return
        if len(data) < 18:
            raise ValueError("TGA shorter than its header")
        self.image_type, self.bpp, self.descriptor = data[2], data[16], data[17]
        self.width, self.height = struct.unpack_from("<HH", data, 12)
        body = data[18:]
        if len(body) != self.width * self.height * 4:
            raise ValueError("TGA pixel data has %d bytes, expected %d"
                             % (len(body), self.width * self.height * 4))
        # Stored bottom row first, each pixel blue, green, red, alpha.
        self._set_pixels(body, order=(2, 1, 0, 3), bottom_up=True)

    @classmethod
    def from_xwd(cls, data):
        fields = struct.unpack_from(">25I", data, 0)
        header_size, depth_bits, width, height = fields[0], fields[11], fields[4], fields[5]
        byte_order, bytes_per_line, masks, ncolors = fields[7], fields[12], fields[14:17], fields[19]
        if depth_bits != 32:
            raise ValueError("xwd dump with %d bits per pixel" % depth_bits)
        def byte_of(mask):
            shift = (mask.bit_length() - 8) // 8
            return shift if byte_order == 0 else 3 - shift
        start = header_size + ncolors * 12
        rows = b"".join(data[start + y * bytes_per_line:start + y * bytes_per_line + width * 4]
                        for y in range(height))
        image = cls()
        image.image_type, image.bpp, image.descriptor = None, 32, None
        image.width, image.height = width, height
        image._set_pixels(rows, order=tuple(byte_of(m) for m in masks) + (None,), bottom_up=False)
        return image

    def _set_pixels(self, body, order, bottom_up):
        w4 = self.width * 4
        rows = [body[y * w4:(y + 1) * w4] for y in range(self.height)]
        if bottom_up:
            rows.reverse()
        flat = b"".join(rows)
        n = self.width * self.height
        self._rgb = bytearray(n * 3)
        for channel in range(3):
            self._rgb[channel::3] = flat[order[channel]::4]
        self._alpha = flat[order[3]::4] if order[3] is not None else bytes([255]) * n
        self._colours = {}

    def pixel(self, x, y):
        """(r, g, b, a) of the pixel at column x, row y from the top."""
        return self.rgb(x, y) + (self._alpha[y * self.width + x],)

    def rgb(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self._rgb[i:i + 3])

    def pixels(self, x0=0, y0=0, x1=None, y1=None):
        """Yields (x, y, (r, g, b)) over the box [x0, x1) x [y0, y1)."""
        x1 = self.width if x1 is None else x1
        y1 = self.height if y1 is None else y1
        for y in range(y0, y1):
            for x in range(x0, x1):
                yield x, y, self.rgb(x, y)

    def rgbs(self):
        """Every pixel's (r, g, b), row by row from the top, as pixels gives
        them but without their places."""
        return zip(self._rgb[0::3], self._rgb[1::3], self._rgb[2::3])

    def colours(self, x0=0, y0=0, x1=None, y1=None):
        """How many pixels of the box (as in pixels) show each (r, g, b): a
        picture has far fewer colours than pixels, so judging each colour
        once is what makes counting fast."""
        x1 = self.width if x1 is None else x1
        y1 = self.height if y1 is None else y1
        key = (x0, y0, x1, y1)
        if key not in self._colours:
            counts = collections.Counter()
            w = self.width
            runs = [(y0 * w, y1 * w)] if (x0, x1) == (0, w) else [(y * w + x0, y * w + x1) for y in range(y0, y1)]
            for start, end in runs:
                part = self._rgb[3 * start:3 * end]
                counts.update(zip(part[0::3], part[1::3], part[2::3]))
            self._colours[key] = counts
        return self._colours[key]

    def count(self, predicate, **box):
        """Pixels of the box (x0, y0, x1, y1 as in pixels) whose rgb satisfies predicate."""
        return sum(n for c, n in self.colours(**box).items() if predicate(c))

    def same_rgb(self, other):
        return (self.width, self.height) == (other.width, other.height) and self._rgb == other._rgb


def is_white(rgb):
    return rgb == (255, 255, 255)


class Workdir:
    """A fresh temporary working folder for the engine.

    With runtime=True it is filled from runtime/: config.cfg, scripts/, and an
    empty save/ folder (with data=True also data/, the sample levels). Entries
    of files (name -> str or bytes) are written over that; a value of None
    removes the entry.
    """

    def __init__(self, files=None, runtime=True, data=False):
        self.path = tempfile.mkdtemp(prefix="engine_e2e_")
        src = os.path.join(source_dir(), "runtime")
        if runtime:
            cfg = os.path.join(src, "config.cfg")
            if os.path.exists(cfg):
                shutil.copy(cfg, self.path)
            if os.path.isdir(os.path.join(src, "scripts")):
                shutil.copytree(os.path.join(src, "scripts"), os.path.join(self.path, "scripts"))
            os.mkdir(os.path.join(self.path, "save"))
            if data and os.path.isdir(os.path.join(src, "data")):
                shutil.copytree(os.path.join(src, "data"), os.path.join(self.path, "data"))
        for name, content in (files or {}).items():
            self.write(name, content)

    def file(self, name):
        return os.path.join(self.path, name)

    def exists(self, name):
        return os.path.exists(self.file(name))

    def write(self, name, content):
        path = self.file(name)
        if content is None:
            if os.path.isdir(path):
                shutil.rmtree(path)
            elif os.path.exists(path):
                os.remove(path)
            return
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb" if isinstance(content, bytes) else "w") as f:
            f.write(content)

    def read(self, name, default=None):
        try:
            with open(self.file(name), "r", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            if default is None:
                raise
            return default

    def read_bytes(self, name):
        with open(self.file(name), "rb") as f:
            return f.read()

    def log(self):
        """d_log.txt, or "" when the engine wrote none."""
        return self.read("d_log.txt", default="")

    def cleanup(self):
        if os.environ.get("ENGINE_E2E_KEEP"):
            print("kept working folder", self.path)
            return
        shutil.rmtree(self.path, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.cleanup()


class Xvfb:
    """A private X server.

    The display number is drawn at random from a high range and the server
    is restarted on another one when that number turns out to be taken (a
    server elsewhere may hold the socket without a lock file we can see).
    """

    def __init__(self, screen=SCREEN, timeout=20, attempts=20):
        for _ in range(attempts):
            number = random.randrange(200, 60000)
            if os.path.exists("/tmp/.X%d-lock" % number):
                continue
            if self._start(number, screen, timeout):
                self.display = ":%d" % number
                return
        raise AssertionError("no free X display found for Xvfb")

    def _start(self, number, screen, timeout):
        read_fd, write_fd = os.pipe()
        self.log = tempfile.TemporaryFile()
        try:
            self.process = subprocess.Popen(
                # -noreset: a server that resets when its last client leaves
                # drops the clients that connect meanwhile.
                ["Xvfb", ":%d" % number, "-displayfd", str(write_fd), "-screen", "0", screen,
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=self.log)
        finally:
            os.close(write_fd)
        try:
            reported = b""
            deadline = time.monotonic() + timeout
            while not reported.endswith(b"\n"):
                left = deadline - time.monotonic()
                ready, _, _ = select.select([read_fd], [], [], max(left, 0))
                if not ready:
                    raise AssertionError("Xvfb did not report its display")
                chunk = os.read(read_fd, 16)
                if not chunk:
                    break  # ended: the display was taken
                reported += chunk
        except BaseException:
            self.stop()
            raise
        finally:
            os.close(read_fd)
        if not reported or "already running" in self.output() or self.process.poll() is not None:
            self.stop()
            return False
        return True

    def output(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()


def _x11():
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def send_wm_delete(display, window):
    """Asks the window to close, as a window manager does for the close button."""
    x11 = _x11()
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                               ctypes.c_long, ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        raise AssertionError("cannot open X display " + display)
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        x11.XSendEvent(dpy, window, 0, 0, ctypes.byref(event))
        x11.XFlush(dpy)
    finally:
        x11.XCloseDisplay(dpy)


class Engine:
    """build/engine running in a Workdir, on its own Xvfb unless display=False.

    env adds to (or, with None values, removes from) the inherited
    environment, e.g. {"LD_LIBRARY_PATH": "/usr/lib/x86_64-linux-gnu/sdl12-compat"}.
    """

    def __init__(self, workdir, display=True, env=None, start_timeout=30, wait_window=True):
        self.workdir = workdir
        self.xvfb = Xvfb() if display else None
        self.screenshot_count = 0
        self.window = None
        self.returncode = None
        self._out = tempfile.TemporaryDirectory(prefix="engine_e2e_out_")
        run_env = dict(os.environ)
        run_env.pop("DISPLAY", None)
        if self.xvfb:
            run_env["DISPLAY"] = self.xvfb.display
        # The engine's sound goes to OpenAL's silent device, not the
        # machine's speakers, unless the test picks a device itself.
        if "ALSOFT_CONF" not in (env or {}):
            run_env["ALSOFT_DRIVERS"] = "null"
        for name, value in (env or {}).items():
            if value is None:
                run_env.pop(name, None)
            else:
                run_env[name] = value
        self.env = run_env
        try:
            self._stdout = open(os.path.join(self._out.name, "stdout"), "wb")
            self._stderr = open(os.path.join(self._out.name, "stderr"), "wb")
            self.process = subprocess.Popen([engine_path()], cwd=workdir.path, env=run_env,
                                            stdin=subprocess.DEVNULL,
                                            stdout=self._stdout, stderr=self._stderr)
            if self.xvfb and wait_window:
                self.window = wait_until(self._find_window, start_timeout, "the engine window")
                self.xdotool("windowfocus", "--sync", str(self.window))
        except BaseException:
            self.stop()
            raise

    # --- process -----------------------------------------------------------
    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=20):
        """The exit status; a hung engine is killed and the test fails."""
        try:
            self.returncode = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise AssertionError("engine did not exit within %s s" % timeout)
        return self.returncode

    def stderr(self):
        self._stderr.flush()
        with open(os.path.join(self._out.name, "stderr"), "r", errors="replace") as f:
            return f.read()

    def stdout(self):
        self._stdout.flush()
        with open(os.path.join(self._out.name, "stdout"), "r", errors="replace") as f:
            return f.read()

    def stop(self):
        """Kills the engine if it still runs and stops the X server."""
        process = getattr(self, "process", None)
        if process and process.poll() is None:
            process.send_signal(signal.SIGKILL)
            process.wait()
        if self.xvfb:
            self.xvfb.stop()
        for f in (getattr(self, "_stdout", None), getattr(self, "_stderr", None)):
            if f:
                f.close()
        self._out.cleanup()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    # --- X -----------------------------------------------------------------
    def xdotool(self, *args, timeout=10):
        result = subprocess.run(["xdotool"] + list(args), env=self.env, timeout=timeout,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        return result.stdout.decode()

    def _find_window(self):
        if not self.running():
            raise AssertionError(
                "engine ended with status %s before its window showed:\n%s%s\nd_log.txt:\n%s"
                % (self.process.returncode, self.stdout(), self.stderr(), self.workdir.log())
                + "\nXvfb %s running %s:\n%s" % (self.xvfb.display, self.xvfb.process.poll() is None, self.xvfb.output()))
        found = self.xdotool("search", "--name", WINDOW_NAME).split()
        return int(found[0]) if found else None

    def key_down(self, name):
        self.xdotool("keydown", name)

    def key_up(self, name):
        self.xdotool("keyup", name)

    def key(self, name, hold=0.1):
        """Presses and releases one key (an X keysym name: grave, w, Print, Super_L)."""
        self.key_down(name)
        time.sleep(hold)
        self.key_up(name)

    def tap(self, name):
        """Presses and releases one key within 5 ms, for a key the engine acts
        on at its press or release (Print, F6), not while it is held."""
        self._type_keys(self._tap(name))

    def chord(self, modifier, name):
        """modifier held around one key, e.g. chord("Super_L", "q")."""
        self.key_down(modifier)
        time.sleep(0.05)
        self.key(name)
        time.sleep(0.05)
        self.key_up(modifier)

    _SHIFTED = {'_': 'minus', '"': 'apostrophe', '>': 'period', '<': 'comma',
                '?': 'slash', '+': 'equal', '|': 'backslash', ')': '0', '!': '1',
                '@': '2', '#': '3', '$': '4', '%': '5', '^': '6', '&': '7', '*': '8',
                '(': '9'}
    _PLAIN = {' ': 'space', '.': 'period', ',': 'comma', '-': 'minus', '/': 'slash',
              '=': 'equal', "'": 'apostrophe', '\\': 'backslash'}

    # Typed keys are held this long, and as long apart: the console takes
    # each character from its press, so text needs no frame between press
    # and release, and the whole text goes to the X server in one xdotool
    # run, in order. SDL takes a release and a press of one key within 2 ms
    # of each other for a key repeat and drops the second press, so a key
    # typed twice in a row waits longer.
    TYPE_HOLD = 0.005
    TYPE_AGAIN = 0.05

    def _tap(self, name):
        hold = str(self.TYPE_HOLD)
        return ["keydown", "--delay", "0", name, "sleep", hold, "keyup", "--delay", "0", name, "sleep", hold]

    def _typing(self, text):
        args, last = [], None
        for ch in text:
            shifted = ch in self._SHIFTED or ch.isupper()
            name = self._SHIFTED.get(ch, ch.lower()) if shifted else self._PLAIN.get(ch, ch)
            shift = (["keydown", "--delay", "0", "Shift_L"], ["keyup", "--delay", "0", "Shift_L"]) if shifted else ([], [])
            again = ["sleep", str(self.TYPE_AGAIN)] if name == last else []
            args += again + shift[0] + self._tap(name) + shift[1]
            last = name
        return args

    def _type_keys(self, args):
        if args:
            self.xdotool(*args, timeout=10 + args.count("sleep") * self.TYPE_AGAIN)

    def type_text(self, text):
        """Types text key by key, with Shift for capitals and shifted symbols."""
        self._type_keys(self._typing(text))

    def console_command(self, line):
        """Opens the console, types and runs line, and closes the console,
        all in one go."""
        self._type_keys(self._tap("grave") + self._typing(line) + self._tap("Return") + self._tap("grave"))

    def move_mouse(self, x, y):
        self.xdotool("mousemove", "--window", str(self.window), str(x), str(y))

    def close_window(self):
        """Closes the window the way a window manager's close button does."""
        send_wm_delete(self.xvfb.display, self.window)

    # --- outputs -----------------------------------------------------------
    def screenshot(self, timeout=20):
        """Presses Print and returns the Image the engine wrote for it."""
        name = "screen_%05d.tga" % self.screenshot_count
        self.tap("Print")
        image = wait_until(lambda: self._complete_tga(name), timeout, name)
        self.screenshot_count += 1
        return image

    def _complete_tga(self, name):
        if not self.running():
            raise AssertionError("engine ended with status %s while waiting for %s"
                                 % (self.process.returncode, name))
        try:
            return Image(self.workdir.read_bytes(name))
        except (FileNotFoundError, ValueError):
            return None  # not there yet, or still being written

    def grab(self):
        """The window as the X server shows it (the last swapped frame).

        Unlike screenshot() this works while the console is open, but it is
        not tied to a frame: poll with wait_grab for a change to show up.
        """
        result = subprocess.run(["xwd", "-silent", "-id", str(self.window)], env=self.env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=10)
        if result.returncode != 0:
            raise AssertionError("xwd failed: " + result.stderr.decode())
        return Image.from_xwd(result.stdout)

    def wait_grab(self, predicate, timeout=10, what="the window to change"):
        """Grabs the window until predicate(image) holds and returns that image."""
        def attempt():
            image = self.grab()
            return image if predicate(image) else None
        return wait_until(attempt, timeout, what, interval=0.05)

    def wait_file(self, name, timeout=20):
        return wait_until(lambda: self.workdir.exists(name), timeout, name)
