#!/usr/bin/python3
"""Draws the application icon: a roulette wheel in the product's four button
colours, with a dark pointer at the top where the wheel settles.

Every size is drawn on its own (at 8x, then scaled down) rather than shrunk
from the largest, so that the small sizes keep fewer, bolder shapes: below
32 px the wheel has four segments and no hub, which stays readable in a
16 px title bar or task bar. Writes one PNG per size and a Windows .ico
holding all of them. Pillow writes no timestamps, so the output is
reproducible.

Usage: draw_icon.py OUTPUT_FOLDER
"""
import math
import os
import sys

from PIL import Image, ImageDraw

SIZES = [16, 24, 32, 48, 64, 128, 256]
S = 8                                    # supersampling factor
BLUE = (0x21, 0x96, 0xF3, 255)          # the product's "写真を追加" blue
RED = (0xF4, 0x43, 0x36, 255)
GREEN = (0x4C, 0xAF, 0x50, 255)
YELLOW = (0xFF, 0xEB, 0x3B, 255)
INK = (0x21, 0x21, 0x21, 255)            # outline and pointer
WHITE = (255, 255, 255, 255)


def draw(size):
    n = size * S
    img = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    small = size < 32
    # The wheel, leaving room at the top for the pointer.
    outline = n * (0.085 if small else 0.05)
    cx, cy = n / 2, n * 0.56
    r = n * 0.43
    d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=INK)
    inner = r - outline
    colours = [BLUE, RED, GREEN, YELLOW] * (1 if small else 2)
    step = 360 / len(colours)
    for i, c in enumerate(colours):
        start = -90 - step / 2 + i * step
        d.pieslice([cx - inner, cy - inner, cx + inner, cy + inner], start, start + step, fill=c)
    if not small:
        # Thin white spokes between the segments make them read as a wheel.
        for i in range(len(colours)):
            a = math.radians(-90 - step / 2 + i * step)
            d.line([(cx, cy), (cx + inner * math.cos(a), cy + inner * math.sin(a))], fill=WHITE,
                   width=max(1, round(n * 0.015)))
    if not small:
        # Hub; at the small sizes it would only blur the centre.
        hub = r * 0.22
        d.ellipse([cx - hub, cy - hub, cx + hub, cy + hub], fill=WHITE, outline=INK, width=round(outline * 0.7))
    # Pointer: a downward triangle at the top, over the wheel's rim.
    w = n * (0.36 if small else 0.26)
    top = n * 0.02
    tip = cy - r + (n * (0.2 if small else 0.16))
    d.polygon([(cx - w / 2, top), (cx + w / 2, top), (cx, tip)], fill=INK)
    if not small:
        g = w * 0.45
        d.polygon([(cx - g / 2, top + n * 0.03), (cx + g / 2, top + n * 0.03), (cx, tip - n * 0.06)], fill=WHITE)
    return img.resize((size, size), Image.LANCZOS)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    images = [draw(s) for s in SIZES]
    for s, im in zip(SIZES, images):
        im.save(os.path.join(out, f"pikarimo_roulette_{s}.png"), optimize=True)
    # The .ico takes each size from the image drawn for it.
    images[-1].save(os.path.join(out, "pikarimo_roulette.ico"), sizes=[(s, s) for s in SIZES],
                    append_images=images[:-1])


if __name__ == "__main__":
    main()
