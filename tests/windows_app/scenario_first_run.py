"""The app as a host first meets it: the window and its home screen, at 100 % and at 150 %
scaling, the sample set's slide show, and a second start while it runs."""

import subprocess
import time

from PIL import Image, ImageChops

from screen import colour_box, heading_ink, photo_area_ink
from theme import THEME
from wine_app import App, app_windows, log_step


def home_screen(run):
    start = time.monotonic()
    app = App(run, "home")
    try:
        window = app.find_window()
        log_step("window mapped", start)
        if not run.check("the window opens", window is not None,
                         "double-clicking pikarimo_roulette.exe shows no window"):
            return
        width_line = app.wait_for_line(r"width[0-9.]+")
        height_line = app.wait_for_line(r"height[0-9.]+")
        log_step("first build's console lines", start)
        _, _, w, h = app.geometry()
        run.check("the console gets the window's width and height",
                  width_line == f"width{w}.0" and height_line == f"height{h}.0",
                  f"a debugger shows {width_line!r} and {height_line!r} for a {w}x{h} window")
        # The first screen shows its keyboard focus until the pointer is used; a click on the empty
        # background takes that look away, so that every button shows its plain fill.
        app.click(4, h - 4)
        image = app.settled("home")
        log_step("home screen painted", start)
        boxes = {c.name: colour_box(image, c) for c in (THEME.blue, THEME.grey, THEME.green)}
        run.check("the home screen shows its three buttons", all(boxes.values()),
                  f"the home screen lacks buttons: found {boxes}")
        if all(boxes.values()):
            # Each button is W/2 wide and W/10 high (its shadow and rounded corners aside).
            sizes = {n: (b[2] - b[0], b[3] - b[1]) for n, b in boxes.items()}
            ok = all(abs(bw - w / 2) <= 4 and abs(bh - w / 10) <= 4 for bw, bh in sizes.values())
            run.check("the buttons follow the window's width", ok,
                      f"buttons of {sizes} in a {w}x{h} window, not {w / 2:.0f}x{w / 10:.0f}")
            # The heading is dark text above the buttons, centred.
            heading = heading_ink(image, min(b[1] for b in boxes.values()))
            run.check("the heading is painted above the buttons", heading is not None
                      and abs((heading[0] + heading[2]) / 2 - w / 2) <= w / 50,
                      f"no centred heading above the buttons (ink at {heading})")
    finally:
        app.quit()


def sample_slide_show(run):
    start = time.monotonic()
    app = App(run, "sample")
    try:
        if not app.find_window():
            return run.check("the sample slide show opens", False, "no window")
        app.press(THEME.green, "sample-home")  # サンプルセット
        app.press(THEME.blue, "sample-slide-show-stopped")  # スライドスタート
        # The photo is drawn whole and centred in the photo area. Compare what is shown there with
        # the first photo scaled to the same box.
        image = app.screen_until("sample-slide-show", lambda i: photo_area_ink(i)[1] is not None,
                                 pointer_off=False)
        log_step("sample slide show started", start)
        photo = Image.open(run.app_folder / "assets" / "images" / "0.jpg").convert("RGB")
        area, box = photo_area_ink(image)
        detail = "the photo area is empty"
        similar = False
        if box:
            shown = area.crop(box)
            expected = photo.resize(shown.size)
            diff = ImageChops.difference(shown, expected).convert("L")
            mean = sum(i * n for i, n in enumerate(diff.histogram())) / (diff.width * diff.height)
            detail = f"the shown picture ({shown.width}x{shown.height}) differs from photo 0 by {mean:.1f} on average"
            similar = mean < 20
        run.check("スライドスタート shows photo 0 of the sample set", similar, detail)
    finally:
        app.quit()


def second_launch_hands_over(run):
    """A second start while the app runs opens no second copy: it ends, and the first stays."""
    first = App(run, "first-copy")
    try:
        if not first.find_window():
            return run.check("the first copy opens", False, "no window")
        first.wait_for_line(r"width[0-9.]+", what="the first copy's width line")
        second = subprocess.run(["wine", str(run.exe)], cwd=str(run.work), capture_output=True, timeout=60)
        windows = app_windows()
        run.check("a second start hands over to the running copy and ends",
                  second.returncode == 0 and first.proc.poll() is None and len(windows) == 1,
                  f"the second start ended with {second.returncode}, the first is "
                  f"{'running' if first.proc.poll() is None else 'gone'}, {len(windows)} windows show")
    finally:
        first.quit()


def home_screen_at_150_percent(run):
    """At 150 % scaling (LogPixels 144) the home screen keeps its proportions to the window."""
    key = r"HKCU\Control Panel\Desktop"
    subprocess.run(["wine", "reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", "144", "/f"],
                   capture_output=True)
    app = App(run, "home-150")
    try:
        if not app.find_window():
            return run.check("the window opens at 150 %", False, "no window")
        width_line = app.wait_for_line(r"width[0-9.]+")
        _, _, w, h = app.geometry()
        app.click(4, h - 4)  # the start-up focus look off, as in home_screen
        image = app.settled("home-150")
        logical = float(width_line[len("width"):]) if width_line else 0.0
        run.check("at 150 % the app lays out in logical units", abs(logical * 1.5 - w) <= 2,
                  f"a {w} pixel wide window reports width {logical}, not {w / 1.5:.1f}")
        box = colour_box(image, THEME.blue)
        ok = box is not None and abs((box[2] - box[0]) - w / 2) <= 6 and abs((box[3] - box[1]) - w / 10) <= 6
        run.check("at 150 % the buttons are W/2 by W/10 of the window", ok,
                  f"the blue button is {box} in a {w}x{h} window")
    finally:
        app.quit()
        subprocess.run(["wine", "reg", "delete", key, "/v", "LogPixels", "/f"], capture_output=True)
