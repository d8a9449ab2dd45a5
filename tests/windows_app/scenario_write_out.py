"""書き出す and 読み込む: a set written out into a folder through the folder chooser and read back
in as a new set that plays, on the desktop and through long paths on a second drive."""

import json
import subprocess
import time

from PIL import Image

from host import (EDITED_ORDER, PHOTO_FOLDER_NAME, listing, photo_name, photo_paths, store_entry, store_sets,
                  user_folder, wait_for_store, write_store_sets)
from moves import close_message_and_go_back, open_first_set, open_set_chooser, started, wait_for_written
from screen import action_row_buttons, cards, colour_box, photo_colour, photo_shown
from theme import THEME
from wine_app import log_step
from win_dialogs import choose_in_dialog

SET_FILE = "セット.pikarimo.json"


def write_out_and_read_in(run):
    """書き出す a set into a folder on the desktop, then 読み込む it back as a new set that plays."""
    linux, windows_user = user_folder(run)
    destination = linux / "Desktop" / "持ち出し 用"
    destination.mkdir(parents=True, exist_ok=True)
    written = destination / PHOTO_FOLDER_NAME
    files, _ = photo_paths(run)
    names = [photo_name(n) for n in EDITED_ORDER]
    start = time.monotonic()
    app, opened = started(run, "write-out")
    try:
        if not opened:
            return run.check("書き出す", False, "no window")
        image = open_first_set(app, "write-out")  # the edited set
        chosen = choose_in_dialog(app, action_row_buttons(image, THEME.blue)[-1],
                                  windows_user + "\\Desktop\\持ち出し 用")
        if not run.check("書き出す opens the folder chooser and takes a Japanese path", chosen,
                         chosen.why("no folder chooser")):
            return
        set_file = written / SET_FILE
        wait_for_written(app, set_file, "write-out-done")
        expected_set = json.dumps({"title": PHOTO_FOLDER_NAME, "photoPathList": names}, ensure_ascii=False,
                                  separators=(",", ":"))
        same = all((written / photo_name(n)).is_file() and (written / photo_name(n)).read_bytes() ==
                   files[n - 1].read_bytes() for n in EDITED_ORDER)
        run.check("the set's folder holds each photo byte for byte and the set file",
                  same and set_file.is_file() and set_file.read_text(encoding="utf-8") == expected_set
                  and len(list(written.iterdir())) == len(names) + 1,
                  f"the folder holds {listing(written)}")
        log_step("written out", start)
        image = close_message_and_go_back(app, "read-in")
        if not run.check("the message closes and the back arrow leads to the set list", image is not None,
                         "the set list did not come back"):
            return
        chosen = choose_in_dialog(app, action_row_buttons(image, THEME.grey)[-1],
                                  f"{windows_user}\\Desktop\\持ち出し 用\\{PHOTO_FOLDER_NAME}")
        if not run.check("読み込む opens the folder chooser and takes the set's folder", chosen,
                         chosen.why("no folder chooser")):
            return
        folder = f"{windows_user}\\Desktop\\持ち出し 用\\{PHOTO_FOLDER_NAME}\\"
        wanted = [store_entry(PHOTO_FOLDER_NAME, [folder + n for n in names])]
        entries = wait_for_store(run, lambda e: e[-1:] == wanted)
        app.plain_screen("read-in-done")
        run.check("読み込む adds the set at the end, its photos in the set's folder", entries[-1:] == wanted,
                  f"the store's last set is {entries[-1:]}")
        log_step("read in", start)
    finally:
        app.quit()
    app, opened = started(run, "read-in-plays")
    try:
        if not opened:
            return run.check("the set read in plays", False, "no window")
        open_set_chooser(app, "read-in", "read-in-chooser")
        _, _, w, h = app.geometry()
        subprocess.run(["xdotool", "mousemove", "--window", app.window, str(w // 2), str(h // 2)], check=True)
        for _ in range(15):  # down to the end of the list
            subprocess.run(["xdotool", "click", "5"], check=True)
        image = app.plain_screen("read-in-chooser-end")
        app.click(*cards(image)[-1])
        app.screen_until("read-in-slide-stopped", lambda i: colour_box(i, THEME.green) is not None,
                         what="the slide show's ルーレット画面")
        app.key("Return")  # スライドスタート
        image = app.screen_until("read-in-slide", lambda i: photo_shown(i, 1))
        run.check("the set read in plays from its own folder", photo_shown(image, 1),
                  "its slide show does not show photo 1")
    finally:
        app.quit()


def long_path_on_another_drive(run):
    """書き出す and 読み込む through paths of over 260 characters on a second drive (D:), as a
    removable disk or another partition is: the set's title, its photos' names and the folders
    on the way are long Japanese names."""
    linux, windows_user = user_folder(run)
    drive = run.prefix.parent / "drive-d"
    drive.mkdir(exist_ok=True)
    link = run.prefix / "dosdevices" / "d:"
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
    write_store_sets(run, [store_entry(title, [windows_source + n for n in names])] + store_sets(run))
    written = drive / levels[0] / levels[1] / title
    longest = len(f"{destination}\\{title}\\{names[0]}")
    app, opened = started(run, "long-path")
    try:
        if not opened:
            return run.check("a long path on another drive", False, "no window")
        image = open_first_set(app, "long-path")  # the set just put first
        chosen = choose_in_dialog(app, action_row_buttons(image, THEME.blue)[-1], destination)
        if not run.check("書き出す takes a folder on drive D:", chosen, chosen.why("no folder chooser")):
            return
        set_file = written / SET_FILE
        wait_for_written(app, set_file, "long-path-written")
        run.check(f"a set is written out through paths of {longest} characters, byte for byte",
                  set_file.is_file() and all((written / n).read_bytes() == (source / n).read_bytes() for n in names),
                  f"the folder holds {listing(written)}")
        image = close_message_and_go_back(app, "long-path")
        if not run.check("after the message the set list comes back", image is not None,
                         "the set list did not come back"):
            return
        chosen = choose_in_dialog(app, action_row_buttons(image, THEME.grey)[-1], f"{destination}\\{title}")
        if not run.check("読み込む takes the set's folder on drive D:", chosen, chosen.why("no folder chooser")):
            return
        wanted = [store_entry(title, [f"{destination}\\{title}\\{n}" for n in names])]
        entries = wait_for_store(run, lambda e: e[-1:] == wanted)
        app.plain_screen("long-path-read-in")
        run.check("読み込む adds the set with its long paths on drive D:", entries[-1:] == wanted,
                  f"the store's last set is {entries[-1:]}")
    finally:
        app.quit()
