"""What a screenshot of the app shows: buttons by their fill colour, the set cards, the photo tiles
and the photo shown, the heading's ink, a message over the dimmed screen."""

import colorsys

from PIL import Image, ImageChops

from theme import THEME

# The host's own photos are one colour each, twelve of them (see host.py).
PHOTO_COUNT = 12


def photo_colour(n):
    """Photo n's one colour (1-based): hues 30 degrees apart, none near a button's fill."""
    r, g, b = colorsys.hls_to_rgb(((n * 30 + 15) % 360) / 360, 0.5, 0.7)
    return round(r * 255), round(g * 255), round(b * 255)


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
            runs((near(image.getpixel((x, y)), THEME.paleYellow, 3) for y in range(h)), h // 20)]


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


def photo_shown(image, n):
    """Whether the slide show's photo area shows photo n (its colour fills the middle of the area)."""
    w, h = image.size
    return near(image.getpixel((int(w * 0.36), int(h * 0.55))), photo_colour(n), 12)


def photo_area_ink(image):
    """The slide show's photo area (the left part of the screen below the header, where the photo
    is drawn whole and centred), and the box of what is drawn on its white, or None."""
    w, h = image.size
    area = image.crop((0, int(h * 0.1), int(w * 0.72), h))
    ink = ImageChops.difference(area, Image.new("RGB", area.size, THEME.white))
    return area, ink.convert("L").point(lambda v: 255 if v > 24 else 0).getbbox()


def heading_ink(image, above):
    """The box of the dark text (the heading) above the row `above`, or None."""
    w, _ = image.size
    return image.crop((0, 0, w, above)).convert("L").point(lambda v: 255 if v < 100 else 0).getbbox()


def dimmed(image):
    """Whether a message is up: the screen behind a dialog card is dimmed."""
    w, h = image.size
    return image.getpixel((4, h - 4))[0] < 160


def message_card(image):
    """The box of the white card of a message, or None."""
    return colour_box(image, THEME.white, tolerance=2)


def message_in_the_middle(image):
    """Whether a message card is up in the middle of the dimmed screen."""
    w, h = image.size
    card = message_card(image)
    return dimmed(image) and card is not None and card[0] < w // 2 < card[2] and card[1] < h // 2 < card[3]
