"""The rooms the patients are treated in and the furniture in them: clinic
walls, the zoom tablet behind a close-up, dark veils, trays and counters the
tools lie on, the chair, the bed, soft shadows, the clock, the curtains and
the frames with an opening (the lips around the mouth, the lamp's light).

The small shape helpers here (text, stars, shading) are shared by the
buttons, cards and title screen in scenes_ui.py and scenes_shell.py.
"""

import math
import random

import cairo

from . import kind, style

# ---------------------------------------------------------------- helpers


def rgba(name, alpha=1.0):
    return style.colour(name, alpha)


def mix(a, b, t):
    """A colour between two palette colours (t = 0 gives a)."""
    ca, cb = rgba(a), rgba(b)
    r, g, bl = (ca[i] + (cb[i] - ca[i]) * t for i in range(3))
    return "#%02x%02x%02x" % (round(r * 255), round(g * 255), round(bl * 255))


def darker(name, f=0.8):
    r, g, b, _ = style.shade(rgba(name), f)
    return "#%02x%02x%02x" % (round(r * 255), round(g * 255), round(b * 255))


def lighter(name, f=1.3):
    return darker(name, f)


def paint(pen, colour, alpha=1.0):
    """Fills the current path flat, no outline."""
    pen.ctx.set_source_rgba(*rgba(colour, alpha))
    pen.ctx.fill()


def vertical(pen, box, top, bottom, alpha=1.0):
    """Fills a box with a top-to-bottom blend of two colours."""
    x, y, w, h = box
    g = cairo.LinearGradient(0, y, 0, y + h)
    g.add_color_stop_rgba(0, *rgba(top, alpha))
    g.add_color_stop_rgba(1, *rgba(bottom, alpha))
    pen.ctx.rectangle(x, y, w, h)
    pen.ctx.set_source(g)
    pen.ctx.fill()


def star_points(cx, cy, r, inner=0.45, n=5, turn=-90):
    pts = []
    for i in range(2 * n):
        a = math.radians(turn + i * 180.0 / n)
        rr = r if i % 2 == 0 else r * inner
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return pts


def cross(pen, cx, cy, s, colour="red", line=True):
    """A first-aid cross (a sign, not a letter)."""
    t = s / 3
    pen.poly([(cx - t / 2, cy - s / 2), (cx + t / 2, cy - s / 2), (cx + t / 2, cy - t / 2), (cx + s / 2, cy - t / 2),
              (cx + s / 2, cy + t / 2), (cx + t / 2, cy + t / 2), (cx + t / 2, cy + s / 2), (cx - t / 2, cy + s / 2),
              (cx - t / 2, cy + t / 2), (cx - s / 2, cy + t / 2), (cx - s / 2, cy - t / 2), (cx - t / 2, cy - t / 2)])
    pen.fill(colour, line=line, width=max(1.0, pen.line * 0.7))


def text(pen, words, cx, cy, size, colour="white", ink="ink", max_w=None, font="DejaVu Sans", outline=None,
         slant=False):
    """Words centred on (cx, cy), shrunk to fit max_w, with a dark rim so
    they read on any colour. Only text pictures use this."""
    c = pen.ctx
    c.save()
    c.select_font_face(font, cairo.FONT_SLANT_ITALIC if slant else cairo.FONT_SLANT_NORMAL,
                       cairo.FONT_WEIGHT_BOLD)
    c.set_font_size(size)
    ext = c.text_extents(words)
    if max_w and ext.width > max_w:
        size *= max_w / ext.width
        c.set_font_size(size)
        ext = c.text_extents(words)
    x = cx - ext.width / 2 - ext.x_bearing
    y = cy - ext.height / 2 - ext.y_bearing
    c.move_to(x, y)
    c.text_path(words)
    rim = outline if outline is not None else max(1.5, size / 7)
    if rim:
        c.set_source_rgba(*rgba(ink))
        c.set_line_width(rim * 2)
        c.stroke_preserve()
    c.set_source_rgba(*rgba(colour))
    c.fill()
    c.restore()
    return size


def soft_ellipse(pen, cx, cy, rx, ry, colour="ink", alpha=0.35):
    """A shadow: dark in the middle, fading out to its rim."""
    c = pen.ctx
    c.save()
    c.translate(cx, cy)
    c.scale(max(rx, 1e-3), max(ry, 1e-3))
    g = cairo.RadialGradient(0, 0, 0, 0, 0, 1)
    col = rgba(colour)
    g.add_color_stop_rgba(0, col[0], col[1], col[2], alpha)
    g.add_color_stop_rgba(0.6, col[0], col[1], col[2], alpha * 0.75)
    g.add_color_stop_rgba(1, col[0], col[1], col[2], 0)
    c.arc(0, 0, 1, 0, 2 * math.pi)
    c.set_source(g)
    c.fill()
    c.restore()


def cut_hole(pen, cx, cy, rx, ry, soft=0.0):
    """Clears an elliptical opening (soft: the fraction of the radius over
    which the edge fades)."""
    c = pen.ctx
    c.save()
    c.set_operator(cairo.OPERATOR_DEST_OUT)
    c.translate(cx, cy)
    c.scale(rx, ry)
    if soft > 0:
        g = cairo.RadialGradient(0, 0, 0, 0, 0, 1)
        g.add_color_stop_rgba(0, 0, 0, 0, 1)
        g.add_color_stop_rgba(1 - soft, 0, 0, 0, 1)
        g.add_color_stop_rgba(1, 0, 0, 0, 0)
        c.set_source(g)
    else:
        c.set_source_rgba(0, 0, 0, 1)
    c.arc(0, 0, 1, 0, 2 * math.pi)
    c.fill()
    c.restore()


def ring_line(pen, cx, cy, rx, ry, colour, width):
    pen.ellipse(cx, cy, rx, ry)
    pen.ctx.set_source_rgba(*rgba(colour))
    pen.ctx.set_line_width(width)
    pen.ctx.stroke()


# ---------------------------------------------------------------- rooms


def window(pen, x, y, w, h):
    pen.rect(x - 8, y - 8, w + 16, h + 16, 14)
    pen.fill("white")
    vertical(pen, (x, y, w, h), "sky", lighter("sky", 1.5))
    for cx, cy, r in ((x + w * 0.3, y + h * 0.3, h * 0.11), (x + w * 0.72, y + h * 0.62, h * 0.08)):
        for dx, dy, k in ((-1.2, 0.2, 0.8), (0, 0, 1.0), (1.1, 0.25, 0.75)):
            pen.circle(cx + dx * r, cy + dy * r, r * k)
        paint(pen, "white", 0.95)
    pen.rect(x, y, w, h)
    pen.ctx.set_source_rgba(*rgba("ink"))
    pen.ctx.set_line_width(pen.line)
    pen.ctx.stroke()
    pen.line_to([(x + w / 2, y), (x + w / 2, y + h)], "white", 10)
    pen.line_to([(x, y + h / 2), (x + w, y + h / 2)], "white", 10)
    pen.rect(x - 16, y + h + 4, w + 32, 18, 6)
    pen.fill("white")


def shelf(pen, x, y, w, seed):
    rnd = random.Random(seed)
    colours = ["teal", "pink", "yellow", "blue", "mint", "orange", "purple"]
    px = x + 12
    while px < x + w - 40:
        kind_of = rnd.randrange(3)
        col = colours[rnd.randrange(len(colours))]
        if kind_of == 0:  # a jar with a lid
            bw, bh = rnd.randint(34, 46), rnd.randint(40, 56)
            pen.rect(px, y - bh, bw, bh, 8)
            pen.fill(col)
            pen.rect(px - 3, y - bh - 10, bw + 6, 12, 4)
            pen.fill("white")
            pen.gloss(px + 6, y - bh + 6, 6, bh - 16, 0.45)
        elif kind_of == 1:  # a bottle
            bw, bh = rnd.randint(26, 34), rnd.randint(52, 70)
            pen.rect(px, y - bh * 0.7, bw, bh * 0.7, 9)
            pen.fill(col)
            pen.rect(px + bw * 0.3, y - bh, bw * 0.4, bh * 0.32, 3)
            pen.fill(col)
            pen.gloss(px + 5, y - bh * 0.62, 5, bh * 0.45, 0.45)
        else:  # a first-aid box
            bw, bh = rnd.randint(54, 66), rnd.randint(36, 44)
            pen.rect(px, y - bh, bw, bh, 6)
            pen.fill("white")
            cross(pen, px + bw / 2, y - bh / 2, bh * 0.6, "red", line=False)
        px += bw + rnd.randint(10, 20)
    pen.rect(x, y, w, 14, 5)
    pen.fill("wood")
    for bx in (x + 24, x + w - 40):
        pen.poly([(bx, y + 14), (bx + 16, y + 14), (bx + 16, y + 40)])
        pen.fill("wood")


@kind("room")
def room(pen, a):
    """A bright clinic wall: paint above, tiles below, a window and a shelf
    (either can be left out), and a strip of floor. "dark" dims it all."""
    w, h = pen.w, pen.h
    wall = a.get("wall", "wall")
    tile_top = a.get("tiles_from", 0.5) * h
    floor_top = a.get("floor_from", 0.9) * h
    vertical(pen, (0, 0, w, tile_top), lighter(wall, 1.25), wall)
    # soft wallpaper stripes
    for i in range(0, w, 64):
        pen.rect(i, 0, 28, tile_top)
        paint(pen, "white", 0.14)
    # tiles with grout between them
    tile = a.get("tile", "white")
    vertical(pen, (0, tile_top, w, floor_top - tile_top), darker(mix(tile, wall, 0.5), 0.88),
             darker(mix(tile, wall, 0.6), 0.82))
    size = a.get("tile_size", 64)
    for ty in range(int(tile_top), int(floor_top), size):
        for tx in range(0, w, size):
            pen.rect(tx + 3, ty + 3, size - 6, size - 6, 6)
            paint(pen, mix(tile, wall, 0.35))
            pen.rect(tx + 9, ty + 8, size * 0.35, 6, 3)
            paint(pen, "white", 0.7)
    pen.rect(-10, tile_top - 10, w + 20, 20, 6)
    pen.fill(a.get("rail", "teal"))
    # floor
    vertical(pen, (0, floor_top, w, h - floor_top), a.get("floor", "floor"), darker(a.get("floor", "floor"), 0.8))
    pen.rect(-10, floor_top - 6, w + 20, 14, 4)
    pen.fill(darker(a.get("floor", "floor"), 0.9))
    if a.get("window", True):
        wx, wy, ww, wh = a.get("window_box", [0.06, 0.08, 0.3, 0.2])
        window(pen, wx * w, wy * h, ww * w, wh * h)
    if a.get("shelf", True):
        sx, sy, sw = a.get("shelf_at", [0.6, 0.2, 0.34])
        shelf(pen, sx * w, sy * h, sw * w, a.get("seed", 3))
    if a.get("dark"):
        pen.rect(0, 0, w, h)
        paint(pen, "ink", a["dark"])


@kind("close_up")
def close_up(pen, a):
    """The tablet a close-up is shown on: a soft drape inside a thick,
    rounded, dark bezel with a camera dot."""
    w, h = pen.w, pen.h
    bezel = a.get("bezel", 30)
    col = a.get("screen", "mint")
    pen.rect(0, 0, w, h)
    pen.fill(a.get("frame", "navy"), line=False)
    pen.rect(bezel, bezel * 1.6, w - 2 * bezel, h - 3.2 * bezel, 26)
    c = pen.ctx
    g = cairo.RadialGradient(w / 2, h * 0.55, 20, w / 2, h * 0.55, max(w, h) * 0.7)
    g.add_color_stop_rgba(0, *rgba(lighter(col, 1.45)))
    g.add_color_stop_rgba(1, *rgba(darker(col, 0.9)))
    c.set_source(g)
    c.fill_preserve()
    pen.stroke(width=4)
    # a faint grid, like a surgical drape
    for gx in range(int(bezel) + 48, int(w - bezel), 96):
        pen.line_to([(gx, bezel * 1.6 + 8), (gx, h - bezel * 1.6 - 8)], "white", 3, 0.18)
    for gy in range(int(bezel * 1.6) + 48, int(h - bezel * 1.6), 96):
        pen.line_to([(bezel + 8, gy), (w - bezel - 8, gy)], "white", 3, 0.18)
    pen.circle(w / 2, bezel * 0.8, 7)
    paint(pen, "steel_dark")
    pen.rect(w / 2 - 40, h - bezel * 1.05, 80, 12, 6)
    paint(pen, "steel_dark")
    pen.gloss(bezel + 20, bezel * 1.6 + 16, w * 0.25, 14, 0.25)


@kind("veil")
def veil(pen, a):
    """A dark screen laid over the room (a chooser's or close-up's backdrop):
    flat, a little lighter in the middle."""
    w, h = pen.w, pen.h
    col = rgba(a.get("colour", "ink"))
    alpha = a.get("alpha", 0.82)
    g = cairo.RadialGradient(w / 2, h / 2, min(w, h) * 0.1, w / 2, h / 2, max(w, h) * 0.75)
    g.add_color_stop_rgba(0, *style.shade(col, 1.15)[:3], alpha)
    g.add_color_stop_rgba(1, *style.shade(col, 0.6)[:3], min(1.0, alpha + 0.1))
    pen.ctx.rectangle(0, 0, w, h)
    pen.ctx.set_source(g)
    pen.ctx.fill()


# ---------------------------------------------------------------- furniture


@kind("counter")
def counter(pen, a):
    """A tray or counter the tools lie on, seen from the front: a wide top
    with a shallow well for the tools, a front edge, a body below it
    ("drawers" adds drawer fronts, "cross" a first-aid cross)."""
    w, h = pen.w, pen.h
    col = a.get("colour", "tray")
    top = a.get("top", 0.22) * h
    lip = pen.line * 2
    pen.rect(lip, lip, w - 2 * lip, h + 20, 16)
    pen.fill(col)
    # the tray's top surface, lighter
    pen.rect(lip, lip, w - 2 * lip, top, 16)
    pen.fill(lighter(col, 1.25))
    pen.gloss(lip + 24, lip + 8, w - 2 * lip - 48, max(4, top * 0.05), 0.45)
    if a.get("inset", True):
        # the shallow well the tools lie in
        pen.rect(lip + 28, lip + top * 0.14, w - 2 * lip - 56, top * 0.74, 26)
        pen.fill(darker(col, 0.94), width=pen.line * 0.6, shine=False)
        pen.rect(lip + 34, lip + top * 0.14 + 4, w - 2 * lip - 68, 8, 4)
        paint(pen, "ink", 0.12)
    pen.rect(0, top, w, max(10, h * 0.05), 8)
    pen.fill(darker(col, 0.85))
    if a.get("drawers"):
        n = a["drawers"]
        dw = (w - 2 * lip - 20 * (n + 1)) / n
        dy = top + h * 0.12
        dh = h - dy - 18
        for i in range(n):
            x = lip + 20 + i * (dw + 20)
            pen.rect(x, dy, dw, dh, 12)
            pen.fill(lighter(col, 1.1), width=pen.line * 0.8)
            pen.rect(x + dw / 2 - 30, dy + 14, 60, 14, 7)
            pen.fill("steel")
    if a.get("cross"):
        cross(pen, w / 2, top + (h - top) * 0.55, min(h - top, w) * 0.3, "red")


@kind("seat")
def seat(pen, a):
    """The patient's chair seen from the front: a padded back with a
    headrest, two armrests and the seat, on a steel foot."""
    w, h = pen.w, pen.h
    col = a.get("colour", "teal")
    c = w / 2
    # foot
    pen.rect(c - w * 0.06, h * 0.78, w * 0.12, h * 0.17)
    pen.fill("steel")
    pen.ellipse(c, h * 0.95, w * 0.3, h * 0.035)
    pen.fill("steel_dark")
    # back and headrest
    pen.rect(w * 0.18, h * 0.16, w * 0.64, h * 0.56, w * 0.14)
    pen.fill(col)
    pen.rect(w * 0.3, h * 0.02, w * 0.4, h * 0.16, w * 0.07)
    pen.fill(col)
    for x in (0.32, 0.5, 0.68):
        pen.circle(w * x, h * 0.36, w * 0.018)
        paint(pen, darker(col, 0.7))
    pen.gloss(w * 0.24, h * 0.2, w * 0.06, h * 0.3, 0.35)
    # armrests
    for x in (0.02, 0.8):
        pen.rect(w * x, h * 0.5, w * 0.18, h * 0.1, w * 0.05)
        pen.fill(darker(col, 0.9))
        pen.rect(w * (x + 0.06), h * 0.6, w * 0.06, h * 0.12)
        pen.fill("steel")
    # seat cushion
    pen.rect(w * 0.12, h * 0.66, w * 0.76, h * 0.14, w * 0.06)
    pen.fill(darker(col, 0.92))
    pen.gloss(w * 0.2, h * 0.68, w * 0.5, h * 0.025, 0.35)


@kind("bed")
def bed(pen, a):
    """The operating bed seen from above, the head lying on a pillow: the
    mattress with a steel rim, a sheet and a big pillow in the middle."""
    w, h = pen.w, pen.h
    lw = pen.line
    pen.rect(lw, lw, w - 2 * lw, h - 2 * lw, 90)
    pen.fill("steel_dark")
    pen.rect(lw + 24, lw + 24, w - 2 * lw - 48, h - 2 * lw - 48, 72)
    pen.fill(a.get("colour", "sky"))
    # sheet folded back at the bottom
    pen.rect(lw + 24, h * 0.78, w - 2 * lw - 48, h * 0.2 - 24, 30)
    pen.fill(a.get("sheet", "mint"))
    pen.line_to([(lw + 40, h * 0.8), (w - lw - 40, h * 0.8)], "white", 6, 0.5)
    # pillow
    pen.rect(w * 0.1, h * 0.1, w * 0.8, h * 0.62, 110)
    pen.fill("white")
    pen.smooth([(w * 0.25, h * 0.16), (w * 0.5, h * 0.13), (w * 0.75, h * 0.16)], close=False)
    pen.stroke(width=3, ink="grey")
    pen.gloss(w * 0.16, h * 0.16, w * 0.05, h * 0.35, 0.6)


@kind("shadow")
def shadow(pen, a):
    """A soft shadow under something standing on the tray."""
    soft_ellipse(pen, pen.w / 2, pen.h / 2, pen.w / 2, pen.h / 2, a.get("ink", "ink"), a.get("alpha", 0.4))


@kind("clock")
def clock(pen, a):
    """An alarm clock without numbers: two bells, a red rim, twelve ticks
    and a short hour hand. Its face is centred on "centre" (picture pixels),
    where the long hand, a picture of its own, is pinned and turns."""
    w, h = pen.w, pen.h
    cx, cy = a.get("centre", [w / 2, h / 2])
    r = min(cx, w - cx, h - cy) - pen.line
    for side in (-1, 1):
        bx, by = cx + side * r * 0.68, cy - r * 0.9
        pen.line_to([(cx + side * r * 0.3, cy - r * 0.7), (bx, by)], "ink", pen.line * 1.5)
        pen.ellipse(bx, by, r * 0.36, r * 0.26)
        pen.fill(a.get("rim", "red"))
    for side in (-1, 1):
        pen.line_to([(cx + side * r * 0.5, cy + r * 0.8), (cx + side * r * 0.72, cy + r * 1.02)], "ink", pen.line * 2)
    pen.circle(cx, cy, r)
    pen.fill(a.get("rim", "red"))
    pen.circle(cx, cy, r * 0.8)
    pen.fill("white", shine=False)
    for i in range(12):
        ang = math.radians(i * 30)
        r0 = r * (0.58 if i % 3 == 0 else 0.66)
        pen.line_to([(cx + r0 * math.sin(ang), cy - r0 * math.cos(ang)),
                     (cx + r * 0.72 * math.sin(ang), cy - r * 0.72 * math.cos(ang))],
                    "ink", pen.line * (1.3 if i % 3 == 0 else 0.8))
    pen.line_to([(cx, cy), (cx + r * 0.32, cy + r * 0.18)], "ink", pen.line * 1.6)
    pen.gloss(cx - r * 0.55, cy - r * 0.62, r * 0.4, r * 0.12, 0.5)
    pen.point("pivot", cx, cy)


@kind("clock_hand")
def clock_hand(pen, a):
    """The clock's long hand: it turns about the pivot ("pivot", fractions of
    the picture, y down) and points up from it."""
    w, h = pen.w, pen.h
    px, py = a.get("pivot", [0.39, 0.53])
    px, py = px * w, py * h
    half = min(px, w - px) - 1
    pen.poly([(px, 2), (px + half * 0.75, py - 6), (px + half * 0.45, h - 3), (px - half * 0.45, h - 3),
              (px - half * 0.75, py - 6)])
    pen.fill(a.get("colour", "ink"), line=False)
    pen.circle(px, py, half * 0.8)
    pen.fill("gold", width=1.2)
    pen.point("pivot", px, py)


@kind("curtain")
def curtain(pen, a):
    """Stage curtains in velvet folds. side "left" or "right": a drape that
    closes towards the middle, gathered by a gold rope; side "top": the
    valance over them with a scalloped, fringed edge near its bottom."""
    w, h = pen.w, pen.h
    col = a.get("colour", "red")
    side = a.get("side", "left")
    c = pen.ctx
    if side == "top":
        edge = a.get("edge", 0.9) * h
        folds = 4
        pen.rect(0, 0, w, edge - 30)
        paint(pen, darker(col, 0.75))
        fw = w / folds
        for i in range(folds):
            x = i * fw
            c.move_to(x, 0)
            c.line_to(x + fw, 0)
            c.line_to(x + fw, edge - 40)
            c.curve_to(x + fw, edge + 30, x, edge + 30, x, edge - 40)
            c.close_path()
            pen.fill(col, box=(x, edge - 200, x + fw, edge + 30))
            g = cairo.LinearGradient(x, 0, x + fw, 0)
            g.add_color_stop_rgba(0, 0, 0, 0, 0.25)
            g.add_color_stop_rgba(0.5, 1, 1, 1, 0.12)
            g.add_color_stop_rgba(1, 0, 0, 0, 0.25)
            c.rectangle(x, edge - 240, fw, 220)
            c.set_source(g)
            c.fill()
            for k in range(9):
                fx = x + fw * (0.1 + 0.1 * k)
                dip = math.sin(math.pi * (0.1 + 0.1 * k)) * 48
                pen.line_to([(fx, edge - 40 + dip), (fx, edge - 10 + dip)], "gold", 6)
        pen.rect(0, edge - 300, w, 26)
        pen.fill("gold")
        return
    # a side drape
    inner = w if side == "left" else 0
    folds = 5
    fw = w / folds
    g = cairo.LinearGradient(0, 0, w, 0)
    for i in range(folds * 2 + 1):
        t = i / (folds * 2)
        k = 0.7 if i % 2 == 0 else 1.15
        g.add_color_stop_rgba(t, *style.shade(rgba(col), k))
    c.rectangle(0, 0, w, h)
    c.set_source(g)
    c.fill()
    for i in range(1, folds):
        pen.line_to([(i * fw, 0), (i * fw + (6 if i % 2 else -6), h)], darker(col, 0.6), 3, 0.6)
    # the hem
    pen.rect(-5, h - 40, w + 10, 34)
    pen.fill("gold")
    # tie-back rope across the middle, a dark cord under a gold one
    ty = h * 0.6
    rope = [(inner + (-0.05 if side == "left" else 0.05) * w, ty - 20), (w / 2, ty + 20), (w - inner, ty - 10)]
    for width, ink in ((16, "ink"), (10, "gold")):
        pen.smooth(rope, close=False)
        pen.stroke(width=width, ink=ink)
    pen.circle(w / 2, ty + 20, 22)
    pen.fill("gold")
    # the edge that meets the other drape
    pen.rect(inner - 8, 0, 16, h)
    paint(pen, darker(col, 0.55))


# ---------------------------------------------------------------- frames with an opening


@kind("lips_frame")
def lips_frame(pen, a):
    """The lips around a close-up of the mouth: cheeks all round, a thick
    pair of lips ringing the opening, which stays clear."""
    w, h = pen.w, pen.h
    cx, cy, rx, ry = a["hole"]
    skin = a.get("skin", "skin_light")
    pen.rect(0, 0, w, h)
    pen.fill(skin, line=False)
    for bx in (cx - rx - 10, cx + rx + 10):
        soft_ellipse(pen, bx, cy + ry * 0.35, 70, 50, "blush", 0.45)
    pen.ellipse(cx, cy, rx + 46, ry + 46)
    pen.fill("lip", width=pen.line * 1.2)
    pen.ellipse(cx, cy, rx + 8, ry + 8)
    pen.fill(darker("lip", 0.7), line=False)
    pen.gloss(cx - rx * 0.5, cy - ry - 36, rx, 12, 0.45)
    pen.gloss(cx - rx * 0.4, cy + ry + 24, rx * 0.8, 10, 0.35)
    cut_hole(pen, cx, cy, rx, ry)
    ring_line(pen, cx, cy, rx, ry, "ink", pen.line)


@kind("spotlight_veil")
def spotlight_veil(pen, a):
    """The dark around the lamp's light: everything dim but a round lit
    spot whose edge fades softly."""
    w, h = pen.w, pen.h
    cx, cy, rx, ry = a["hole"]
    pen.rect(0, 0, w, h)
    paint(pen, a.get("colour", "ink"), a.get("alpha", 0.75))
    cut_hole(pen, cx, cy, rx * 1.07, ry * 1.07, soft=0.13)
    ring_line(pen, cx, cy, rx * 1.02, ry * 1.02, "yellow", 3)


@kind("rim_frame")
def rim_frame(pen, a):
    """A panel with a round window cut out: a rounded board and a steel rim
    with bolts around the opening."""
    w, h = pen.w, pen.h
    cx, cy, rx, ry = a["hole"]
    col = a.get("colour", "panel")
    pen.rect(pen.line, pen.line, w - 2 * pen.line, h - 2 * pen.line, 60)
    pen.fill(col)
    pen.ellipse(cx, cy, rx + 26, ry + 26)
    pen.fill("steel")
    for i in range(8):
        ang = math.radians(22.5 + 45 * i)
        pen.circle(cx + (rx + 14) * math.cos(ang), cy + (ry + 14) * math.sin(ang), 6)
        pen.fill("steel_dark", width=1.5)
    cut_hole(pen, cx, cy, rx, ry)
    ring_line(pen, cx, cy, rx, ry, "ink", pen.line)


@kind("chooser")
def chooser(pen, a):
    """A board to choose from: a cream card with a coloured header band
    that shows what is chosen (a small picture of the pack), and a soft
    round pad under each choice ("pads": [x, y] in picture pixels). The
    header's picture is {"picture": NAME} under "icon"."""
    w, h = pen.w, pen.h
    col = a.get("colour", "panel")
    band = a.get("band", "teal")
    pen.rect(pen.line, pen.line, w - 2 * pen.line, h - 2 * pen.line, 40)
    pen.fill(col)
    hb = a.get("header", 0.16) * h
    pen.rect(pen.line * 3, pen.line * 3, w - 6 * pen.line, hb, 30)
    pen.fill(band)
    pen.gloss(pen.line * 3 + 30, pen.line * 3 + 8, w * 0.5, hb * 0.14, 0.4)
    icon = a.get("icon")
    if icon:
        pen.picture(icon["picture"], (w / 2 - hb, pen.line * 3 + hb * 0.1, 2 * hb, hb * 0.8))
    r = a.get("pad", 60)
    for x, y in a.get("pads", []):
        soft_ellipse(pen, x, y + r * 0.5, r * 1.1, r * 0.45, "ink", 0.25)
        pen.circle(x, y, r)
        pen.fill(a.get("pad_colour", "white"), alpha=0.85, width=pen.line * 0.7)
