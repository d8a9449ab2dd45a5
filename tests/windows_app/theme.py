"""The app's theme colours, read from the C++ header that defines them (src/ui/kit/theme.h), so
that the driver looks for the buttons in the colours the app paints them, from that one place."""

import re
from pathlib import Path

THEME_HEADER = Path(__file__).resolve().parents[2] / "src" / "ui" / "kit" / "theme.h"


class Colour(tuple):
    """An (r, g, b) fill, with the name the app's theme gives it."""

    def __new__(cls, name, rgb):
        colour = super().__new__(cls, rgb)
        colour.name = name
        return colour


def read_theme(header=THEME_HEADER):
    """The colours src/ui/kit/theme.h declares (`inline const QColor blue{0x21, 0x96, 0xF3};`), by
    their C++ names, without their alpha."""
    colours = {}
    pattern = r"inline\s+const\s+QColor\s+(\w+)\s*\{([^}]*)\}"
    for name, values in re.findall(pattern, header.read_text(encoding="utf-8")):
        parts = [int(v.strip(), 0) for v in values.split(",")]
        colours[name] = Colour(name, tuple(parts[:3]))
    return colours


class Theme:
    """The app's theme colours by their C++ names (THEME.blue, THEME.paleYellow), read from the
    header when first asked for."""

    def __init__(self, header=THEME_HEADER):
        self._header = header
        self._colours = None

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        if self._colours is None:
            self._colours = read_theme(self._header)
        try:
            return self._colours[name]
        except KeyError:
            raise AttributeError(f"{self._header} declares no colour {name!r}") from None


THEME = Theme()
