"""The native Windows dialogs the app opens (Wine's open-file and folder dialogs), and the X
clipboard that a path is pasted into them from."""

import os
import re
import subprocess
import tempfile
import time
from pathlib import Path

from wine_app import alike, grab, poll, visible_windows, window_geometry, xdotool


class Clipboard:
    """The X clipboard, which Wine hands to Windows programs. xclip serves it for as long as it
    runs; it keeps to the foreground, so it is ended here and never outlives the driver (nor holds
    its output open). Its running commentary tells each time a program took the text."""

    def __init__(self):
        self.owner = None
        self.commentary = None

    def hold(self, text, timeout=5):
        """Puts text on the clipboard; False when it is not served within the time."""
        self.end()
        handle, name = tempfile.mkstemp(prefix="clipboard-", suffix=".log")
        os.close(handle)
        self.commentary = Path(name)
        with self.commentary.open("ab") as commentary:
            self.owner = subprocess.Popen(["xclip", "-verbose", "-selection", "clipboard"], stdin=subprocess.PIPE,
                                          stdout=subprocess.DEVNULL, stderr=commentary)
        self.owner.stdin.write(text.encode("utf-8"))
        self.owner.stdin.close()
        _, ok = poll(self.served, timeout=timeout, interval=0.05)
        return ok

    @staticmethod
    def served():
        """Whether a program offers text on the clipboard (asking for its formats takes nothing)."""
        out = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"],
                             capture_output=True, text=True, timeout=10).stdout
        return "UTF8_STRING" in out.split()

    def taken(self):
        """How many times a program has taken the text held."""
        if self.commentary is None:
            return 0
        text = self.commentary.read_text(errors="replace")
        return max(0, text.count("Waiting for selection request number") - 1)

    def end(self):
        if self.owner is not None:
            self.owner.terminate()
            self.owner.wait()
            self.owner = None
        if self.commentary is not None:
            self.commentary.unlink(missing_ok=True)
            self.commentary = None


class Chosen:
    """How a choice in a native dialog went: true when the dialog took the path and closed, else
    with what was waited for in vain."""

    def __init__(self, waited_for=None):
        self.waited_for = waited_for

    def __bool__(self):
        return self.waited_for is None

    def why(self, host_sees):
        """What a host sees, for a check's FAIL line, with what was waited for in vain."""
        return host_sees if self else f"{host_sees} (waited {self.waited_for})"


def new_dialog(before):
    """A window that was not there `before` and is the size of a file dialog, or None."""
    for w in visible_windows() - before:
        size = re.search(r"Geometry: (\d+)x(\d+)", xdotool("getwindowgeometry", w))
        if size and int(size.group(1)) > 300 and int(size.group(2)) > 200:
            return w
    return None


def window_shot(window):
    try:
        return grab(*window_geometry(window))
    except (subprocess.CalledProcessError, KeyError, ValueError):
        return None  # the window went meanwhile


def after_enter(dialog, before):
    """"closed" once the dialog has gone, the window of its own message over it, or None."""
    now = visible_windows()
    if dialog not in now:
        return "closed"
    return next(iter(now - before - {dialog}), None)


def under_pointer(window):
    """Whether the pointer is over `window`: with no window manager on the display the keyboard
    goes to the window under the pointer."""
    values = dict(line.split("=", 1) for line in xdotool("getmouselocation", "--shell").split())
    return values.get("WINDOW") == window


def painted(window, timeout):
    """Whether a window's look settles (two looks in a row agree) within the time."""
    shots = [None]

    def still(image):
        agree = alike(image, shots[-1])
        shots[-1] = image
        return agree
    return poll(lambda: window_shot(window), still, timeout=timeout, interval=0.3)[1]


def choose_in_dialog(app, button, windows_path, timeout=20):
    """Presses the button at `button`, which opens a native file or folder dialog, pastes a path into
    it as a host may and takes it with Enter. A press that only brings the window back to the
    front after an earlier dialog opens nothing: the button is pressed again until a dialog shows."""
    clipboard = app.run.clipboard
    before = visible_windows()
    dialog = None
    deadline = time.monotonic() + timeout
    while dialog is None and time.monotonic() < deadline:
        app.click(*button)
        dialog, _ = poll(lambda: new_dialog(before), lambda w: w is not None, timeout=4)
    if dialog is None:
        app.run.root_shot("dialog-not-shown")
        return Chosen(f"{timeout} s for a dialog")
    # The dialog lists its folder first: it is used once two looks at it in a row agree.
    if not painted(dialog, timeout=15):
        app.run.root_shot("dialog-not-closed")
        return Chosen("15 s for the dialog to list its folder")
    waited_for = "10 s for the dialog to close after Enter"
    for _ in range(3):
        # Into Wine's file name field, above the dialog's 開く and キャンセル at its foot; the
        # keys go where the pointer is.
        subprocess.run(["xdotool", "mousemove", "--window", dialog, "430", "587", "click", "1"], check=True)
        if not poll(lambda: under_pointer(dialog), timeout=5, interval=0.05)[1]:
            waited_for = "5 s for the pointer over the dialog"
            continue
        app.key("End", "shift+Home", "BackSpace")  # the dialog offers the last name chosen
        # Pasted, as a host may paste a path: xdotool types other than Latin letters by remapping
        # a key for each, and on a busy machine letters go missing. Should the dialog still say it
        # cannot find the path, the path is given again.
        if not clipboard.hold(windows_path):
            waited_for = "5 s for the path on the clipboard"
            continue
        app.key("ctrl+v")
        # Enter once the path has gone from the clipboard into the dialog.
        if not poll(lambda: clipboard.taken() > 0, timeout=10, interval=0.05)[1]:
            waited_for = "10 s for the dialog to take the path from the clipboard"
            continue
        app.key("Return")
        outcome, _ = poll(lambda: after_enter(dialog, before), timeout=10)
        if outcome == "closed":
            return Chosen()
        if outcome:  # the dialog's own message over it
            message = outcome
            waited_for = "for the dialog to find the path; it said it could not"
            if painted(message, timeout=5):
                app.key("Return")
                poll(lambda: message not in visible_windows(), timeout=5)
    app.run.root_shot("dialog-not-closed")
    return Chosen(waited_for)
