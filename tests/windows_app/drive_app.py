#!/usr/bin/python3
"""Plays the real Windows app under Wine, as a host would, and checks what the host would see.

Usage: drive_app.py APP_FOLDER WORK_FOLDER

APP_FOLDER holds pikarimo_roulette.exe as unzipped from the release zip. The script expects Wine,
a fresh WINEPREFIX and a running Xvfb display in its environment (scripts/test_windows_app sets
them up). Screenshots land in WORK_FOLDER. Each check prints PASS or FAIL with what a host would
see; the last line counts them.
"""

import json
import os
import re
import subprocess
import sys
import time
from pathlib import Path

from PIL import Image, ImageChops

APP = Path(sys.argv[1]).resolve()
WORK = Path(sys.argv[2]).resolve()
EXE = APP / "pikarimo_roulette.exe"
WINEPREFIX = Path(os.environ["WINEPREFIX"])
WINDOW_TITLE = "ピカリモ"

# The toolkit's primary shades, as the app paints its buttons.
BLUE = (0x21, 0x96, 0xF3)
GREEN = (0x4C, 0xAF, 0x50)
GREY = (0x9E, 0x9E, 0x9E)
PALE_YELLOW = (0xFF, 0xFA, 0xD2)  # set cards and the name field

results = []
# Checks that fail for a fault that is known and not mended yet: reported on every run, counted
# apart, and reported as fixed once they pass, so that the entry can go.
KNOWN_FAULTS = {}


def check(name, ok, host_sees):
    if name in KNOWN_FAULTS:
        print(("FIXED " if ok else "KNOWN FAULT ") + name + ("" if ok else ": " + host_sees
              + " (" + KNOWN_FAULTS[name] + ")"), flush=True)
        return ok
    results.append(ok)
    print(("PASS " if ok else "FAIL ") + name + ("" if ok else ": " + host_sees), flush=True)
    return ok


def log_step(text, start):
    print(f"  [{time.monotonic() - start:5.1f} s] {text}", flush=True)


class App:
    """One run of the exe, with the debugger output that Wine traces."""

    def __init__(self, name):
        self.log_path = WORK / f"{name}.wine.log"
        env = dict(os.environ)
        # Wine 8 traces each OutputDebugString as `OutputDebugStringA "text\n"` on this channel.
        env["WINEDEBUG"] = "warn+seh"
        self.started = time.monotonic()
        self.log = open(self.log_path, "wb")
        self.proc = subprocess.Popen(["wine", str(EXE)], cwd=str(WORK), env=env,
                                     stdout=self.log, stderr=subprocess.STDOUT)
        self.window = None

    def console_lines(self):
        text = self.log_path.read_bytes().decode("utf-8", "replace")
        return [m.group(1) for m in re.finditer(r'OutputDebugStringA "(.*?)(?:\\n)?"', text)]

    def wait_for_line(self, pattern, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for line in self.console_lines():
                if re.fullmatch(pattern, line):
                    return line
            if self.proc.poll() is not None:
                return None
            time.sleep(0.1)
        return None

    def find_window(self, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", WINDOW_TITLE],
                                 capture_output=True, text=True).stdout.split()
            if out:
                self.window = out[-1]
                return self.window
            time.sleep(0.2)
        return None

    def geometry(self):
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.window],
                             capture_output=True, text=True).stdout
        g = dict(line.split("=", 1) for line in out.split())
        return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])

    def shot(self, name):
        """The window's client area as an image, saved under WORK."""
        x, y, w, h = self.geometry()
        png = WORK / f"{name}.png"
        subprocess.run(["import", "-silent", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "+repage",
                        str(png)], check=True)
        return Image.open(png).convert("RGB")

    def click(self, x, y):
        wx, wy, _, _ = self.geometry()
        subprocess.run(["xdotool", "mousemove", str(wx + x), str(wy + y)], check=True)
        time.sleep(0.2)
        subprocess.run(["xdotool", "click", "1"], check=True)

    def key(self, *keys):
        subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "50", text], check=True)

    def quit(self):
        if self.proc.poll() is None:
            subprocess.run(["xdotool", "windowclose", self.window] if self.window else ["true"])
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()


def colour_box(image, colour, tolerance=6):
    """The bounding box of the largest block of one fill colour: a button of that colour. Rows and
    columns with only a few such pixels (the edges of anti-aliased text) do not count."""
    bands = image.split()
    lo = [max(0, c - tolerance) for c in colour]
    hi = [min(255, c + tolerance) for c in colour]
    masks = [band.point(lambda v, lo=l, hi=h: 255 if lo <= v <= hi else 0) for band, l, h in zip(bands, lo, hi)]
    mask = ImageChops.multiply(ImageChops.multiply(masks[0], masks[1]), masks[2])
    w, h = mask.size
    data = mask.tobytes()
    rows = [data[y * w:(y + 1) * w].count(255) for y in range(h)]
    if max(rows) < 20:
        return None
    full = [y for y, n in enumerate(rows) if n >= max(rows) * 0.6]
    top, bottom = full[0], full[-1] + 1
    cols = [sum(1 for y in range(top, bottom) if data[y * w + x] == 255) for x in range(w)]
    wide = [x for x, n in enumerate(cols) if n >= (bottom - top) * 0.6]
    if not wide:
        return None
    # Two buttons of one colour side by side (新規作成 and 読み込む): the left one.
    end = 0
    while end + 1 < len(wide) and wide[end + 1] == wide[end] + 1:
        end += 1
    return (wide[0], top, wide[end] + 1, bottom)


def centre(box):
    return (box[0] + box[2]) // 2, (box[1] + box[3]) // 2


def wait_for_colour(app, colour, name, timeout=10):
    deadline = time.monotonic() + timeout
    while True:
        image = app.shot(name)
        box = colour_box(image, colour)
        if box or time.monotonic() > deadline:
            return image, box
        time.sleep(0.3)


def press(app, colour, name, pause=1.0):
    """Clicks the button of one fill colour once it is on screen, then lets the move settle."""
    _, box = wait_for_colour(app, colour, name)
    app.click(*centre(box))
    time.sleep(pause)


def wait_until_painted(app, name, timeout=10):
    """The window's content once two screenshots in a row agree (transitions take 300 ms)."""
    deadline = time.monotonic() + timeout
    previous = app.shot(name)
    while time.monotonic() < deadline:
        time.sleep(0.5)
        current = app.shot(name)
        if ImageChops.difference(previous, current).getbbox() is None:
            return current
        previous = current
    return previous


def name_and_register(app, image, title, check_name):
    """Types the set's name into the register screen shown in `image` and presses 登録; False when
    the screen shows no 登録."""
    name_box = colour_box(image, PALE_YELLOW, tolerance=2)
    if name_box:
        app.click(*centre(name_box))
        app.type(title)
    green = colour_box(image, GREEN)
    if not check(check_name, green is not None, "no 登録 button"):
        return False
    app.click(*centre(green))
    return True


def store_file():
    users = WINEPREFIX / "drive_c" / "users"
    found = list(users.glob("*/AppData/Roaming/Pikarimo/PikarimoRoulette/pikarimo_preferences.json"))
    return found[0] if found else None


def home_screen():
    start = time.monotonic()
    app = App("home")
    try:
        window = app.find_window()
        log_step("window mapped", start)
        if not check("the window opens", window is not None,
                     "double-clicking pikarimo_roulette.exe shows no window"):
            return
        width_line = app.wait_for_line(r"width[0-9.]+")
        height_line = app.wait_for_line(r"height[0-9.]+")
        log_step("first build's console lines", start)
        _, _, w, h = app.geometry()
        check("the console gets the window's width and height",
              width_line == f"width{w}.0" and height_line == f"height{h}.0",
              f"a debugger shows {width_line!r} and {height_line!r} for a {w}x{h} window")
        # The first screen shows its keyboard focus until the pointer is used; a click on the empty
        # background takes that look away, so that every button shows its plain fill.
        app.click(4, h - 4)
        image = wait_until_painted(app, "home")
        log_step("home screen painted", start)
        boxes = {name: colour_box(image, c) for name, c in (("blue", BLUE), ("grey", GREY), ("green", GREEN))}
        check("the home screen shows its three buttons", all(boxes.values()),
              f"the home screen lacks buttons: found {boxes}")
        if all(boxes.values()):
            # Each button is W/2 wide and W/10 high (its shadow and rounded corners aside).
            sizes = {n: (b[2] - b[0], b[3] - b[1]) for n, b in boxes.items()}
            ok = all(abs(bw - w / 2) <= 4 and abs(bh - w / 10) <= 4 for bw, bh in sizes.values())
            check("the buttons follow the window's width", ok,
                  f"buttons of {sizes} in a {w}x{h} window, not {w / 2:.0f}x{w / 10:.0f}")
            # The heading is dark text above the buttons, centred.
            top = min(b[1] for b in boxes.values())
            heading = image.crop((0, 0, w, top)).convert("L").point(lambda v: 255 if v < 100 else 0).getbbox()
            check("the heading is painted above the buttons", heading is not None
                  and abs((heading[0] + heading[2]) / 2 - w / 2) <= w / 50,
                  f"no centred heading above the buttons (ink at {heading})")
    finally:
        app.quit()


def sample_slide_show():
    start = time.monotonic()
    app = App("sample")
    try:
        if not app.find_window():
            return check("the sample slide show opens", False, "no window")
        press(app, GREEN, "sample-home")  # サンプルセット
        press(app, BLUE, "sample-slide-show-stopped", pause=1.5)  # スライドスタート
        image = wait_until_painted(app, "sample-slide-show")
        log_step("sample slide show started", start)
        _, _, w, h = app.geometry()
        # The photo area is the left part of the screen below the header; the photo is drawn whole
        # and centred in it. Compare what is shown there with the first photo scaled to the same box.
        photo = Image.open(APP / "assets" / "images" / "0.jpg").convert("RGB")
        area = image.crop((0, int(h * 0.1), int(w * 0.72), h))
        ink = ImageChops.difference(area, Image.new("RGB", area.size, (0xFF, 0xFF, 0xFF)))
        box = ink.convert("L").point(lambda v: 255 if v > 24 else 0).getbbox()
        detail = "the photo area is empty"
        similar = False
        if box:
            shown = area.crop(box)
            expected = photo.resize(shown.size)
            diff = ImageChops.difference(shown, expected).convert("L")
            mean = sum(i * n for i, n in enumerate(diff.histogram())) / (diff.width * diff.height)
            detail = f"the shown picture ({shown.width}x{shown.height}) differs from photo 0 by {mean:.1f} on average"
            similar = mean < 20
        check("スライドスタート shows photo 0 of the sample set", similar, detail)
    finally:
        app.quit()


def register_a_set():
    start = time.monotonic()
    app = App("register")
    try:
        if not app.find_window():
            return check("a set is registered", False, "no window")
        press(app, GREY, "register-home")  # セットを作成・編集
        press(app, GREY, "register-edit-list")  # 新規作成
        image = wait_until_painted(app, "register-screen")
        log_step("register screen painted", start)
        if not name_and_register(app, image, "wine", "the register screen shows 登録"):
            return
        deadline = time.monotonic() + 10
        store = None
        while time.monotonic() < deadline and store is None:
            store = store_file()
            time.sleep(0.2)
        time.sleep(0.5)
        log_step("store written", start)
        expected = '{"pkrmapp.photoListKey":["{\\"title\\":\\"wine\\",\\"photoPathList\\":[]}"]}'
        actual = store.read_bytes().decode("utf-8", "replace") if store else None
        check("登録 writes the set to the store under the roaming application-data folder",
              actual == expected,
              f"after 登録 the store holds {actual!r} (at {store}), not {expected!r}")
        wait_until_painted(app, "register-after")
    finally:
        app.quit()
    # A fresh start reads the set back.
    app = App("reread")
    try:
        if app.find_window():
            press(app, GREY, "reread-home")
            image = wait_until_painted(app, "reread-edit-list")
            card = colour_box(image, PALE_YELLOW, tolerance=2)
            check("after a restart the set list shows the registered set", card is not None,
                  "the set list is empty after a restart")
    finally:
        app.quit()


def roulette_with_space():
    start = time.monotonic()
    app = App("roulette")
    try:
        if not app.find_window():
            return check("the roulette runs", False, "no window")
        press(app, GREEN, "roulette-home")  # サンプルセット
        press(app, GREEN, "roulette-slide")  # ルーレット画面
        wait_until_painted(app, "roulette-before")
        app.key("space")  # スタート
        time.sleep(2.0)
        app.key("space")  # ストップ
        time.sleep(4.0)
        log_step("roulette settled", start)
        wait_until_painted(app, "roulette-settled")
        lines = app.console_lines()
        audio_failed = [l for l in lines if l.startswith("audio:") and "silently" not in l]
        check("the roulette's sound opens or falls back silently", not audio_failed,
              f"audio trouble on the console: {audio_failed}")
    finally:
        app.quit()


def end_session_after_register():
    """登録 pressed over a large store, and the Windows session ends at once: the set is saved."""
    store = store_file()
    if store is None:
        return check("a store to save over", False, "no store file after the earlier steps")
    # 800 sets of 50 photos: the save is still running when the session's end arrives.
    sets = [json.dumps({"title": f"セット {i}", "photoPathList": [
        f"C:\\写真\\忘年会 ２０２６\\{i:04d}_{k:02d} 乾杯の写真.jpg" for k in range(50)]},
        ensure_ascii=False, separators=(",", ":")) for i in range(800)]
    store.write_text(json.dumps({"pkrmapp.photoListKey": sets}, ensure_ascii=False, separators=(",", ":")),
                     encoding="utf-8")
    start = time.monotonic()
    app = App("session-end")
    try:
        if not app.find_window():
            return check("登録 then the session's end", False, "no window")
        press(app, GREY, "session-end-home")  # セットを作成・編集
        press(app, GREY, "session-end-list", pause=2.0)  # 新規作成, once the 800 sets are read
        image = wait_until_painted(app, "session-end-register")
        if not name_and_register(app, image, "session", "the register screen shows 登録 over the large store"):
            return
        subprocess.run(["wine", "wineboot", "--end-session"], capture_output=True, timeout=60)
        log_step("the session's end asked for", start)
        try:
            app.proc.wait(30)
        except subprocess.TimeoutExpired:
            pass
        check("ending the session lets the app go", app.proc.poll() is not None,
              "the app is still running 30 s after the session's end")
        titles = [json.loads(t)["title"] for t in json.loads(store.read_text(encoding="utf-8"))["pkrmapp.photoListKey"]]
        check("the set registered just before the session's end is in the store",
              len(titles) == 801 and titles[-1] == "session",
              f"the store holds {len(titles)} sets, the last titled {titles[-1] if titles else None!r}")
        log_step("store read back", start)
    finally:
        app.quit()


def second_launch_hands_over():
    """A second start while the app runs opens no second copy: it ends, and the first stays."""
    first = App("first-copy")
    try:
        if not first.find_window():
            return check("the first copy opens", False, "no window")
        first.wait_for_line(r"width[0-9.]+")
        second = subprocess.run(["wine", str(EXE)], cwd=str(WORK), capture_output=True, timeout=60)
        windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", WINDOW_TITLE],
                                 capture_output=True, text=True).stdout.split()
        check("a second start hands over to the running copy and ends",
              second.returncode == 0 and first.proc.poll() is None and len(windows) == 1,
              f"the second start ended with {second.returncode}, the first is "
              f"{'running' if first.proc.poll() is None else 'gone'}, {len(windows)} windows show")
    finally:
        first.quit()


def home_screen_at_150_percent():
    """At 150 % scaling (LogPixels 144) the home screen keeps its proportions to the window."""
    key = r"HKCU\Control Panel\Desktop"
    subprocess.run(["wine", "reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", "144", "/f"],
                   capture_output=True)
    app = App("home-150")
    try:
        if not app.find_window():
            return check("the window opens at 150 %", False, "no window")
        width_line = app.wait_for_line(r"width[0-9.]+")
        _, _, w, h = app.geometry()
        app.click(4, h - 4)  # the start-up focus look off, as in home_screen
        image = wait_until_painted(app, "home-150")
        logical = float(width_line[len("width"):]) if width_line else 0.0
        check("at 150 % the app lays out in logical units", abs(logical * 1.5 - w) <= 2,
              f"a {w} pixel wide window reports width {logical}, not {w / 1.5:.1f}")
        box = colour_box(image, BLUE)
        ok = box is not None and abs((box[2] - box[0]) - w / 2) <= 6 and abs((box[3] - box[1]) - w / 10) <= 6
        check("at 150 % the buttons are W/2 by W/10 of the window", ok,
              f"the blue button is {box} in a {w}x{h} window")
    finally:
        app.quit()
        subprocess.run(["wine", "reg", "delete", key, "/v", "LogPixels", "/f"], capture_output=True)


def main():
    WORK.mkdir(parents=True, exist_ok=True)
    for step in (home_screen, sample_slide_show, register_a_set, roulette_with_space, end_session_after_register,
                 second_launch_hands_over, home_screen_at_150_percent):
        start = time.monotonic()
        print(f"{step.__name__}:", flush=True)
        try:
            step()
        except Exception as e:  # a broken step is a failed check, and the others still run
            check(step.__name__, False, f"the step broke: {e!r}")
        print(f"  {step.__name__} took {time.monotonic() - start:.1f} s", flush=True)
    failed = results.count(False)
    print(f"{len(results) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
