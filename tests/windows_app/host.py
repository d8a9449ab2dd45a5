"""The host's side of the machine: the Japanese-named user's folders, the photos they choose, and
the store the app keeps its sets in, as Linux sees them in the Wine prefix."""

import json
import os

from PIL import Image

from screen import PHOTO_COUNT, photo_colour
from wine_app import poll

# The host's own photos: twelve JPEGs of distinct colours in a folder with a Japanese name and a
# space, named in Japanese with spaces, in the Japanese-named user's Pictures folder.
PHOTO_FOLDER_NAME = "忘年会 2026"
MISSING_PHOTO = "99_どこにもない.jpg"
# The set of twelve after the editor has removed photo 3 and moved photo 4 after photo 5.
EDITED_ORDER = [1, 2, 5, 4] + list(range(6, PHOTO_COUNT + 1))


def photo_name(n):
    return f"{n:02d}_乾杯 写真.jpg"


def user_folder(run):
    """The Japanese-named user's profile folder, as Linux sees it and as the app sees it."""
    name = os.environ["USER"]
    return run.prefix / "drive_c" / "users" / name, "C:\\users\\" + name


def photo_paths(run):
    linux, windows = user_folder(run)
    folder = linux / "Pictures" / PHOTO_FOLDER_NAME
    return ([folder / photo_name(n) for n in range(1, PHOTO_COUNT + 1)],
            [f"{windows}\\Pictures\\{PHOTO_FOLDER_NAME}\\{photo_name(n)}" for n in range(1, PHOTO_COUNT + 1)])


def make_photos(run):
    files, _ = photo_paths(run)
    files[0].parent.mkdir(parents=True, exist_ok=True)
    for n, f in enumerate(files, start=1):
        Image.new("RGB", (640, 480), photo_colour(n)).save(f, quality=95)


def store_file(run):
    users = run.prefix / "drive_c" / "users"
    found = list(users.glob("*/AppData/Roaming/Pikarimo/PikarimoRoulette/pikarimo_preferences.json"))
    return found[0] if found else None


def store_entry(title, paths):
    """One set as the store keeps it: a JSON text inside the store's list."""
    return json.dumps({"title": title, "photoPathList": paths}, ensure_ascii=False, separators=(",", ":"))


def store_sets(run):
    store = store_file(run)
    return json.loads(store.read_text(encoding="utf-8"))["pkrmapp.photoListKey"] if store else []


def write_store_sets(run, entries):
    store = store_file(run)
    store.write_text(json.dumps({"pkrmapp.photoListKey": entries}, ensure_ascii=False, separators=(",", ":")),
                     encoding="utf-8")


def wait_for_store(run, ready, timeout=15):
    """The store's sets once `ready(sets)` holds, or as they stand when the time is up (for the
    check that follows)."""
    entries, _ = poll(lambda: store_sets(run), ready, timeout)
    return entries


def listing(folder):
    return sorted(p.name for p in folder.glob("*")) if folder.exists() else "nothing"
