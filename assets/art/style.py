"""The pack's one look: a warm palette, dark rounded outlines and soft shading.

Every recipe takes its colours from PALETTE by name (or a "#rrggbb" string)
and its outline width from line_width(), so a syringe and a knee read as the
same hand-drawn world at arm's length.
"""

PALETTE = {
    # outlines and ink
    "ink": "#3a2e39",
    "ink_soft": "#6b5a68",
    "white": "#ffffff",
    "shine": "#ffffff",
    # metal and glass
    "steel": "#c9d3dc",
    "steel_dark": "#8795a1",
    "chrome": "#e8eef3",
    "glass": "#d8f0fb",
    "gold": "#f4c542",
    # tool colours
    "red": "#e8504a",
    "orange": "#f39a3d",
    "yellow": "#ffd447",
    "green": "#62c26d",
    "mint": "#7fdcc4",
    "teal": "#2fb3a7",
    "blue": "#4d9de0",
    "sky": "#a9dcf5",
    "navy": "#2d4e7e",
    "purple": "#9b6fd1",
    "pink": "#f59ab5",
    "brown": "#9a6441",
    "wood": "#c98e58",
    "cream": "#fff3d6",
    "grey": "#b8bec4",
    # body
    "skin_light": "#f7d3b5",
    "skin_tan": "#e3a97c",
    "skin_brown": "#b87548",
    "skin_dark": "#7d4a2b",
    "blush": "#f3998f",
    "lip": "#d8646a",
    "gum": "#f08c9a",
    "tooth": "#fffaf0",
    "bone": "#f4ecd6",
    "blood": "#c8323c",
    "bruise": "#7b62b8",
    "germ": "#8bc34a",
    "pus": "#e6d35c",
    "dirt": "#8a6a48",
    # rooms
    "wall": "#d9f0f2",
    "wall_warm": "#fbe9d7",
    "floor": "#b5d9c8",
    "tray": "#9fb7c7",
    "panel": "#fdf6e8",
}

# Outline: dark, rounded, about a fortieth of the picture's short side.
LINE_MIN = 1.2
LINE_MAX = 5.0


def line_width(w, h):
    return max(LINE_MIN, min(LINE_MAX, min(w, h) / 40.0))


def colour(value, alpha=1.0):
    """(r, g, b, a) in 0..1 from a palette name or "#rrggbb[aa]"."""
    text = PALETTE.get(value, value)
    if not isinstance(text, str) or not text.startswith("#") or len(text) not in (7, 9):
        raise ValueError("bad colour %r" % (value,))
    r, g, b = (int(text[i : i + 2], 16) / 255.0 for i in (1, 3, 5))
    a = int(text[7:9], 16) / 255.0 if len(text) == 9 else 1.0
    return (r, g, b, a * alpha)


def shade(rgba, f):
    """Darker (f < 1) or lighter (f > 1, towards white) of a colour."""
    r, g, b, a = rgba
    if f <= 1:
        return (r * f, g * f, b * f, a)
    t = min(1.0, f - 1)
    return (r + (1 - r) * t, g + (1 - g) * t, b + (1 - b) * t, a)
