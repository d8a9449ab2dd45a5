#!/usr/bin/python3
"""Plays the real Windows app under Wine, as a host would, and checks what the host would see.

Usage: drive_app.py APP_FOLDER WORK_FOLDER

APP_FOLDER holds pikarimo_roulette.exe as unzipped from the release zip. The script expects Wine,
a fresh WINEPREFIX and a running Xvfb display in its environment (scripts/test_windows_app sets
them up). Screenshots land in WORK_FOLDER. Each check prints PASS or FAIL with what a host would
see; the last line counts them.
"""

import array
import colorsys
import json
import os
import re
import subprocess
import sys
import time
import wave
from pathlib import Path

from PIL import Image, ImageChops

APP = Path(sys.argv[1]).resolve()
WORK = Path(sys.argv[2]).resolve()
EXE = APP / "pikarimo_roulette.exe"
WINEPREFIX = Path(os.environ["WINEPREFIX"])
WINDOW_TITLE = "ピカリモ"
ANSI_CODE_PAGE = "cp932"  # a Japanese Windows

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
        text = self.log_path.read_bytes().decode("latin-1")
        return [unescape_trace(m.group(1)) for m in re.finditer(r'OutputDebugStringA "(.*?)(?:\\n)?"\n', text)]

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


def wait_for_colour(app, colour, name, timeout=30):
    deadline = time.monotonic() + timeout
    # A button under the pointer is a shade lighter.
    _, _, w, h = app.geometry()
    subprocess.run(["xdotool", "mousemove", "--window", app.window, str(w - 2), str(h // 3)], check=True)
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


# The host's own photos: twelve JPEGs of distinct colours in a folder with a Japanese name and a
# space, named in Japanese with spaces, in the Japanese-named user's Pictures folder.
PHOTO_FOLDER_NAME = "忘年会 2026"
PHOTO_COUNT = 12


def photo_colour(n):
    """Photo n's one colour (1-based): hues 30 degrees apart, none near a button's fill."""
    r, g, b = colorsys.hls_to_rgb(((n * 30 + 15) % 360) / 360, 0.5, 0.7)
    return round(r * 255), round(g * 255), round(b * 255)


def photo_name(n):
    return f"{n:02d}_乾杯 写真.jpg"


def user_folder():
    """The Japanese-named user's profile folder, as Linux sees it and as the app sees it."""
    name = os.environ["USER"]
    return WINEPREFIX / "drive_c" / "users" / name, "C:\\users\\" + name


def photo_paths():
    linux, windows = user_folder()
    folder = linux / "Pictures" / PHOTO_FOLDER_NAME
    return ([folder / photo_name(n) for n in range(1, PHOTO_COUNT + 1)],
            [f"{windows}\\Pictures\\{PHOTO_FOLDER_NAME}\\{photo_name(n)}" for n in range(1, PHOTO_COUNT + 1)])


def make_photos():
    files, _ = photo_paths()
    files[0].parent.mkdir(parents=True, exist_ok=True)
    for n, f in enumerate(files, start=1):
        Image.new("RGB", (640, 480), photo_colour(n)).save(f, quality=95)


def store_entry(title, paths):
    """One set as the store keeps it: a JSON text inside the store's list."""
    return json.dumps({"title": title, "photoPathList": paths}, ensure_ascii=False, separators=(",", ":"))


def store_sets():
    store = store_file()
    return json.loads(store.read_text(encoding="utf-8"))["pkrmapp.photoListKey"] if store else []


def write_store_sets(entries):
    store = store_file()
    store.write_text(json.dumps({"pkrmapp.photoListKey": entries}, ensure_ascii=False, separators=(",", ":")),
                     encoding="utf-8")


def runs(values, least):
    """(start, end) of each run of True at least `least` long."""
    found, start = [], None
    for i, v in enumerate(list(values) + [False]):
        if v and start is None:
            start = i
        elif not v and start is not None:
            if i - start >= least:
                found.append((start, i))
            start = None
    return found


def near(pixel, colour, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def action_row_buttons(image, colour, tolerance=30):
    """The centres of the buttons of one fill colour in the action row at the foot of a screen, left
    to right (a button under the pointer is a shade lighter)."""
    w, h = image.size
    best, row, covered = [], 0, 0
    for y in range(int(h * 0.86), h, 3):
        found = runs((near(image.getpixel((x, y)), colour, tolerance) for x in range(w)), w // 20)
        # The row that crosses each button whole, clear of its label.
        if sum(b - a for a, b in found) > covered:
            best, row, covered = found, y, sum(b - a for a, b in found)
    centres = []
    for a, b in best:
        # Up and down the button's left margin, where no label is, for its middle.
        column = [near(image.getpixel((a + 4, y)), colour, tolerance) for y in range(h)]
        top = bottom = row
        while top > 0 and column[top - 1]:
            top -= 1
        while bottom + 1 < h and column[bottom + 1]:
            bottom += 1
        centres.append(((a + b) // 2, (top + bottom) // 2))
    return centres


def cards(image):
    """The centres of the set cards on screen, top to bottom (their left margin is plain card)."""
    w, h = image.size
    x = int(w * 0.05)
    return [(w // 2, (a + b) // 2) for a, b in
            runs((near(image.getpixel((x, y)), PALE_YELLOW, 3) for y in range(h)), h // 20)]


def tiles_in_order(image):
    """Which photos the editor's tiles show, in reading order: each tile is found by its photo's colour."""
    w, h = image.size
    grid = image.crop((0, int(h * 0.28), w, int(h * 0.85)))
    found = []
    for n in range(1, PHOTO_COUNT + 1):
        box = colour_box(grid, photo_colour(n), tolerance=10)
        if box:
            found.append((box[1] // 20, box[0], n))
    return [n for _, _, n in sorted(found)]


def visible_windows():
    return set(subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""],
                              capture_output=True, text=True).stdout.split())


clipboard_owner = None


def set_clipboard(text):
    """Puts text on the X clipboard, which Wine hands to Windows programs. xclip serves it for as
    long as it runs; it keeps to the foreground, so it is ended here and never outlives the driver
    (nor holds its output open)."""
    global clipboard_owner
    end_clipboard()
    clipboard_owner = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard"], stdin=subprocess.PIPE,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    clipboard_owner.stdin.write(text.encode("utf-8"))
    clipboard_owner.stdin.close()


def end_clipboard():
    global clipboard_owner
    if clipboard_owner is not None:
        clipboard_owner.terminate()
        clipboard_owner.wait()
        clipboard_owner = None


def choose_in_dialog(app, button, windows_path, timeout=20):
    """Presses the button at `button`, which opens a native file or folder dialog, types a path into
    it as a host may and takes it with Enter; False when no dialog came or it did not close."""
    before = visible_windows()
    dialog = None
    deadline = time.monotonic() + timeout
    # A press that only brings the window back to the front after an earlier dialog opens nothing:
    # the button is pressed again until a dialog shows.
    while dialog is None and time.monotonic() < deadline:
        app.click(*button)
        pressed = time.monotonic()
        while dialog is None and time.monotonic() - pressed < 4:
            for w in visible_windows() - before:
                size = re.search(r"Geometry: (\d+)x(\d+)", subprocess.run(
                    ["xdotool", "getwindowgeometry", w], capture_output=True, text=True).stdout)
                if size and int(size.group(1)) > 300 and int(size.group(2)) > 200:
                    dialog = w
            time.sleep(0.3)
    if dialog is None:
        subprocess.run(["import", "-silent", "-window", "root", str(WORK / "dialog-not-shown.png")])
        return False
    time.sleep(1.0)  # the dialog lists its folder first
    for _ in range(3):
        # Into Wine's file name field, above the dialog's 開く and キャンセル at its foot.
        subprocess.run(["xdotool", "mousemove", "--window", dialog, "430", "587", "click", "1"], check=True)
        time.sleep(0.3)
        app.key("End", "shift+Home", "BackSpace")  # the dialog offers the last name chosen
        # Pasted, as a host may paste a path: xdotool types other than Latin letters by remapping
        # a key for each, and on a busy machine letters go missing. Should the dialog still say it
        # cannot find the path, the path is given again.
        set_clipboard(windows_path)
        time.sleep(0.3)
        app.key("ctrl+v")
        time.sleep(0.5)
        app.key("Return")
        typed = time.monotonic()
        while time.monotonic() - typed < 10:
            now = visible_windows()
            if dialog not in now:
                return True
            if now - before - {dialog}:  # the dialog's own message over it
                time.sleep(0.5)
                app.key("Return")
                time.sleep(0.5)
                break
            time.sleep(0.3)
    subprocess.run(["import", "-silent", "-window", "root", str(WORK / "dialog-not-closed.png")])
    return False


def plain_screen(app, name):
    """The screen once painted, with the pointer off every control."""
    _, _, w, h = app.geometry()
    subprocess.run(["xdotool", "mousemove", "--window", app.window, str(w - 2), str(h // 3)], check=True)
    return wait_until_painted(app, name)


def wait_for(app, name, ready, timeout=30):
    """The screen once `ready(image)` holds of it (with the pointer off every control), or as it
    stands when the time is up; a slow machine only makes this take longer."""
    deadline = time.monotonic() + timeout
    while True:
        image = plain_screen(app, name)
        if ready(image) or time.monotonic() > deadline:
            return image
        time.sleep(0.5)


def dimmed(image):
    """Whether a message is up: the screen behind a dialog card is dimmed."""
    w, h = image.size
    return image.getpixel((4, h - 4))[0] < 160


def close_message_and_go_back(app, name):
    """Closes the message that ended a 書き出す by its 戻る, then leaves the editor by its back
    arrow; the set list's image, or None when it did not come."""
    image = wait_for(app, name + "-message", dimmed)
    card = colour_box(image, (255, 255, 255), tolerance=2)
    if not dimmed(image) or card is None:
        return None
    # Its one button, 戻る, lies along the card's foot. (The keyboard is not the app's again after
    # the native dialog until the window is clicked.)
    app.click((card[0] + card[2]) // 2, card[3] - 25)
    wait_for(app, name + "-closed", lambda i: not dimmed(i))
    _, _, w, h = app.geometry()
    listed = lambda i: len(action_row_buttons(i, GREY)) == 2 and len(cards(i)) >= 2  # noqa: E731
    for _ in range(4):
        # A click that only brings the window back to the front after a native dialog, or that
        # comes while the message is still fading out, goes nowhere: the arrow is pressed again,
        # unless the list came meanwhile.
        image = plain_screen(app, name + "-list")
        if listed(image):
            return image
        app.click(int(w * 0.026), int(h * 0.06))  # the back arrow
        image = wait_for(app, name + "-list", listed, timeout=4)
        if listed(image):
            return image
    return None


def open_first_set(app, name):
    """From the home screen into the editor of the first set on the list (Enter on the card that
    has the focus); the editor's image once its action row shows 写真を追加 and 書き出す."""
    press(app, GREY, name + "-home")  # セットを作成・編集
    wait_for(app, name + "-list", lambda i: len(cards(i)) >= 2)
    app.key("Return")
    return wait_for(app, name + "-editor", lambda i: len(action_row_buttons(i, BLUE)) == 2)


def open_set_chooser(app, name, list_shot=None):
    """From the home screen into the set list for playing (セット一覧へ); its image once it shows
    at least two sets."""
    press(app, BLUE, name + "-home")  # セット一覧へ
    return wait_for(app, list_shot or name + "-list", lambda i: len(cards(i)) >= 2)


def wait_for_set_file(set_file, timeout=30):
    """Until the write-out's set file, written last, is there, and a moment more for its message."""
    deadline = time.monotonic() + timeout
    while not set_file.exists() and time.monotonic() < deadline:
        time.sleep(0.3)
    time.sleep(1.0)


def listing(folder):
    return sorted(p.name for p in folder.glob("*")) if folder.exists() else "nothing"


def photo_shown(image, n):
    """Whether the slide show's photo area shows photo n (its colour fills the middle of the area)."""
    w, h = image.size
    return near(image.getpixel((int(w * 0.36), int(h * 0.55))), photo_colour(n), 12)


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


def started(name):
    """The app started afresh, on its home screen without the start-up focus look (the first
    pointer press takes it away), or None when no window came."""
    app = App(name)
    if not app.find_window():
        return app, False
    app.wait_for_line(r"height[0-9.]+")
    _, _, w, h = app.geometry()
    app.click(4, h - 4)
    return app, True


def register_through_the_dialog():
    """A new set of two photos, each chosen in the native open-file dialog by its Japanese path."""
    make_photos()
    _, windows = photo_paths()
    start = time.monotonic()
    app, opened = started("dialog")
    try:
        if not opened:
            return check("the open-file dialog", False, "no window")
        press(app, GREY, "dialog-home")  # セットを作成・編集
        image = wait_for(app, "dialog-list", lambda i: len(action_row_buttons(i, GREY)) == 2)
        app.click(*action_row_buttons(image, GREY)[0])  # 新規作成
        for n in (1, 2):
            image = wait_for(app, f"dialog-register-{n}", lambda i: tiles_in_order(i) == list(range(1, n))
                             and action_row_buttons(i, GREEN))
            if not check(f"写真を追加 opens the open-file dialog and takes photo {n} by its path",
                         choose_in_dialog(app, action_row_buttons(image, BLUE)[0], windows[n - 1]),
                         "no dialog came, or it did not take the path"):
                return
        log_step("two photos chosen in the dialog", start)
        image = wait_for(app, "dialog-chosen", lambda i: tiles_in_order(i) == [1, 2])
        check("the chosen photos show as tiles", tiles_in_order(image) == [1, 2],
              f"the tiles show photos {tiles_in_order(image)}, not [1, 2]")
        # A Latin title: xdotool's typing of other characters into Qt under Wine is unreliable.
        if not name_and_register(app, image, "kanpai 2026", "the register screen shows 登録 after the dialog"):
            return
        wanted = [store_entry("kanpai 2026", windows[:2])]
        entries = wait_for_store(lambda e: e[-1:] == wanted)
        check("登録 keeps the Japanese paths the dialog gave, byte for byte", entries[-1:] == wanted,
              f"the store's last set is {entries[-1:]}")
    finally:
        app.quit()


# Photos as a host has them beside the JPEGs: a phone's HEIC, and an AVIF and a WebP saved from
# the web, in photo 4's, 5's and 6's colours.
FORMAT_PHOTOS = {4: "IMG_0042.HEIC", 5: "ウェブの 画像.avif", 6: "保存した 画像.webp"}


def make_format_photos():
    linux, windows = user_folder()
    folder = linux / "Pictures" / PHOTO_FOLDER_NAME
    folder.mkdir(parents=True, exist_ok=True)
    for n, name in FORMAT_PHOTOS.items():
        picture = Image.new("RGB", (640, 480), photo_colour(n))
        if name.lower().endswith(".webp"):
            picture.save(folder / name, "WEBP", quality=95)
            continue
        png = WORK / f"format-{n}.png"
        picture.save(png)
        avif = ["-A"] if name.lower().endswith(".avif") else []
        subprocess.run(["heif-enc", *avif, "-q", "95", "-o", str(folder / name), str(png)], check=True,
                       stdout=subprocess.DEVNULL)
    return [f"{windows}\\Pictures\\{PHOTO_FOLDER_NAME}\\{name}" for name in FORMAT_PHOTOS.values()]


def photo_formats_through_the_dialog():
    """A HEIC, an AVIF and a WebP chosen in the native open-file dialog show as tiles, and the set
    plays them in its slide show: the photos, not the grey placeholder."""
    windows = make_format_photos()
    wanted = list(FORMAT_PHOTOS)
    app, opened = started("formats")
    try:
        if not opened:
            return check("the photo formats", False, "no window")
        press(app, GREY, "formats-home")  # セットを作成・編集
        image = wait_for(app, "formats-list", lambda i: len(action_row_buttons(i, GREY)) == 2)
        app.click(*action_row_buttons(image, GREY)[0])  # 新規作成
        for k, path in enumerate(windows):
            image = wait_for(app, f"formats-register-{k}", lambda i: tiles_in_order(i) == wanted[:k]
                             and action_row_buttons(i, GREEN))
            if not check(f"the open-file dialog takes {FORMAT_PHOTOS[wanted[k]]}",
                         choose_in_dialog(app, action_row_buttons(image, BLUE)[0], path),
                         "no dialog came, or it did not take the path"):
                return
        image = wait_for(app, "formats-chosen", lambda i: tiles_in_order(i) == wanted)
        check("a HEIC, an AVIF and a WebP show as photo tiles", tiles_in_order(image) == wanted,
              f"the tiles show photos {tiles_in_order(image)}, not {wanted}")
        if not name_and_register(app, image, "formats 2026", "the register screen shows 登録 after the dialog"):
            return
        entry = store_entry("formats 2026", windows)
        entries = wait_for_store(lambda e: e[-1:] == [entry])
        if not check("登録 keeps the HEIC, AVIF and WebP paths", entries[-1:] == [entry], f"the store's last set is {entries[-1:]}"):
            return
    finally:
        app.quit()
    # The set first on the list, twice (the chooser is looked for by two cards), and played.
    write_store_sets([entry, entry])
    app, opened = started("formats-play")
    try:
        if not opened:
            return check("the photo formats' slide show", False, "no window")
        open_set_chooser(app, "formats-play")
        app.key("Return")
        wait_for(app, "formats-slide-stopped", lambda i: colour_box(i, GREEN) is not None)
        app.key("Return")  # スライドスタート
        for k, n in enumerate(wanted):
            if k:
                app.key("Right")
            image = wait_for(app, f"formats-slide-{n}", lambda i: photo_shown(i, n))
            check(f"the slide show shows {FORMAT_PHOTOS[n]}", photo_shown(image, n),
                  f"the photo area does not show photo {n}")
    finally:
        app.quit()


def wait_for_store(ready, timeout=15):
    deadline = time.monotonic() + timeout
    while True:
        entries = store_sets()
        if ready(entries) or time.monotonic() > deadline:
            return entries
        time.sleep(0.3)


MISSING_PHOTO = "99_どこにもない.jpg"
EDITED_ORDER = [1, 2, 5, 4] + list(range(6, PHOTO_COUNT + 1))


def edit_a_set_of_twelve():
    """A set of 12: a photo removed and another moved by keys, the tiles checked, 登録 saved."""
    _, windows = photo_paths()
    missing = windows[0].rsplit("\\", 1)[0] + "\\" + MISSING_PHOTO
    write_store_sets([store_entry(PHOTO_FOLDER_NAME, windows), store_entry("消えた写真", [windows[0], missing])]
                     + store_sets())
    start = time.monotonic()
    app, opened = started("edit")
    try:
        if not opened:
            return check("a set of 12 is edited", False, "no window")
        open_first_set(app, "edit")
        image = wait_for(app, "edit-before", lambda i: tiles_in_order(i) == list(range(1, 11)))
        check("the editor shows the set's photos in order", tiles_in_order(image) == list(range(1, 11)),
              f"the tiles show {tiles_in_order(image)}")
        app.key("Tab", "Tab", "Tab")  # from the name field to the third tile
        app.key("Delete")  # photo 3 goes; the focus moves on to photo 4
        wait_for(app, "edit-removed", lambda i: tiles_in_order(i)[:3] == [1, 2, 4])
        app.key("ctrl+Right")  # photo 4 moves after photo 5
        expected = EDITED_ORDER[:10]
        image = wait_for(app, "edit-after", lambda i: tiles_in_order(i) == expected)
        check("after a remove and a move every tile shows its own photo", tiles_in_order(image) == expected,
              f"the tiles show {tiles_in_order(image)}, not {expected}")
        app.click(*action_row_buttons(image, GREEN)[0])  # 登録
        wanted = [store_entry(PHOTO_FOLDER_NAME, [windows[n - 1] for n in EDITED_ORDER])]
        entries = wait_for_store(lambda e: e[:1] == wanted)
        check("登録 saves the edited set in its new order", entries[:1] == wanted,
              f"the store's first set is {entries[:1]}")
        log_step("edited and saved", start)
    finally:
        app.quit()


def play_through_the_chooser():
    """The chooser plays the edited set, and refuses the set with a missing photo with its dialog."""
    _, windows = photo_paths()
    app, opened = started("chooser")
    try:
        if not opened:
            return check("the chooser", False, "no window")
        open_set_chooser(app, "chooser")
        app.key("Return")  # the first card: the edited set
        wait_for(app, "chooser-slide-stopped", lambda i: colour_box(i, GREEN) is not None)
        app.key("Return")  # スライドスタート, which has the focus
        image = wait_for(app, "chooser-slide", lambda i: photo_shown(i, 1))
        check("the chooser opens the set's slide show on its first photo", photo_shown(image, 1),
              "the slide show does not show photo 1")
    finally:
        app.quit()
    app, opened = started("missing")
    try:
        if not opened:
            return check("the missing-photo dialog", False, "no window")
        open_set_chooser(app, "missing")
        app.key("Tab", "Return")  # the second card: the set with a missing photo

        def dialog_shown(image):
            w, h = image.size
            card = colour_box(image, (255, 255, 255), tolerance=2)
            return dimmed(image) and card is not None and card[0] < w // 2 < card[2] and card[1] < h // 2 < card[3]
        image = wait_for(app, "missing-dialog", dialog_shown)
        check("a missing photo is refused with its dialog over the dimmed chooser", dialog_shown(image),
              "no dialog in the middle of a dimmed screen")
        lines = app.console_lines()
        gone = windows[0].rsplit("\\", 1)[0] + "\\" + MISSING_PHOTO
        check("the console names the missing photo and the one that is there",
              gone + "が存在しません" in lines and windows[0] + "は存在します" in lines,
              f"the console says {lines[-3:]}")
        app.key("Return")  # 戻る
        image = wait_for(app, "missing-closed", lambda i: len(cards(i)) >= 2)
        check("戻る closes the dialog on the chooser", len(cards(image)) >= 2,
              f"{len(cards(image))} cards show after 戻る")
    finally:
        app.quit()


def write_out_and_read_in():
    """書き出す a set into a folder on the desktop, then 読み込む it back as a new set that plays."""
    linux, windows_user = user_folder()
    destination = linux / "Desktop" / "持ち出し 用"
    destination.mkdir(parents=True, exist_ok=True)
    written = destination / PHOTO_FOLDER_NAME
    files, _ = photo_paths()
    names = [photo_name(n) for n in EDITED_ORDER]
    start = time.monotonic()
    app, opened = started("write-out")
    try:
        if not opened:
            return check("書き出す", False, "no window")
        image = open_first_set(app, "write-out")  # the edited set
        if not check("書き出す opens the folder chooser and takes a Japanese path",
                     choose_in_dialog(app, action_row_buttons(image, BLUE)[-1], windows_user + "\\Desktop\\持ち出し 用"),
                     "no folder chooser"):
            return
        set_file = written / "セット.pikarimo.json"
        wait_for_set_file(set_file)
        plain_screen(app, "write-out-done")
        expected_set = json.dumps({"title": PHOTO_FOLDER_NAME, "photoPathList": names}, ensure_ascii=False,
                                  separators=(",", ":"))
        same = all((written / photo_name(n)).is_file() and (written / photo_name(n)).read_bytes() ==
                   files[n - 1].read_bytes() for n in EDITED_ORDER)
        check("the set's folder holds each photo byte for byte and the set file",
              same and set_file.is_file() and set_file.read_text(encoding="utf-8") == expected_set
              and len(list(written.iterdir())) == len(names) + 1,
              f"the folder holds {listing(written)}")
        log_step("written out", start)
        image = close_message_and_go_back(app, "read-in")
        if not check("the message closes and the back arrow leads to the set list", image is not None,
                     "the set list did not come back"):
            return
        if not check("読み込む opens the folder chooser and takes the set's folder",
                     choose_in_dialog(app, action_row_buttons(image, GREY)[-1],
                                      f"{windows_user}\\Desktop\\持ち出し 用\\{PHOTO_FOLDER_NAME}"),
                     "no folder chooser"):
            return
        folder = f"{windows_user}\\Desktop\\持ち出し 用\\{PHOTO_FOLDER_NAME}\\"
        wanted = [store_entry(PHOTO_FOLDER_NAME, [folder + n for n in names])]
        entries = wait_for_store(lambda e: e[-1:] == wanted)
        plain_screen(app, "read-in-done")
        check("読み込む adds the set at the end, its photos in the set's folder", entries[-1:] == wanted,
              f"the store's last set is {entries[-1:]}")
        log_step("read in", start)
    finally:
        app.quit()
    app, opened = started("read-in-plays")
    try:
        if not opened:
            return check("the set read in plays", False, "no window")
        open_set_chooser(app, "read-in", "read-in-chooser")
        _, _, w, h = app.geometry()
        subprocess.run(["xdotool", "mousemove", "--window", app.window, str(w // 2), str(h // 2)], check=True)
        for _ in range(15):  # down to the end of the list
            subprocess.run(["xdotool", "click", "5"], check=True)
        image = plain_screen(app, "read-in-chooser-end")
        app.click(*cards(image)[-1])
        wait_for(app, "read-in-slide-stopped", lambda i: colour_box(i, GREEN) is not None)
        app.key("Return")  # スライドスタート
        image = wait_for(app, "read-in-slide", lambda i: photo_shown(i, 1))
        check("the set read in plays from its own folder", photo_shown(image, 1),
              "its slide show does not show photo 1")
    finally:
        app.quit()


def long_path_on_another_drive():
    """書き出す and 読み込む through paths of over 260 characters on a second drive (D:), as a
    removable disk or another partition is: the set's title, its photos' names and the folders
    on the way are long Japanese names."""
    linux, windows_user = user_folder()
    drive = WINEPREFIX.parent / "drive-d"
    drive.mkdir(exist_ok=True)
    link = WINEPREFIX / "dosdevices" / "d:"
    if not link.is_symlink():
        link.symlink_to(drive)
    # Each name within the 255 bytes a Linux file name may take; the whole path well over 260.
    levels = ["パーティーの写真を持ち運ぶための長い名前のフォルダ" * 3, "二〇二六年の忘年会と新年会の両方で使うためのフォルダ" * 3]
    (drive / levels[0] / levels[1]).mkdir(parents=True, exist_ok=True)
    destination = "D:\\" + "\\".join(levels)
    title = "とても長い名前のセット" * 5
    source = linux / "Pictures" / "長い名前"
    source.mkdir(parents=True, exist_ok=True)
    names = [f"{n:02d}_" + "乾杯の瞬間をとらえた長い名前の写真です" * 4 + ".jpg" for n in (1, 2)]
    for n, name in zip((1, 2), names):
        Image.new("RGB", (320, 240), photo_colour(n)).save(source / name, quality=95)
    windows_source = f"{windows_user}\\Pictures\\長い名前\\"
    write_store_sets([store_entry(title, [windows_source + n for n in names])] + store_sets())
    written = drive / levels[0] / levels[1] / title
    longest = len(f"{destination}\\{title}\\{names[0]}")
    app, opened = started("long-path")
    try:
        if not opened:
            return check("a long path on another drive", False, "no window")
        image = open_first_set(app, "long-path")  # the set just put first
        if not check("書き出す takes a folder on drive D:",
                     choose_in_dialog(app, action_row_buttons(image, BLUE)[-1], destination), "no folder chooser"):
            return
        set_file = written / "セット.pikarimo.json"
        wait_for_set_file(set_file)
        plain_screen(app, "long-path-written")
        check(f"a set is written out through paths of {longest} characters, byte for byte",
              set_file.is_file() and all((written / n).read_bytes() == (source / n).read_bytes() for n in names),
              f"the folder holds {listing(written)}")
        image = close_message_and_go_back(app, "long-path")
        if not check("after the message the set list comes back", image is not None, "the set list did not come back"):
            return
        if not check("読み込む takes the set's folder on drive D:",
                     choose_in_dialog(app, action_row_buttons(image, GREY)[-1], f"{destination}\\{title}"),
                     "no folder chooser"):
            return
        wanted = [store_entry(title, [f"{destination}\\{title}\\{n}" for n in names])]
        entries = wait_for_store(lambda e: e[-1:] == wanted)
        plain_screen(app, "long-path-read-in")
        check("読み込む adds the set with its long paths on drive D:", entries[-1:] == wanted,
              f"the store's last set is {entries[-1:]}")
    finally:
        app.quit()


def sound_bursts(wav_path):
    """(start, end) in seconds of each sound in a recording: 5 ms windows louder than about -30 dBFS,
    with gaps under 100 ms bridged (the fastest ticks come 300 ms apart)."""
    with wave.open(str(wav_path)) as w:
        rate, channels = w.getframerate(), w.getnchannels()
        samples = array.array("h", w.readframes(w.getnframes()))
    step = rate // 200
    frame = step * channels
    loud = [max(map(abs, samples[i:i + frame]), default=0) > 1000 for i in range(0, len(samples), frame)]
    bursts = []
    for a, b in runs(loud, 1):
        if bursts and a * 0.005 - bursts[-1][1] < 0.1:
            bursts[-1] = (bursts[-1][0], b * 0.005)
        else:
            bursts.append((a * 0.005, b * 0.005))
    return bursts


def roulette_heard():
    """The sample roulette by Space, Space and ↑ (合格), heard through Wine's audio in a recording of
    the null sink it plays to: ticks about 300 ms apart, slower ticks after ストップ, the decision
    sound, then the judge sound."""
    recording = WORK / "roulette.wav"
    recorder = subprocess.Popen(["parecord", "--device=" + os.environ.get("PIKARIMO_SINK", "rec") + ".monitor",
                                 "--file-format=wav", str(recording)])
    start = time.monotonic()
    app, opened = started("roulette")
    try:
        if not opened:
            return check("the roulette runs", False, "no window")
        press(app, GREEN, "roulette-home")  # サンプルセット
        press(app, GREEN, "roulette-slide")  # ルーレット画面
        wait_until_painted(app, "roulette-before")
        app.key("space")  # スタート
        time.sleep(3.0)
        stopped = time.monotonic() - start
        app.key("space")  # ストップ
        # Settled once the photo has stood for longer than the slowest tick takes.
        deadline = time.monotonic() + 40
        previous, still_since = app.shot("roulette-settled"), time.monotonic()
        while time.monotonic() - still_since < 3.0 and time.monotonic() < deadline:
            time.sleep(0.3)
            current = app.shot("roulette-settled")
            if ImageChops.difference(previous, current).getbbox() is not None:
                previous, still_since = current, time.monotonic()
        log_step("roulette settled", start)
        judged = time.monotonic() - start
        app.key("Up")  # 合格
        time.sleep(3.0)
        lines = app.console_lines()
        audio_failed = [l for l in lines if l.startswith("audio:") or l.startswith("Sound failed")]
        check("the roulette's sound opens and plays", not audio_failed, f"audio trouble on the console: {audio_failed}")
    finally:
        app.quit()
        recorder.terminate()
        recorder.wait()
    # The recording starts when its client has connected, later than asked for; so the sounds are
    # told apart by their own order and lengths, not by when the keys went.
    bursts = sound_bursts(recording)
    long_sounds = [b for b in bursts if b[1] - b[0] >= 0.3]
    first_long = long_sounds[0][0] if long_sounds else float("inf")
    ticks = [a for a, b in bursts if b - a < 0.3 and a < first_long]
    gaps = [b - a for a, b in zip(ticks, ticks[1:])]
    median = sorted(gaps)[len(gaps) // 2] if gaps else 0
    # The roulette runs at one pace until ストップ, then each tick comes later than the last: the
    # slowing ticks are the run of long gaps at the end (one tick lost on a busy machine is not).
    slow_from = len(gaps)
    while slow_from > 0 and gaps[slow_from - 1] > 1.4 * median:
        slow_from -= 1
    running, slowing = gaps[:slow_from], gaps[slow_from:]
    median = sorted(running)[len(running) // 2] if running else 0
    heard = f"(heard: {[(round(a, 2), round(b, 2)) for a, b in bursts]})"
    check("the running roulette ticks about every 300 ms", len(running) >= 5 and 0.25 <= median <= 0.40,
          f"{len(running) + 1} ticks at one pace, {median * 1000:.0f} ms apart {heard}")
    check("after ストップ the ticks slow down", len(slowing) >= 2 and all(b > a for a, b in zip(slowing, slowing[1:])),
          f"the ticks after ストップ come {[round(g * 1000) for g in slowing]} ms apart {heard}")
    check("the decision sound follows the last tick, and ↑ (合格) plays its sound after it",
          len(long_sounds) == 2 and long_sounds[1][0] - long_sounds[0][1] > 1.0,
          f"long sounds at {long_sounds}, the second to come after ↑ pressed {judged - stopped:.1f} s after ストップ")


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
    for step in (home_screen, sample_slide_show, register_a_set, register_through_the_dialog, edit_a_set_of_twelve,
                 play_through_the_chooser, write_out_and_read_in, long_path_on_another_drive, roulette_heard, end_session_after_register,
                 second_launch_hands_over, home_screen_at_150_percent, photo_formats_through_the_dialog):
        start = time.monotonic()
        print(f"{step.__name__}:", flush=True)
        try:
            step()
        except Exception as e:  # a broken step is a failed check, and the others still run
            check(step.__name__, False, f"the step broke: {e!r}")
        print(f"  {step.__name__} took {time.monotonic() - start:.1f} s", flush=True)
    end_clipboard()
    failed = results.count(False)
    print(f"{len(results) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
