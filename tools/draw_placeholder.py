#!/usr/bin/python3
"""Draws the "missing photo" placeholder shown when a photo cannot be loaded.

It has to read as "no picture here" at a glance and must never be mistaken
for one of the real photos, so it is a flat grey card with a crossed-out
picture icon and no text (the game is played in several languages).
Drawn at 4x and scaled down for smooth edges; Pillow writes no timestamps,
so the PNG is byte-for-byte reproducible.
"""
import sys

from PIL import Image, ImageDraw

SIZE, S = 512, 4                       # output size, supersampling factor
CARD = (232, 232, 232, 255)            # light grey card
INK = (150, 150, 150, 255)             # mid-grey pictogram


def px(v):
    return int(round(v * S))


img = Image.new("RGBA", (SIZE * S, SIZE * S), (0, 0, 0, 0))
d = ImageDraw.Draw(img)
d.rounded_rectangle([px(16), px(16), px(496), px(496)], radius=px(56), fill=CARD)

# Picture frame.
w = px(14)
d.rounded_rectangle([px(116), px(146), px(396), px(366)], radius=px(22),
                    outline=INK, width=w)
# Sun outline.
d.ellipse([px(308), px(182), px(356), px(230)], outline=INK, width=px(12))
# Mountains, filled, sitting on the bottom edge of the frame.
d.polygon([(px(128), px(354)), (px(204), px(252)), (px(252), px(310)),
           (px(290), px(272)), (px(384), px(354))], fill=INK)
# Diagonal strike-through with a card-coloured halo so it stays legible
# where it crosses the mountains.
a, b = (px(120), px(110)), (px(392), px(402))
d.line([a, b], fill=CARD, width=px(40))
d.line([a, b], fill=INK, width=px(16))
for x, y in (a, b):                    # round line caps
    r = px(8)
    d.ellipse([x - r, y - r, x + r, y + r], fill=INK)

img.resize((SIZE, SIZE), Image.LANCZOS).save(sys.argv[1], optimize=True)
