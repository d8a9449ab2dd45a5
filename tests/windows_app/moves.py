"""The moves a host makes through the app's screens, shared by the scenarios: starting it, naming
and registering a set, opening the set list, the editor and the chooser, choosing photos in the
open-file dialog, and leaving a write-out's message."""

from screen import action_row_buttons, cards, centre, colour_box, dimmed, message_card, tiles_in_order
from theme import THEME
from wine_app import App, poll
from win_dialogs import choose_in_dialog


def started(run, name):
    """The app started afresh, on its home screen without the start-up focus look (the first
    pointer press takes it away), or False beside it when no window came."""
    app = App(run, name)
    try:
        if not app.find_window():
            return app, False
        app.wait_for_line(r"height[0-9.]+", what="the console's height line")
        _, _, w, h = app.geometry()
        app.click(4, h - 4)
    except BaseException:
        app.quit()
        raise
    return app, True


def name_and_register(app, image, title, check_name):
    """Types the set's name into the register screen shown in `image` and presses 登録; False when
    the screen shows no 登録."""
    name_box = colour_box(image, THEME.paleYellow, tolerance=2)
    if name_box:
        app.click(*centre(name_box))
        app.type(title)
    green = colour_box(image, THEME.green)
    if not app.run.check(check_name, green is not None, "no 登録 button"):
        return False
    app.click(*centre(green))
    return True


def register_screen(app, name):
    """The register screen once it shows 登録 (or as it stands when the time is up, for the check
    of 登録 that follows)."""
    return app.screen_until(name, lambda i: colour_box(i, THEME.green) is not None, pointer_off=False)


def open_first_set(app, name):
    """From the home screen into the editor of the first set on the list (Enter on the card that
    has the focus); the editor's image once its action row shows 写真を追加 and 書き出す."""
    app.press(THEME.grey, name + "-home")  # セットを作成・編集
    app.screen_until(name + "-list", lambda i: len(cards(i)) >= 2)
    app.key("Return")
    return app.screen_until(name + "-editor", lambda i: len(action_row_buttons(i, THEME.blue)) == 2)


def open_set_chooser(app, name, list_shot=None):
    """From the home screen into the set list for playing (セット一覧へ); its image once it shows
    at least two sets."""
    app.press(THEME.blue, name + "-home")  # セット一覧へ
    return app.screen_until(list_shot or name + "-list", lambda i: len(cards(i)) >= 2)


def open_new_set(app, name):
    """From the home screen into the register screen of a new set (新規作成 on the set list)."""
    app.press(THEME.grey, name + "-home")  # セットを作成・編集
    image = app.screen_until(name + "-list", lambda i: len(action_row_buttons(i, THEME.grey)) == 2,
                             what="the set list's 新規作成 and 読み込む")
    app.click(*action_row_buttons(image, THEME.grey)[0])  # 新規作成


def add_photos_in_dialog(app, steps, photos):
    """For each (shot name, check name, Windows path) in `steps`: once the tiles show the photos
    chosen so far and the screen shows 登録, presses 写真を追加 and takes the path in the native
    open-file dialog. `photos` are the photos' numbers, in the steps' order; False when one is
    not taken."""
    for k, (shot, check_name, path) in enumerate(steps):
        image = app.screen_until(shot, lambda i: tiles_in_order(i) == photos[:k]
                                 and action_row_buttons(i, THEME.green))
        chosen = choose_in_dialog(app, action_row_buttons(image, THEME.blue)[0], path)
        if not app.run.check(check_name, chosen, chosen.why("no dialog came, or it did not take the path")):
            return False
    return True


def wait_for_written(app, set_file, name):
    """Until the write-out's set file, written last, is there and the message that ends the
    write-out is up; the screen then (the checks that follow judge both)."""
    poll(set_file.exists, timeout=30)
    return app.screen_until(name, dimmed)


def close_message_and_go_back(app, name):
    """Closes the message that ended a 書き出す by its 戻る, then leaves the editor by its back
    arrow; the set list's image, or None when it did not come."""
    image = app.screen_until(name + "-message", dimmed)
    card = message_card(image)
    if not dimmed(image) or card is None:
        return None
    # Its one button, 戻る, lies along the card's foot. (The keyboard is not the app's again after
    # the native dialog until the window is clicked.)
    app.click((card[0] + card[2]) // 2, card[3] - 25)
    app.screen_until(name + "-closed", lambda i: not dimmed(i))
    _, _, w, h = app.geometry()

    def listed(i):
        return len(action_row_buttons(i, THEME.grey)) == 2 and len(cards(i)) >= 2
    for _ in range(4):
        # A click that only brings the window back to the front after a native dialog, or that
        # comes while the message is still fading out, goes nowhere: the arrow is pressed again,
        # unless the list came meanwhile.
        image = app.plain_screen(name + "-list")
        if listed(image):
            return image
        app.click(int(w * 0.026), int(h * 0.06))  # the back arrow
        image = app.screen_until(name + "-list", listed, timeout=4)
        if listed(image):
            return image
    return None
