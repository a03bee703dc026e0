"""The shell's screens: the splash, the title screen's sky, clouds and trees,
the title logo, the level board with its path, signs and the four level
pictures (a knee, an arm, a head, a mouth), the story cards and the
language chooser's flags. Only the logo, the story cards and the flags
carry words."""

import math
import random

import cairo

from . import kind
from .scenes import darker, lighter, paint, rgba, soft_ellipse, star_points, text, vertical

SKINS = ["skin_light", "skin_brown", "skin_light", "skin_light"]
HAIR = ["brown", "ink", "gold", "purple"]


def hill(pen, y, amp, colour, phase=0.0, waves=1.5):
    w, h = pen.w, pen.h
    pts = [(x, y - amp * math.sin(phase + waves * math.pi * x / w)) for x in range(0, w + 33, 32)]
    pen.poly(pts + [(w + 10, h + 10), (-10, h + 10)])
    pen.fill(colour, line=True, width=pen.line * 0.8, box=(0, y - amp, w, h))


def cloud_at(pen, cx, cy, rx, ry, alpha=1.0):
    for dx, dy, k in ((-0.55, 0.15, 0.55), (-0.15, -0.2, 0.75), (0.3, -0.1, 0.65), (0.62, 0.18, 0.48),
                      (0.05, 0.25, 0.6)):
        pen.ellipse(cx + dx * rx, cy + dy * ry, rx * k * 0.75, ry * k)
    pen.fill("white", alpha=alpha, width=pen.line * 0.8)
    for dx, dy, k in ((-0.55, 0.15, 0.55), (-0.15, -0.2, 0.75), (0.3, -0.1, 0.65), (0.62, 0.18, 0.48),
                      (0.05, 0.25, 0.6)):
        pen.ellipse(cx + dx * rx, cy + dy * ry, rx * k * 0.75 - pen.line, ry * k - pen.line)
    paint(pen, "white", alpha)
    pen.gloss(cx - rx * 0.4, cy - ry * 0.35, rx * 0.5, ry * 0.12, 0.6)


def flowers(pen, rnd, box, n):
    x0, y0, x1, y1 = box
    for _ in range(n):
        x, y = rnd.uniform(x0, x1), rnd.uniform(y0, y1)
        col = rnd.choice(["yellow", "pink", "white", "orange", "purple"])
        r = rnd.uniform(5, 9)
        for k in range(5):
            ang = k * 2 * math.pi / 5
            pen.circle(x + r * math.cos(ang), y + r * math.sin(ang), r * 0.6)
        paint(pen, col)
        pen.circle(x, y, r * 0.45)
        paint(pen, "orange" if col != "orange" else "yellow")


@kind("title_sky")
def title_sky(pen, a):
    """The title screen: a blue sky with a sun, rolling green hills and a
    meadow in front."""
    w, h = pen.w, pen.h
    vertical(pen, (0, 0, w, h), a.get("colour", "sky"), lighter("sky", 1.6))
    sx, sy = w * 0.2, h * 0.12
    soft_ellipse(pen, sx, sy, 130, 130, "yellow", 0.5)
    pen.circle(sx, sy, 56)
    pen.fill("yellow")
    hill(pen, h * 0.7, 40, "#9ad27a", 0.3, 1.2)
    hill(pen, h * 0.78, 30, "green", 2.0, 2.0)
    hill(pen, h * 0.88, 16, darker("green", 0.9), 1.0, 3.0)
    flowers(pen, random.Random(a.get("seed", 7)), (10, h * 0.8, w - 10, h - 10), 26)


@kind("splash")
def splash(pen, a):
    """The splash: a warm glow with the game's name under a plaster-heart."""
    w, h = pen.w, pen.h
    c = pen.ctx
    g = cairo.RadialGradient(w / 2, h / 2, 40, w / 2, h / 2, h * 0.7)
    g.add_color_stop_rgba(0, *rgba("cream"))
    g.add_color_stop_rgba(1, *rgba(a.get("colour", "wall_warm")))
    c.rectangle(0, 0, w, h)
    c.set_source(g)
    c.fill()
    rnd = random.Random(5)
    for _ in range(18):
        x, y = rnd.uniform(30, w - 30), rnd.uniform(30, h - 30)
        if abs(y - h / 2) < 200:
            continue
        pen.poly(star_points(x, y, rnd.uniform(10, 20), 0.45))
        pen.fill(rnd.choice(["yellow", "pink", "mint", "sky"]), width=2)
    heart(pen, w / 2, h * 0.36, 110)
    logo_words(pen, "Merry Mend", w / 2, h * 0.56, 120, w * 0.86)


def heart(pen, cx, cy, s):
    c = pen.ctx
    c.move_to(cx, cy + s * 0.9)
    c.curve_to(cx - s * 1.4, cy - s * 0.1, cx - s * 0.7, cy - s * 1.1, cx, cy - s * 0.45)
    c.curve_to(cx + s * 0.7, cy - s * 1.1, cx + s * 1.4, cy - s * 0.1, cx, cy + s * 0.9)
    c.close_path()
    pen.fill("red", width=pen.line * 1.2)
    pen.gloss(cx - s * 0.75, cy - s * 0.55, s * 0.35, s * 0.14, 0.5)
    # a plaster across it
    with pen.rotated(-30, cx, cy):
        pen.rect(cx - s * 0.8, cy - s * 0.2, s * 1.6, s * 0.4, s * 0.2)
        pen.fill("cream", width=pen.line)
        pen.rect(cx - s * 0.25, cy - s * 0.2, s * 0.5, s * 0.4)
        pen.fill("wall_warm", width=pen.line * 0.6)
        for dx in (-0.12, 0.12):
            for dy in (-0.08, 0.08):
                pen.circle(cx + dx * s, cy + dy * s, s * 0.03)
                paint(pen, "ink_soft")


def logo_words(pen, words, cx, cy, size, max_w):
    """The game's name in fat, bouncy letters: a shadow, a dark rim and a
    two-colour fill."""
    c = pen.ctx
    c.save()
    c.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    c.set_font_size(size)
    ext = c.text_extents(words)
    if ext.width > max_w:
        size *= max_w / ext.width
        c.set_font_size(size)
        ext = c.text_extents(words)
    x = cx - ext.width / 2 - ext.x_bearing
    y = cy - ext.height / 2 - ext.y_bearing
    c.move_to(x + size * 0.05, y + size * 0.07)
    c.text_path(words)
    c.set_source_rgba(*rgba("ink", 0.35))
    c.fill()
    c.move_to(x, y)
    c.text_path(words)
    c.set_line_width(size * 0.16)
    c.set_source_rgba(*rgba("ink"))
    c.stroke_preserve()
    g = cairo.LinearGradient(0, y - ext.height, 0, y)
    g.add_color_stop_rgba(0, *rgba("yellow"))
    g.add_color_stop_rgba(0.55, *rgba("orange"))
    g.add_color_stop_rgba(1, *rgba("red"))
    c.set_source(g)
    c.fill()
    c.restore()
    return size


@kind("logo")
def logo(pen, a):
    """The title logo: a sky-blue banner with the name on it and, under
    it, the rest of its words smaller ("small")."""
    w, h = pen.w, pen.h
    lw = pen.line
    pen.rect(lw, lw, w - 2 * lw, h - 2 * lw, h * 0.4)
    pen.fill(a.get("colour", "yellow"), width=lw * 1.2)
    pen.rect(lw + 10, lw + 10, w - 2 * lw - 20, h - 2 * lw - 20, h * 0.34)
    pen.fill(a.get("band", "sky"), shine=True, line=False)
    pen.gloss(w * 0.1, lw + 14, w * 0.6, h * 0.07, 0.5)
    small = a.get("small", "")
    logo_words(pen, a.get("words", "Merry Mend"), w / 2, h * (0.44 if small else 0.5), h * 0.5, w * 0.84)
    if small:
        text(pen, small, w / 2, h * 0.8, h * 0.16, "white", max_w=w * 0.3)


@kind("cloud")
def cloud(pen, a):
    """A puffy white cloud."""
    w, h = pen.w, pen.h
    cloud_at(pen, w / 2, h * 0.55, w * 0.42, h * 0.4, a.get("alpha", 1.0))


@kind("round_tree")
def round_tree(pen, a):
    """A leafy tree: a brown trunk and a big round crown of leaf puffs with
    a few fruits (the crown's top is what the player taps)."""
    w, h = pen.w, pen.h
    col = a.get("colour", "green")
    trunk = a.get("trunk", 0.45)
    pen.poly([(w * 0.42, h * trunk), (w * 0.58, h * trunk), (w * 0.62, h - pen.line), (w * 0.38, h - pen.line)])
    pen.fill("brown")
    pen.line_to([(w * 0.5, h * 0.62), (w * 0.7, h * 0.5)], "brown", w * 0.06)
    rnd = random.Random(a.get("seed", 1))
    crown = a.get("crown", 0.5) * h
    puffs = [(0.5, 0.3), (0.28, 0.45), (0.72, 0.45), (0.5, 0.55), (0.3, 0.7), (0.7, 0.7), (0.5, 0.78)]
    for x, y in puffs:
        pen.circle(w * x, crown * y + pen.line, w * 0.26)
    pen.fill(col, box=(0, 0, w, crown))
    for x, y in puffs:
        pen.circle(w * x, crown * y + pen.line, w * 0.26 - pen.line)
    paint(pen, col)
    for x, y in puffs[:4]:
        pen.gloss(w * (x - 0.12), crown * (y - 0.12), w * 0.12, w * 0.04, 0.3)
    for _ in range(a.get("fruits", 5)):
        x, y = rnd.uniform(0.25, 0.75) * w, rnd.uniform(0.25, 0.8) * crown
        pen.circle(x, y, w * 0.04)
        pen.fill(a.get("fruit", "red"), width=pen.line * 0.6)


@kind("pine_tree")
def pine_tree(pen, a):
    """A fir tree: three stacked green tiers on a short trunk."""
    w, h = pen.w, pen.h
    col = a.get("colour", "green")
    pen.rect(w * 0.42, h * 0.8, w * 0.16, h * 0.19)
    pen.fill("brown")
    tiers = [(0.02, 0.42, 0.5), (0.2, 0.62, 0.42), (0.42, 0.84, 0.32)]
    for top, bottom, half in tiers:
        pen.poly([(w * 0.5, h * top + pen.line), (w * (0.5 + half) - pen.line, h * bottom),
                  (w * (0.5 - half) + pen.line, h * bottom)])
        pen.fill(col)
        pen.line_to([(w * 0.5, h * top + pen.line * 4), (w * (0.5 - half * 0.55), h * (bottom - 0.04))], "white",
                    pen.line, 0.3)


@kind("board_sign")
def board_sign(pen, a):
    """A wooden sign on two posts (the level's name is written over it)."""
    w, h = pen.w, pen.h
    for x in (0.2, 0.8):
        pen.rect(w * x - 6, h * 0.5, 12, h * 0.5 - pen.line)
        pen.fill("brown")
    pen.rect(pen.line, pen.line, w - 2 * pen.line, h * 0.72, 12)
    pen.fill(a.get("colour", "wood"))
    for k in (0.3, 0.52):
        pen.line_to([(12, h * k), (w - 12, h * k)], darker("wood", 0.75), 2)
    for x, y in ((12, 12), (w - 12, 12), (12, h * 0.72 - 8), (w - 12, h * 0.72 - 8)):
        pen.circle(x, y, 3.5)
        paint(pen, "steel_dark")


@kind("level_board")
def level_board(pen, a):
    """The level board: a meadow with a stone path winding through the
    places of the four levels ("stops", picture pixels, first at the
    bottom), flowers and a pond."""
    w, h = pen.w, pen.h
    vertical(pen, (0, 0, w, h), lighter("green", 1.35), "#8fd18a")
    rnd = random.Random(a.get("seed", 11))
    for _ in range(40):
        x, y = rnd.uniform(0, w), rnd.uniform(0, h)
        pen.line_to([(x, y), (x + 4, y - 12)], darker("green", 0.8), 3, 0.5)
        pen.line_to([(x + 8, y), (x + 6, y - 10)], darker("green", 0.8), 3, 0.5)
    stops = a.get("stops", [])
    if stops:
        pts = [(stops[0][0], h + 40)] + [tuple(s) for s in stops] + [(stops[-1][0], -40)]
        pen.smooth(pts, close=False)
        pen.stroke(width=70, ink=darker("wood", 0.7))
        pen.smooth(pts, close=False)
        pen.stroke(width=60, ink=lighter("wood", 1.4))
        for x, y in stops:
            pen.ellipse(x, y, 80, 40)
            pen.fill(lighter("wood", 1.2), width=pen.line * 0.8)
    pen.ellipse(w * 0.85, h * 0.15, 70, 34)
    pen.fill("sky")
    pen.gloss(w * 0.8, h * 0.14, 50, 6, 0.6)
    flowers(pen, rnd, (20, 20, w - 20, h - 20), 40)


# ---------------------------------------------------------------- the four levels


def face(pen, cx, cy, r, skin, hair, mood="sad"):
    pen.circle(cx, cy, r)
    pen.fill(skin)
    pen.smooth([(cx - r * 1.02, cy - r * 0.05), (cx - r * 0.7, cy - r * 0.9), (cx, cy - r * 1.12),
                (cx + r * 0.7, cy - r * 0.9), (cx + r * 1.02, cy - r * 0.05), (cx + r * 0.5, cy - r * 0.55),
                (cx - r * 0.5, cy - r * 0.55)])
    pen.fill(hair)
    for dx in (-0.36, 0.36):
        pen.circle(cx + dx * r, cy + r * 0.02, r * 0.16)
        pen.fill("white", width=pen.line * 0.7)
        pen.circle(cx + dx * r, cy + r * 0.05, r * 0.08)
        paint(pen, "ink")
        pen.circle(cx + dx * r * 1.3, cy + r * 0.36, r * 0.12)
        paint(pen, "blush", 0.6)
    c = pen.ctx
    if mood == "sad":
        c.arc(cx, cy + r * 0.72, r * 0.26, math.pi * 1.15, math.pi * 1.85)
    else:
        c.arc(cx, cy + r * 0.3, r * 0.3, math.pi * 0.15, math.pi * 0.85)
    pen.stroke(width=pen.line)
    if mood == "sad":
        pen.ellipse(cx + r * 0.5, cy + r * 0.35, r * 0.07, r * 0.11)
        pen.fill("sky", width=pen.line * 0.5)


def plaster(pen, cx, cy, length, turn):
    with pen.rotated(turn, cx, cy):
        pen.rect(cx - length / 2, cy - length * 0.17, length, length * 0.34, length * 0.17)
        pen.fill("cream", width=pen.line * 0.9)
        for dx in (-0.12, 0.0, 0.12):
            pen.circle(cx + dx * length, cy, length * 0.03)
            paint(pen, "ink_soft")


def knee_icon(pen, box, skin):
    x, y, w, h = box
    thick = h * 0.34
    hip, knee, ankle = (x + w * 0.08, y + h * 0.74), (x + w * 0.46, y + h * 0.26), (x + w * 0.7, y + h * 0.74)
    pen.line_to([hip, knee, ankle], "ink", thick)
    pen.line_to([hip, knee, ankle], skin, thick - pen.line * 2)
    # shorts over the thigh
    mid = (hip[0] + (knee[0] - hip[0]) * 0.45, hip[1] + (knee[1] - hip[1]) * 0.45)
    pen.line_to([hip, mid], "ink", thick + pen.line)
    pen.line_to([hip, mid], "blue", thick - pen.line)
    # shoe
    pen.rect(ankle[0] - thick * 0.5, ankle[1] - thick * 0.2, thick * 1.5, thick * 0.62, thick * 0.28)
    pen.fill("red")
    plaster(pen, knee[0], knee[1] + thick * 0.05, thick * 1.25, 90)


def arm_icon(pen, box, skin):
    x, y, w, h = box
    pen.line_to([(x + w * 0.04, y + h * 0.45), (x + w * 0.78, y + h * 0.45)], "ink", h * 0.32)
    pen.line_to([(x + w * 0.04, y + h * 0.45), (x + w * 0.78, y + h * 0.45)], skin, h * 0.32 - pen.line * 2)
    pen.circle(x + w * 0.84, y + h * 0.45, h * 0.2)
    pen.fill(skin)
    for k in range(4):
        pen.rect(x + w * 0.86, y + h * (0.28 + k * 0.08), w * 0.1, h * 0.07, h * 0.03)
        pen.fill(skin, width=pen.line * 0.7)
    pen.line_to([(x + w * 0.04, y + h * 0.45), (x + w * 0.2, y + h * 0.45)], "green", h * 0.36)
    plaster(pen, x + w * 0.48, y + h * 0.45, h * 0.38, 80)


def head_icon(pen, box, skin, hair):
    x, y, w, h = box
    r = min(w, h) * 0.42
    face(pen, x + w / 2, y + h * 0.55, r, skin, hair)
    with pen.rotated(-8, x + w / 2, y + h * 0.3):
        pen.rect(x + w / 2 - r * 1.05, y + h * 0.55 - r * 0.78, r * 2.1, r * 0.3, r * 0.1)
        pen.fill("white")
    cross_x, cross_y = x + w / 2 + r * 0.45, y + h * 0.55 - r * 0.66
    pen.rect(cross_x - r * 0.14, cross_y - r * 0.04, r * 0.28, r * 0.08)
    paint(pen, "red")
    pen.rect(cross_x - r * 0.04, cross_y - r * 0.14, r * 0.08, r * 0.28)
    paint(pen, "red")


def mouth_icon(pen, box):
    x, y, w, h = box
    cx, cy = x + w / 2, y + h / 2
    rx, ry = w * 0.46, h * 0.4
    pen.ellipse(cx, cy, rx, ry)
    pen.fill("lip")
    pen.ellipse(cx, cy, rx * 0.8, ry * 0.68)
    pen.fill(darker("lip", 0.5), line=False)
    pen.ellipse(cx, cy + ry * 0.4, rx * 0.45, ry * 0.25)
    paint(pen, "gum")
    n = 5
    for row, (ty, sgn) in enumerate(((cy - ry * 0.68, 1), (cy + ry * 0.68, -1))):
        for k in range(n):
            tx = cx - rx * 0.6 + k * rx * 1.2 / (n - 1)
            tw = rx * 0.24
            th = ry * 0.34 * (1 - 0.3 * abs(k - 2) / 2)
            pen.rect(tx - tw / 2, ty if sgn > 0 else ty - th, tw, th, tw * 0.3)
            pen.fill("tooth" if not (row == 0 and k == 3) else "#d8c27a", width=pen.line * 0.7)
    pen.gloss(cx - rx * 0.5, cy - ry * 0.95, rx * 0.7, ry * 0.1, 0.45)


def level_picture(pen, what, box, who=0):
    skin, hair = SKINS[who % 4], HAIR[who % 4]
    if what == "knee":
        knee_icon(pen, box, skin)
    elif what == "arm":
        arm_icon(pen, box, skin)
    elif what == "head":
        head_icon(pen, box, skin, hair)
    elif what == "mouth":
        mouth_icon(pen, box)
    else:
        raise ValueError("unknown level %s" % what)


@kind("level_card")
def level_card(pen, a):
    """A level's picture on the board: a round-cornered card with the part
    of the body that level treats (knee, arm, head or mouth)."""
    w, h = pen.w, pen.h
    lw = pen.line
    pen.rect(lw, lw, w - 2 * lw, h - 2 * lw, 34)
    pen.fill(a.get("rim", "orange"), width=lw * 1.2)
    pen.rect(lw + 10, lw + 10, w - 2 * lw - 20, h - 2 * lw - 20, 26)
    pen.fill(a.get("colour", "sky"), shine=True, line=False)
    pen.gloss(lw + 24, lw + 14, w * 0.5, 7, 0.5)
    level_picture(pen, a["level"], (w * 0.12, h * 0.14, w * 0.76, h * 0.72), a.get("who", 0))


@kind("flag_label")
def flag_label(pen, a):
    """A language's flag in the chooser: a waving three-stripe flag on a
    short pole, its words on a white strip below."""
    w, h = pen.w, pen.h
    rnd = random.Random(a.get("seed", 0))
    palette = ["red", "blue", "yellow", "green", "white", "orange", "navy", "teal", "pink", "purple"]
    cols = rnd.sample(palette, 3)
    across = rnd.random() < 0.5
    pen.line_to([(8, 4), (8, h - 4)], "steel_dark", 5)
    fx, fy, fw, fh = 12, 6, w - 18, h * 0.6
    c = pen.ctx

    def wave(x0, y0, x1, y1):
        c.move_to(x0, y0)
        c.curve_to(x0 + (x1 - x0) * 0.35, y0 - 5, x0 + (x1 - x0) * 0.65, y0 + 5, x1, y0)
        c.line_to(x1, y1)
        c.curve_to(x0 + (x1 - x0) * 0.65, y1 + 5, x0 + (x1 - x0) * 0.35, y1 - 5, x0, y1)
        c.close_path()

    c.save()
    wave(fx, fy, fx + fw, fy + fh)
    c.clip()
    for i, col in enumerate(cols):
        if across:
            c.rectangle(fx, fy - 6 + i * (fh + 12) / 3, fw, (fh + 12) / 3 + 1)
        else:
            c.rectangle(fx + i * fw / 3, fy - 6, fw / 3 + 1, fh + 12)
        c.set_source_rgba(*rgba(col))
        c.fill()
    c.restore()
    wave(fx, fy, fx + fw, fy + fh)
    pen.stroke(width=2)
    words = a.get("words", "")
    if words:
        pen.rect(14, h * 0.72, w - 20, h * 0.25, 6)
        pen.fill("white", width=1.5)
        text(pen, words, 14 + (w - 20) / 2, h * 0.845, h * 0.17, "ink", max_w=w - 28, outline=0)
