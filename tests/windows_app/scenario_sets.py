"""Making, editing and playing sets: registering one and reading it back after a restart, choosing
photos in the open-file dialog, editing a set of twelve, playing it through the chooser, the
chooser's refusal of a set with a missing photo, and a 登録 just before the session ends."""

import json
import subprocess
import time

from host import (EDITED_ORDER, MISSING_PHOTO, PHOTO_FOLDER_NAME, make_photos, photo_paths, store_entry,
                  store_file, store_sets, wait_for_store, write_store_sets)
from moves import (add_photos_in_dialog, name_and_register, open_first_set, open_new_set, open_set_chooser,
                   register_screen, started)
from screen import action_row_buttons, cards, colour_box, message_in_the_middle, photo_shown, tiles_in_order
from theme import THEME
from wine_app import App, log_step, poll


def register_a_set(run):
    start = time.monotonic()
    app = App(run, "register")
    try:
        if not app.find_window():
            return run.check("a set is registered", False, "no window")
        app.press(THEME.grey, "register-home")  # セットを作成・編集
        app.press(THEME.grey, "register-edit-list")  # 新規作成
        image = register_screen(app, "register-screen")
        log_step("register screen painted", start)
        if not name_and_register(app, image, "wine", "the register screen shows 登録"):
            return
        expected = '{"pkrmapp.photoListKey":["{\\"title\\":\\"wine\\",\\"photoPathList\\":[]}"]}'

        def stored():
            store = store_file(run)
            return store, store.read_bytes().decode("utf-8", "replace") if store else None
        (store, actual), _ = poll(stored, lambda s: s[1] == expected, timeout=10, interval=0.2)
        log_step("store written", start)
        run.check("登録 writes the set to the store under the roaming application-data folder",
                  actual == expected,
                  f"after 登録 the store holds {actual!r} (at {store}), not {expected!r}")
        app.settled("register-after")
    finally:
        app.quit()
    # A fresh start reads the set back.
    app = App(run, "reread")
    try:
        if app.find_window():
            app.press(THEME.grey, "reread-home")
            image = app.screen_until("reread-edit-list", lambda i: colour_box(i, THEME.paleYellow, tolerance=2),
                                     pointer_off=False)
            card = colour_box(image, THEME.paleYellow, tolerance=2)
            run.check("after a restart the set list shows the registered set", card is not None,
                      "the set list is empty after a restart")
    finally:
        app.quit()


def register_through_the_dialog(run):
    """A new set of two photos, each chosen in the native open-file dialog by its Japanese path."""
    make_photos(run)
    _, windows = photo_paths(run)
    start = time.monotonic()
    app, opened = started(run, "dialog")
    try:
        if not opened:
            return run.check("the open-file dialog", False, "no window")
        open_new_set(app, "dialog")
        if not add_photos_in_dialog(app, [(f"dialog-register-{n}",
                                           f"写真を追加 opens the open-file dialog and takes photo {n} by its path",
                                           windows[n - 1]) for n in (1, 2)], [1, 2]):
            return
        log_step("two photos chosen in the dialog", start)
        image = app.screen_until("dialog-chosen", lambda i: tiles_in_order(i) == [1, 2])
        run.check("the chosen photos show as tiles", tiles_in_order(image) == [1, 2],
                  f"the tiles show photos {tiles_in_order(image)}, not [1, 2]")
        # A Latin title: xdotool's typing of other characters into Qt under Wine is unreliable.
        if not name_and_register(app, image, "kanpai 2026", "the register screen shows 登録 after the dialog"):
            return
        wanted = [store_entry("kanpai 2026", windows[:2])]
        entries = wait_for_store(run, lambda e: e[-1:] == wanted)
        run.check("登録 keeps the Japanese paths the dialog gave, byte for byte", entries[-1:] == wanted,
                  f"the store's last set is {entries[-1:]}")
    finally:
        app.quit()


def edit_a_set_of_twelve(run):
    """A set of 12: a photo removed and another moved by keys, the tiles checked, 登録 saved."""
    _, windows = photo_paths(run)
    missing = windows[0].rsplit("\\", 1)[0] + "\\" + MISSING_PHOTO
    write_store_sets(run, [store_entry(PHOTO_FOLDER_NAME, windows), store_entry("消えた写真", [windows[0], missing])]
                     + store_sets(run))
    start = time.monotonic()
    app, opened = started(run, "edit")
    try:
        if not opened:
            return run.check("a set of 12 is edited", False, "no window")
        open_first_set(app, "edit")
        image = app.screen_until("edit-before", lambda i: tiles_in_order(i) == list(range(1, 11)))
        run.check("the editor shows the set's photos in order", tiles_in_order(image) == list(range(1, 11)),
                  f"the tiles show {tiles_in_order(image)}")
        app.key("Tab", "Tab", "Tab")  # from the name field to the third tile
        app.key("Delete")  # photo 3 goes; the focus moves on to photo 4
        app.screen_until("edit-removed", lambda i: tiles_in_order(i)[:3] == [1, 2, 4])
        app.key("ctrl+Right")  # photo 4 moves after photo 5
        expected = EDITED_ORDER[:10]
        image = app.screen_until("edit-after", lambda i: tiles_in_order(i) == expected)
        run.check("after a remove and a move every tile shows its own photo", tiles_in_order(image) == expected,
                  f"the tiles show {tiles_in_order(image)}, not {expected}")
        app.click(*action_row_buttons(image, THEME.green)[0])  # 登録
        wanted = [store_entry(PHOTO_FOLDER_NAME, [windows[n - 1] for n in EDITED_ORDER])]
        entries = wait_for_store(run, lambda e: e[:1] == wanted)
        run.check("登録 saves the edited set in its new order", entries[:1] == wanted,
                  f"the store's first set is {entries[:1]}")
        log_step("edited and saved", start)
    finally:
        app.quit()


def play_through_the_chooser(run):
    """The chooser plays the edited set, and refuses the set with a missing photo with its dialog."""
    _, windows = photo_paths(run)
    app, opened = started(run, "chooser")
    try:
        if not opened:
            return run.check("the chooser", False, "no window")
        open_set_chooser(app, "chooser")
        app.key("Return")  # the first card: the edited set
        app.screen_until("chooser-slide-stopped", lambda i: colour_box(i, THEME.green) is not None,
                         what="the slide show's ルーレット画面")
        app.key("Return")  # スライドスタート, which has the focus
        image = app.screen_until("chooser-slide", lambda i: photo_shown(i, 1))
        run.check("the chooser opens the set's slide show on its first photo", photo_shown(image, 1),
                  "the slide show does not show photo 1")
    finally:
        app.quit()
    app, opened = started(run, "missing")
    try:
        if not opened:
            return run.check("the missing-photo dialog", False, "no window")
        open_set_chooser(app, "missing")
        app.key("Tab", "Return")  # the second card: the set with a missing photo
        image = app.screen_until("missing-dialog", message_in_the_middle)
        run.check("a missing photo is refused with its dialog over the dimmed chooser", message_in_the_middle(image),
                  "no dialog in the middle of a dimmed screen")
        lines = app.console_lines()
        gone = windows[0].rsplit("\\", 1)[0] + "\\" + MISSING_PHOTO
        run.check("the console names the missing photo and the one that is there",
                  gone + "が存在しません" in lines and windows[0] + "は存在します" in lines,
                  f"the console says {lines[-3:]}")
        app.key("Return")  # 戻る
        image = app.screen_until("missing-closed", lambda i: len(cards(i)) >= 2)
        run.check("戻る closes the dialog on the chooser", len(cards(image)) >= 2,
                  f"{len(cards(image))} cards show after 戻る")
    finally:
        app.quit()


def end_session_after_register(run):
    """登録 pressed over a large store, and the Windows session ends at once: the set is saved."""
    store = store_file(run)
    if store is None:
        return run.check("a store to save over", False, "no store file after the earlier steps")
    # 800 sets of 50 photos: the save is still running when the session's end arrives.
    sets = [json.dumps({"title": f"セット {i}", "photoPathList": [
        f"C:\\写真\\忘年会 ２０２６\\{i:04d}_{k:02d} 乾杯の写真.jpg" for k in range(50)]},
        ensure_ascii=False, separators=(",", ":")) for i in range(800)]
    write_store_sets(run, sets)
    start = time.monotonic()
    app = App(run, "session-end")
    try:
        if not app.find_window():
            return run.check("登録 then the session's end", False, "no window")
        app.press(THEME.grey, "session-end-home")  # セットを作成・編集
        app.press(THEME.grey, "session-end-list")  # 新規作成, once the 800 sets are read
        image = register_screen(app, "session-end-register")
        if not name_and_register(app, image, "session", "the register screen shows 登録 over the large store"):
            return
        subprocess.run(["wine", "wineboot", "--end-session"], capture_output=True, timeout=60)
        log_step("the session's end asked for", start)
        try:
            app.proc.wait(30)
        except subprocess.TimeoutExpired:
            pass
        run.check("ending the session lets the app go", app.proc.poll() is not None,
                  "the app is still running 30 s after the session's end")
        titles = [json.loads(t)["title"] for t in json.loads(store.read_text(encoding="utf-8"))["pkrmapp.photoListKey"]]
        run.check("the set registered just before the session's end is in the store",
                  len(titles) == 801 and titles[-1] == "session",
                  f"the store holds {len(titles)} sets, the last titled {titles[-1] if titles else None!r}")
        log_step("store read back", start)
    finally:
        app.quit()
