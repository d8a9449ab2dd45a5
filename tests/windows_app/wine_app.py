"""The machinery for playing the real Windows app under Wine as a host would: the run's checks,
the app's process and window, its console output as a debugger would show it, the pointer and
the keyboard, screenshots, and waits for what the screen, the console or the disk shows.

Nothing here reads the command line; drive_app.py does, and hands a Run to each scenario.

Every wait polls for something seen, within a time limit. A wait whose outcome a check judges
next returns what it saw when the time was up, and the check's FAIL line names it; any other wait
that runs out of time prints a FAIL line naming what it waited for and stops the step (Stopped).
"""

import io
import os
import re
import subprocess
import time
from pathlib import Path

from PIL import Image, ImageChops

from screen import centre, colour_box

WINDOW_TITLE = "ピカリモ"
ANSI_CODE_PAGE = "cp932"  # a Japanese Windows


class Results:
    """The checks' outcomes, each printed as a PASS or FAIL line as it is made."""

    def __init__(self, known_faults=None):
        self.outcomes = []
        # Checks that fail for a fault that is known and not mended yet: reported on every run,
        # counted apart, and reported as fixed once they pass, so that the entry can go.
        self.known_faults = dict(known_faults or {})

    def check(self, name, ok, host_sees):
        if name in self.known_faults:
            print(("FIXED " if ok else "KNOWN FAULT ") + name + ("" if ok else ": " + host_sees
                  + " (" + self.known_faults[name] + ")"), flush=True)
            return ok
        self.outcomes.append(bool(ok))
        print(("PASS " if ok else "FAIL ") + name + ("" if ok else ": " + host_sees), flush=True)
        return ok

    @property
    def failed(self):
        return self.outcomes.count(False)

    def summary(self):
        return f"{len(self.outcomes) - self.failed} passed, {self.failed} failed"


class Stopped(Exception):
    """A wait ran out of time: its FAIL line is printed, and the step goes no further."""


def poll(probe, ready=bool, timeout=30, interval=0.3, wait_first=False):
    """(value, True) for the first value of probe() that is ready, or (the last value, False) when
    the time is up; probe() is first asked at once, or after one interval with wait_first."""
    deadline = time.monotonic() + timeout
    if wait_first:
        time.sleep(interval)
    while True:
        value = probe()
        if ready(value):
            return value, True
        if time.monotonic() > deadline:
            return value, False
        time.sleep(interval)


def log_step(text, start):
    print(f"  [{time.monotonic() - start:5.1f} s] {text}", flush=True)


class Run:
    """One run of the driver: the installed app, the folder the screenshots go to, the Wine prefix
    the environment names, and the checks' results."""

    def __init__(self, app_folder, work, known_faults=None):
        self.app_folder = Path(app_folder).resolve()
        self.work = Path(work).resolve()
        self.exe = self.app_folder / "pikarimo_roulette.exe"
        self.prefix = Path(os.environ["WINEPREFIX"])
        self.results = Results(known_faults)
        self.clipboard = None  # a win_dialogs.Clipboard, for pasting paths into native dialogs

    def check(self, name, ok, host_sees):
        return self.results.check(name, ok, host_sees)

    def until(self, what, probe, ready=bool, timeout=30, interval=0.3):
        """The first ready value of probe(); when the time is up, a FAIL line naming `what`, and
        the step stops."""
        value, ok = poll(probe, ready, timeout, interval)
        if not ok:
            self.check(f"waiting for {what}", False, f"not seen within {timeout} s")
            raise Stopped(what)
        return value

    def root_shot(self, name):
        """The whole display, for a look at what went wrong."""
        subprocess.run(["import", "-silent", "-window", "root", str(self.work / f"{name}.png")])


def unescape_trace(text):
    """A debug string as Wine traces it: C escapes around the bytes of the ANSI code page (932 under
    a Japanese locale), into which Wine turned the app's UTF-16 text."""
    escapes = {"n": b"\n", "r": b"\r", "t": b"\t", "\\": b"\\", '"': b'"'}
    out = bytearray()
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            if text[i + 1] == "x" and i + 3 < len(text) + 1:
                out.append(int(text[i + 2:i + 4], 16))
                i += 4
                continue
            if text[i + 1] in escapes:
                out += escapes[text[i + 1]]
                i += 2
                continue
        out += c.encode("latin-1")
        i += 1
    return out.decode(ANSI_CODE_PAGE, "replace")


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout


def pointer_at():
    values = dict(line.split("=", 1) for line in xdotool("getmouselocation", "--shell").split())
    return int(values["X"]), int(values["Y"])


def visible_windows():
    return set(xdotool("search", "--onlyvisible", "--name", "").split())


def app_windows():
    return xdotool("search", "--onlyvisible", "--name", WINDOW_TITLE).split()


def window_geometry(window):
    """(x, y, width, height) of an X window."""
    values = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", window).split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def grab(x, y, w, h, png=None):
    """A part of the display as an image; saved as `png` when given."""
    crop = ["import", "-silent", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "+repage"]
    if png is not None:
        subprocess.run([*crop, str(png)], check=True)
        return Image.open(png).convert("RGB")
    out = subprocess.run([*crop, "png:-"], check=True, capture_output=True).stdout
    return Image.open(io.BytesIO(out)).convert("RGB")


def same(a, b):
    """Whether two looks at a window agree to the pixel."""
    return a is not None and b is not None and a.size == b.size and ImageChops.difference(a, b).getbbox() is None


def alike(a, b):
    """Whether two looks at a window agree, but for a blinking text caret (a few pixels wide)."""
    if a is None or b is None or a.size != b.size:
        return False
    box = ImageChops.difference(a, b).getbbox()
    return box is None or box[2] - box[0] <= 3


class App:
    """One run of the exe, with the debugger output that Wine traces."""

    def __init__(self, run, name):
        self.run = run
        self.log_path = run.work / f"{name}.wine.log"
        env = dict(os.environ)
        # Wine 8 traces each OutputDebugString as `OutputDebugStringA "text\n"` on this channel.
        env["WINEDEBUG"] = "warn+seh"
        self.started = time.monotonic()
        self.log = open(self.log_path, "wb")
        self.proc = subprocess.Popen(["wine", str(run.exe)], cwd=str(run.work), env=env,
                                     stdout=self.log, stderr=subprocess.STDOUT)
        self.window = None

    # The console.

    def console_lines(self):
        text = self.log_path.read_bytes().decode("latin-1")
        return [unescape_trace(m.group(1)) for m in re.finditer(r'OutputDebugStringA "(.*?)(?:\\n)?"\n', text)]

    def wait_for_line(self, pattern, timeout=30, what=None):
        """The first console line that matches `pattern`, or None when the time is up or the app
        ended; with `what`, a FAIL line naming it instead, and the step stops."""
        def line():
            return next((text for text in self.console_lines() if re.fullmatch(pattern, text)), None)
        found, _ = poll(line, lambda text: text is not None or self.proc.poll() is not None, timeout, 0.1)
        if found is None and what:
            self.run.check(f"waiting for {what}", False, f"no console line {pattern!r} within {timeout} s")
            raise Stopped(what)
        return found

    # The window.

    def find_window(self, timeout=30):
        windows, _ = poll(app_windows, timeout=timeout, interval=0.2)
        self.window = windows[-1] if windows else None
        return self.window

    def geometry(self):
        return window_geometry(self.window)

    def shot(self, name=None):
        """The window's client area as an image, saved under the work folder when named."""
        x, y, w, h = self.geometry()
        return grab(x, y, w, h, self.run.work / f"{name}.png" if name else None)

    # The pointer and the keyboard.

    def point(self, x, y):
        """The pointer moved to (x, y) in the window, once the display has it there."""
        wx, wy, _, _ = self.geometry()
        target = (wx + x, wy + y)
        subprocess.run(["xdotool", "mousemove", str(target[0]), str(target[1])], check=True)
        self.run.until(f"the pointer at {target}", pointer_at, lambda at: at == target, timeout=5, interval=0.05)

    def click(self, x, y):
        self.point(x, y)
        subprocess.run(["xdotool", "click", "1"], check=True)

    def pointer_off(self):
        """The pointer to the window's right edge, off every control (a button under the pointer
        is a shade lighter)."""
        _, _, w, h = self.geometry()
        subprocess.run(["xdotool", "mousemove", "--window", self.window, str(w - 2), str(h // 3)], check=True)

    def key(self, *keys):
        subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "50", text], check=True)

    # Waits for the screen.

    def settled(self, name, timeout=10):
        """The window's content once two screenshots in a row agree (transitions take 300 ms), or
        the last one when the time is up."""
        shots = [self.shot(name)]

        def still(image):
            agree = same(image, shots[-1])
            shots[-1] = image
            return agree
        current, _ = poll(lambda: self.shot(name), still, timeout, 0.5, wait_first=True)
        return current

    def plain_screen(self, name):
        """The screen once painted, with the pointer off every control."""
        self.pointer_off()
        return self.settled(name)

    def screen_until(self, name, ready, timeout=30, what=None, pointer_off=True):
        """The screen once `ready(image)` holds of it (with the pointer off every control, unless
        told to leave it), or as it stands when the time is up; with `what`, a FAIL line naming it
        instead, and the step stops. A slow machine only makes this take longer."""
        look = self.plain_screen if pointer_off else self.settled
        image, ok = poll(lambda: look(name), ready, timeout, 0.5)
        if not ok and what:
            self.run.check(f"waiting for {what}", False, f"not on screen within {timeout} s ({name}.png)")
            raise Stopped(what)
        return image

    def wait_for_colour(self, colour, name, timeout=30):
        """A screenshot with a button of one fill colour, and the button's box."""
        self.pointer_off()

        def look():
            image = self.shot(name)
            return image, colour_box(image, colour)
        return self.run.until(f"the {colour.name} button ({name}.png)", look, lambda seen: seen[1] is not None,
                              timeout)

    def moved_on(self, before, what, timeout=30):
        """The screen once it has changed from `before` and settled (the pointer off every
        control); a FAIL line naming `what` when it does not, and the step stops."""
        self.pointer_off()
        shots = [before]

        def changed_and_still(image):
            still = alike(image, shots[-1]) and not alike(image, before)
            shots[-1] = image
            return still
        return self.run.until(what, self.shot, changed_and_still, timeout)

    def press(self, colour, name):
        """Clicks the button of one fill colour once it is on screen, and waits for the screen to
        move on; the pointer is left where it clicked."""
        image, box = self.wait_for_colour(colour, name)
        self.click(*centre(box))
        self.moved_on(image, f"the screen to move on from the {colour.name} button ({name}.png)")
        self.point(*centre(box))

    def quit(self):
        if self.proc.poll() is None:
            subprocess.run(["xdotool", "windowclose", self.window] if self.window else ["true"])
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()
