"""The story cards: the patient standing on the grass, whole, with the part
that hurts marked (a plaster on the knee or the arm, a bandage round the
head, a hand on the cheek), and beside them what the story tells of (the
chair, the swing, the open manhole, the sweets)."""

import math

import cairo

from . import kind
from .scenes import darker, lighter, paint, rgba, text
from .scenes_shell import HAIR, SKINS, cloud_at, face, plaster

SHIRTS = ["blue", "orange", "pink", "teal"]

# What each story tells of, by level and patient (the story sentences of the
# translation table).
PROPS = {
    "knee": ["chair", "bench", "table", "box"],
    "arm": ["swing", "merry_go_round", "garden", "school"],
    "head": ["manhole_skates", "manhole", "manhole", "manhole"],
    "mouth": ["sweets", "sweets", "chocolate", "sweets"],
}


def limb(pen, pts, colour, thick):
    """A rounded limb along the points, outlined."""
    pen.line_to(pts, "ink", thick + pen.line * 2)
    pen.line_to(pts, colour, thick)


def germ(pen, x, y, r):
    for k in range(7):
        ang = k * 2 * math.pi / 7
        pen.line_to([(x + r * math.cos(ang), y + r * math.sin(ang)),
                     (x + r * 1.45 * math.cos(ang), y + r * 1.45 * math.sin(ang))], "ink",
                    pen.line * 0.8)
    pen.circle(x, y, r)
    pen.fill("germ", width=pen.line * 0.8)
    for dx in (-0.35, 0.35):
        pen.circle(x + dx * r, y - r * 0.1, r * 0.18)
        paint(pen, "ink")


def child(pen, cx, top, s, who, hurt):
    """The patient standing, `s` tall from the top of the head to the soles."""
    skin, hair, shirt = SKINS[who % 4], HAIR[who % 4], SHIRTS[who % 4]
    r = s * 0.15
    hy = top + r * 1.05
    neck = hy + r
    sh_y = neck + s * 0.03
    hip_y = sh_y + s * 0.3
    foot_y = top + s
    limb_w = s * 0.075
    # legs and shoes
    knees = []
    for side in (-1, 1):
        hip = (cx + side * s * 0.055, hip_y)
        knee = (cx + side * s * 0.065, hip_y + (foot_y - hip_y) * 0.5)
        ankle = (cx + side * s * 0.06, foot_y - s * 0.04)
        limb(pen, [hip, knee, ankle], skin, limb_w)
        pen.ellipse(ankle[0] + side * s * 0.025, foot_y - s * 0.02, s * 0.06, s * 0.03)
        pen.fill("red", width=pen.line * 0.8)
        knees.append(knee)
    # shorts
    pen.rect(cx - s * 0.12, hip_y - s * 0.05, s * 0.24, s * 0.14, s * 0.03)
    pen.fill("navy", width=pen.line * 0.9)
    # arms: the left one down at the side; the right one as the story needs it
    sh_l, sh_r = (cx - s * 0.11, sh_y + s * 0.03), (cx + s * 0.11, sh_y + s * 0.03)
    left = [sh_l, (cx - s * 0.16, sh_y + s * 0.15), (cx - s * 0.17, sh_y + s * 0.26)]
    if hurt == "arm":  # held out to the right, the forearm in front
        right = [sh_r, (cx + s * 0.24, sh_y + s * 0.06), (cx + s * 0.4, sh_y + s * 0.04)]
    elif hurt == "mouth":  # the hand on the sore cheek
        right = [sh_r, (cx + s * 0.2, sh_y + s * 0.1), (cx + r * 0.75, hy + r * 0.4)]
    else:
        right = [sh_r, (cx + s * 0.16, sh_y + s * 0.15), (cx + s * 0.17, sh_y + s * 0.26)]
    for arm in (left, right):
        limb(pen, arm, skin, limb_w * 0.9)
    # the shirt over the shoulders
    pen.smooth([(cx - s * 0.13, sh_y), (cx + s * 0.13, sh_y), (cx + s * 0.135, hip_y),
                (cx - s * 0.135, hip_y)])
    pen.fill(shirt, width=pen.line * 0.9)
    hands = [left[-1], right[-1]]
    # head, with pigtails for the girls
    if who >= 2:
        for side in (-1, 1):
            pen.circle(cx + side * r * 1.05, hy + r * 0.15, r * 0.32)
            pen.fill(hair, width=pen.line * 0.8)
    face(pen, cx, hy, r, skin, hair, "sad")
    if hurt == "mouth":  # the cheek swollen red under the hand
        pen.circle(cx + r * 0.5, hy + r * 0.42, r * 0.26)
        paint(pen, "blush", 0.9)
    for hx, hy2 in hands:
        pen.circle(hx, hy2, limb_w * 0.62)
        pen.fill(skin, width=pen.line * 0.8)
    # what hurts
    if hurt == "knee":
        kx, ky = knees[1]
        pen.circle(kx - s * 0.01, ky + s * 0.045, s * 0.022)  # a graze below the plaster
        paint(pen, "blood", 0.8)
        plaster(pen, kx, ky, s * 0.15, 12)
    elif hurt == "arm":
        ex, ey = right[1]
        wx, wy = right[2]
        plaster(pen, (ex + wx) / 2, (ey + wy) / 2, s * 0.13, 84)
    elif hurt == "head":
        with pen.rotated(-8, cx, hy - r * 0.55):
            pen.rect(cx - r * 1.05, hy - r * 0.72, r * 2.1, r * 0.3, r * 0.1)
            pen.fill("white")
        cross_x, cross_y = cx + r * 0.45, hy - r * 0.62
        pen.rect(cross_x - r * 0.14, cross_y - r * 0.04, r * 0.28, r * 0.08)
        paint(pen, "red")
        pen.rect(cross_x - r * 0.04, cross_y - r * 0.14, r * 0.08, r * 0.28)
        paint(pen, "red")


def wood_legs(pen, x0, x1, top, ground, colour):
    for x in (x0, x1):
        pen.rect(x - 5, top, 10, ground - top, 4)
        pen.fill(colour, width=pen.line * 0.8)


def prop(pen, what, box):
    """The thing the story tells of, standing on the grass in `box`."""
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    cx = (x0 + x1) / 2
    ground = y1
    if what == "chair":
        seat = ground - h * 0.42
        wood_legs(pen, x0 + w * 0.3, x0 + w * 0.72, seat, ground, "brown")
        pen.rect(x0 + w * 0.62, ground - h * 0.95, w * 0.11, h * 0.58, 5)
        pen.fill("wood", width=pen.line * 0.9)
        pen.rect(x0 + w * 0.22, seat - 10, w * 0.56, 16, 6)
        pen.fill("wood", width=pen.line * 0.9)
    elif what == "bench":
        seat = ground - h * 0.36
        wood_legs(pen, x0 + w * 0.14, x0 + w * 0.86, seat, ground, "steel_dark")
        for k in range(2):
            pen.rect(x0 + w * 0.06, seat - h * (0.3 + 0.15 * k), w * 0.88, 13, 6)
            pen.fill("green", width=pen.line * 0.8)
        pen.rect(x0 + w * 0.04, seat - 8, w * 0.92, 16, 6)
        pen.fill("green", width=pen.line * 0.9)
    elif what == "table":
        top = ground - h * 0.5
        wood_legs(pen, x0 + w * 0.16, x0 + w * 0.84, top, ground, "brown")
        pen.rect(x0 + w * 0.04, top - 12, w * 0.92, 20, 8)
        pen.fill("wood", width=pen.line * 0.9)
        pen.ellipse(cx + w * 0.18, top - 22, 16, 10)  # a cup on it
        pen.fill("sky", width=pen.line * 0.8)
    elif what == "box":
        top = ground - h * 0.45
        pen.rect(x0 + w * 0.18, top, w * 0.64, ground - top, 6)
        pen.fill("wood", width=pen.line * 0.9)
        pen.poly([(x0 + w * 0.18, top), (x0 + w * 0.06, top - h * 0.14), (x0 + w * 0.4, top - h * 0.14),
                  (cx, top)])
        pen.fill(lighter("wood", 1.12), width=pen.line * 0.8)
        pen.rect(cx - 8, top, 16, ground - top)
        paint(pen, darker("wood", 0.85))
    elif what == "swing":
        bar_y = y0 + h * 0.05
        for x in (x0 + w * 0.1, x1 - w * 0.1):
            pen.line_to([(x - w * 0.08, ground), (x, bar_y)], "ink", 14)
            pen.line_to([(x - w * 0.08, ground), (x, bar_y)], "red", 9)
        pen.line_to([(x0 + w * 0.06, bar_y), (x1 - w * 0.06, bar_y)], "ink", 16)
        pen.line_to([(x0 + w * 0.06, bar_y), (x1 - w * 0.06, bar_y)], "red", 11)
        seat_y = ground - h * 0.3
        sl, sr = cx - w * 0.16, cx + w * 0.16
        pen.line_to([(sl, bar_y), (sl, seat_y)], "ink_soft", 3)
        pen.line_to([(sr, bar_y), (sr, bar_y + h * 0.3)], "ink_soft", 3)  # the broken rope
        with pen.rotated(-24, sl, seat_y):
            pen.rect(sl - 6, seat_y - 6, sr - sl + 12, 12, 5)
            pen.fill("wood", width=pen.line * 0.8)
    elif what == "merry_go_round":
        deck_y = ground - h * 0.18
        pen.line_to([(cx, deck_y), (cx, y0 + h * 0.25)], "ink", 12)
        pen.line_to([(cx, deck_y), (cx, y0 + h * 0.25)], "steel", 7)
        for k in range(5):  # the bars to hold
            ang = math.pi * (0.1 + 0.2 * k)
            px = cx + math.cos(ang) * w * 0.42
            pen.line_to([(px, deck_y - 2), (cx + (px - cx) * 0.5, y0 + h * 0.3)], "steel_dark", 4)
        pen.ellipse(cx, deck_y, w * 0.46, h * 0.09)
        pen.fill("yellow", width=pen.line * 0.9)
        pen.poly([(cx, y0), (cx + w * 0.36, y0 + h * 0.28), (cx - w * 0.36, y0 + h * 0.28)])
        pen.fill("red", width=pen.line * 0.9)
        pen.poly([(cx, y0), (cx + w * 0.12, y0 + h * 0.28), (cx - w * 0.12, y0 + h * 0.28)])
        paint(pen, "white", 0.8)
    elif what == "garden":
        pen.ellipse(cx - w * 0.1, ground - h * 0.08, w * 0.34, h * 0.07)  # a wet patch
        pen.fill(lighter("sky", 1.1), width=pen.line * 0.7)
        for k, (fx, fh, col) in enumerate(((0.2, 0.5, "pink"), (0.5, 0.7, "yellow"), (0.8, 0.45, "purple"),
                                           (0.66, 0.3, "orange"))):
            x, top = x0 + w * fx, ground - h * fh
            pen.line_to([(x, ground - h * 0.05), (x, top)], "green", 5)
            pen.ellipse(x + 10, top + h * 0.2, 10, 5)
            paint(pen, "green")
            for j in range(5):
                ang = j * 2 * math.pi / 5
                pen.circle(x + 11 * math.cos(ang), top + 11 * math.sin(ang), 8)
            pen.fill(col, width=pen.line * 0.7)
            pen.circle(x, top, 6)
            paint(pen, "orange" if col != "orange" else "yellow")
    elif what == "school":
        wall = ground - h * 0.58
        pen.rect(x0 + w * 0.1, wall, w * 0.8, ground - wall, 4)
        pen.fill("cream", width=pen.line * 0.9)
        pen.poly([(x0 + w * 0.02, wall + 4), (cx, wall - h * 0.3), (x1 - w * 0.02, wall + 4)])
        pen.fill("red", width=pen.line * 0.9)
        pen.rect(cx - w * 0.09, ground - h * 0.3, w * 0.18, h * 0.3, 6)
        pen.fill("brown", width=pen.line * 0.8)
        for x in (x0 + w * 0.18, x1 - w * 0.32):
            pen.rect(x, wall + h * 0.1, w * 0.14, h * 0.14, 3)
            pen.fill("sky", width=pen.line * 0.8)
        pen.circle(cx, wall - h * 0.1, h * 0.06)  # the clock
        pen.fill("white", width=pen.line * 0.8)
    elif what.startswith("manhole"):
        hole_x = cx - w * 0.08
        pen.ellipse(hole_x, ground - h * 0.1, w * 0.3, h * 0.08)
        pen.fill("ink", line=False, shine=False)
        pen.ellipse(hole_x, ground - h * 0.1, w * 0.3, h * 0.08)
        pen.stroke(pen.line * 1.6, "steel_dark")
        with pen.rotated(-60, x1 - w * 0.12, ground - h * 0.05):  # the lid, lifted off
            pen.ellipse(x1 - w * 0.12, ground - h * 0.05 - h * 0.2, w * 0.26, h * 0.07)
            pen.fill("steel_dark", width=pen.line * 0.9)
        cone_x = x0 + w * 0.12
        pen.poly([(cone_x, ground - h * 0.5), (cone_x + w * 0.1, ground - h * 0.02),
                  (cone_x - w * 0.1, ground - h * 0.02)])
        pen.fill("orange", width=pen.line * 0.8)
        pen.rect(cone_x - w * 0.06, ground - h * 0.3, w * 0.12, h * 0.06)
        paint(pen, "white")
        if what == "manhole_skates":
            sx, sy = cx + w * 0.14, ground - h * 0.3
            pen.rect(sx - w * 0.16, sy - 8, w * 0.32, 14, 7)
            pen.fill("purple", width=pen.line * 0.8)
            for dx in (-0.1, 0.1):
                pen.circle(sx + dx * w, sy + 12, 7)
                pen.fill("ink_soft", width=pen.line * 0.6)
    elif what in ("sweets", "chocolate"):
        if what == "sweets":  # a plate of wrapped sweets
            pen.ellipse(cx, ground - h * 0.1, w * 0.42, h * 0.08)
            pen.fill("white", width=pen.line * 0.9)
            for dx, dy, col in ((-0.2, 0.18, "pink"), (0.02, 0.2, "yellow"), (0.22, 0.17, "purple"),
                                (-0.08, 0.3, "orange"), (0.12, 0.31, "green")):
                x, y, rx = cx + dx * w, ground - h * dy, w * 0.08
                for side in (-1, 1):
                    pen.poly([(x + side * rx * 0.8, y), (x + side * rx * 1.6, y - rx * 0.55),
                              (x + side * rx * 1.6, y + rx * 0.55)])
                    pen.fill(col, width=pen.line * 0.7)
                pen.ellipse(x, y, rx, rx * 0.7)
                pen.fill(col, width=pen.line * 0.8)
        else:
            with pen.rotated(-14, cx, ground - h * 0.25):
                pen.rect(cx - w * 0.3, ground - h * 0.34, w * 0.6, h * 0.2, 6)
                pen.fill("brown", width=pen.line * 0.9)
                for k in range(1, 4):
                    pen.line_to([(cx - w * 0.3 + k * w * 0.12, ground - h * 0.34),
                                 (cx - w * 0.3 + k * w * 0.12, ground - h * 0.14)], darker("brown", 0.7), 3)
                pen.rect(cx + w * 0.12, ground - h * 0.36, w * 0.2, h * 0.24, 4)
                pen.fill("red", width=pen.line * 0.9)
        for gx, gy, gr in ((0.18, 0.55, 11), (0.78, 0.72, 9), (0.6, 0.35, 12), (0.3, 0.82, 8)):
            germ(pen, x0 + w * gx, y0 + h * (1 - gy), gr)
    else:
        raise ValueError("unknown story prop %s" % what)


@kind("story_card")
def story_card(pen, a):
    """A story card: the patient standing on a sky card with what hurts
    marked, beside what the story tells of, and the card's words (if any)
    on a ribbon along its bottom."""
    w, h = pen.w, pen.h
    lw = pen.line
    who = a.get("who", 1) - 1
    level = a["level"]
    pen.rect(lw, lw, w - 2 * lw, h - 2 * lw, 40)
    pen.fill(a.get("rim", "orange"), width=lw * 1.2)
    pen.rect(lw + 12, lw + 12, w - 2 * lw - 24, h - 2 * lw - 24, 30)
    c = pen.ctx
    g = cairo.LinearGradient(0, 0, 0, h)
    g.add_color_stop_rgba(0, *rgba(lighter("sky", 1.4)))
    g.add_color_stop_rgba(1, *rgba("#b5e3a1"))
    c.set_source(g)
    c.fill_preserve()
    c.save()
    c.clip()
    cloud_at(pen, w * 0.86, h * 0.17, 46, 20)
    ground = h * 0.9
    pen.ellipse(w * 0.5, ground + h * 0.06, w * 0.6, h * 0.08)  # the grass it all stands on
    paint(pen, "green", 0.35)
    prop(pen, PROPS[level][who % 4], (w * (0.56 if level == "arm" else 0.5), h * 0.2, w * 0.9, ground))
    child(pen, w * 0.3, h * 0.08, ground - h * 0.08, who, level)
    c.restore()
    words = a.get("words", "")
    if words:
        pen.rect(w * 0.08, h * 0.76, w * 0.84, h * 0.16, h * 0.08)
        pen.fill("cream", width=lw * 0.8)
        text(pen, words, w / 2, h * 0.84, h * 0.09, "teal", ink="white", max_w=w * 0.78, outline=0)
