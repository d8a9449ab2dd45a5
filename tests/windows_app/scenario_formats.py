"""Photos in the formats a host has beside the JPEGs: a phone's HEIC, and an AVIF and a WebP saved
from the web, chosen in the open-file dialog and played in the slide show."""

import subprocess

from PIL import Image

from host import PHOTO_FOLDER_NAME, store_entry, user_folder, wait_for_store, write_store_sets
from moves import add_photos_in_dialog, name_and_register, open_new_set, open_set_chooser, started
from screen import colour_box, photo_colour, photo_shown, tiles_in_order
from theme import THEME

# In photo 4's, 5's and 6's colours.
FORMAT_PHOTOS = {4: "IMG_0042.HEIC", 5: "ウェブの 画像.avif", 6: "保存した 画像.webp"}


def make_format_photos(run):
    linux, windows = user_folder(run)
    folder = linux / "Pictures" / PHOTO_FOLDER_NAME
    folder.mkdir(parents=True, exist_ok=True)
    for n, name in FORMAT_PHOTOS.items():
        picture = Image.new("RGB", (640, 480), photo_colour(n))
        if name.lower().endswith(".webp"):
            picture.save(folder / name, "WEBP", quality=95)
            continue
        png = run.work / f"format-{n}.png"
        picture.save(png)
        avif = ["-A"] if name.lower().endswith(".avif") else []
        subprocess.run(["heif-enc", *avif, "-q", "95", "-o", str(folder / name), str(png)], check=True,
                       stdout=subprocess.DEVNULL)
    return [f"{windows}\\Pictures\\{PHOTO_FOLDER_NAME}\\{name}" for name in FORMAT_PHOTOS.values()]


def photo_formats_through_the_dialog(run):
    """A HEIC, an AVIF and a WebP chosen in the native open-file dialog show as tiles, and the set
    plays them in its slide show: the photos, not the grey placeholder."""
    windows = make_format_photos(run)
    wanted = list(FORMAT_PHOTOS)
    app, opened = started(run, "formats")
    try:
        if not opened:
            return run.check("the photo formats", False, "no window")
        open_new_set(app, "formats")
        if not add_photos_in_dialog(app, [(f"formats-register-{k}", f"the open-file dialog takes {FORMAT_PHOTOS[n]}",
                                           path) for k, (n, path) in enumerate(zip(wanted, windows))], wanted):
            return
        image = app.screen_until("formats-chosen", lambda i: tiles_in_order(i) == wanted)
        run.check("a HEIC, an AVIF and a WebP show as photo tiles", tiles_in_order(image) == wanted,
                  f"the tiles show photos {tiles_in_order(image)}, not {wanted}")
        if not name_and_register(app, image, "formats 2026", "the register screen shows 登録 after the dialog"):
            return
        entry = store_entry("formats 2026", windows)
        entries = wait_for_store(run, lambda e: e[-1:] == [entry])
        if not run.check("登録 keeps the HEIC, AVIF and WebP paths", entries[-1:] == [entry],
                         f"the store's last set is {entries[-1:]}"):
            return
    finally:
        app.quit()
    # The set first on the list, twice (the chooser is looked for by two cards), and played.
    write_store_sets(run, [entry, entry])
    app, opened = started(run, "formats-play")
    try:
        if not opened:
            return run.check("the photo formats' slide show", False, "no window")
        open_set_chooser(app, "formats-play")
        app.key("Return")
        app.screen_until("formats-slide-stopped", lambda i: colour_box(i, THEME.green) is not None,
                         what="the slide show's ルーレット画面")
        app.key("Return")  # スライドスタート
        for k, n in enumerate(wanted):
            if k:
                app.key("Right")
            image = app.screen_until(f"formats-slide-{n}", lambda i: photo_shown(i, n))
            run.check(f"the slide show shows {FORMAT_PHOTOS[n]}", photo_shown(image, n),
                      f"the photo area does not show photo {n}")
    finally:
        app.quit()
