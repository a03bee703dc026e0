"""Injuries and effects: what the tools treat on a patient, and the little
pictures the levels throw about while they do (drops, sparkles, bits).

Everything sits on skin or over another picture, so the background stays
clear and the edges of soft things (bruises, rashes, smudges) fade out
instead of ending in an outline. Pictures of one family differ only by their
parameters: a seed for the scatter of dots and bumps, a fade, an angle, a
frame of an animation.
"""

import math
import random

import cairo

from . import kind, style

# ---------------------------------------------------------------- helpers


def _rgba(c, alpha=1.0):
    return style.colour(c, alpha) if isinstance(c, str) else (c[0], c[1], c[2], c[3] * alpha)


def _rng(a, default=1):
    """The fixed scatter of a picture: the same seed gives the same dots."""
    return random.Random(int(a.get("seed", default)))


def _hex(rgba):
    return "#%02x%02x%02x" % tuple(int(round(v * 255)) for v in rgba[:3])


def soft_blob(pen, cx, cy, rx, ry, colour, alpha=1.0, core=0.45):
    """An oval that is solid in the middle and fades out to nothing at its rim."""
    c = pen.ctx
    r, g, b, a = _rgba(colour, alpha)
    c.save()
    c.translate(cx, cy)
    c.scale(max(rx, 0.1), max(ry, 0.1))
    grad = cairo.RadialGradient(0, 0, 0, 0, 0, 1)
    grad.add_color_stop_rgba(0, r, g, b, a)
    grad.add_color_stop_rgba(core, r, g, b, a * 0.85)
    grad.add_color_stop_rgba(1, r, g, b, 0)
    c.set_source(grad)
    c.arc(0, 0, 1, 0, 2 * math.pi)
    c.fill()
    c.restore()


def lumpy(cx, cy, rx, ry, rng, n=9, wobble=0.18, turn=0.0):
    """Points round an oval with a little random in-and-out, for smudges and blobs."""
    pts = []
    for i in range(n):
        t = turn + 2 * math.pi * i / n
        k = 1 + rng.uniform(-wobble, wobble)
        pts.append((cx + math.cos(t) * rx * k, cy + math.sin(t) * ry * k))
    return pts


def path_along(pen, pts):
    c = pen.ctx
    c.move_to(*pts[0])
    for p in pts[1:]:
        c.line_to(*p)


def thread(pen, pts, colour="blue", width=None):
    """A stitch's thread: a coloured line in the pack's ink with a sheen along it."""
    w = width or pen.line * 1.6
    pen.line_to(pts, "ink", w + 2.4)
    pen.line_to(pts, colour, w)
    pen.line_to(pts, "white", w * 0.3, alpha=0.45)


def sparkle(pen, cx, cy, r, points=4, inner=0.28, colour="white", alpha=1.0, turn=-90):
    pts = []
    for i in range(points * 2):
        t = math.radians(turn + 180.0 * i / points)
        k = r if i % 2 == 0 else r * inner
        pts.append((cx + math.cos(t) * k, cy + math.sin(t) * k))
    pen.poly(pts)
    return pts


def drop_path(pen, cx, top, bottom, half):
    """A water drop: a point at the top, round at the bottom."""
    c = pen.ctx
    r = half
    cy = bottom - r
    c.move_to(cx, top)
    c.curve_to(cx + r * 0.35, top + (cy - top) * 0.45, cx + r, cy - r * 0.55, cx + r, cy)
    c.arc(cx, cy, r, 0, math.pi)
    c.curve_to(cx - r, cy - r * 0.55, cx - r * 0.35, top + (cy - top) * 0.45, cx, top)
    c.close_path()


# ---------------------------------------------------------------- bruises and spots


@kind("bruise")
def bruise(pen, a):
    """A purple-blue blotch with a soft rim and a greenish-yellow edge;
    "fade" below 1 is a bruise the ice has nearly healed."""
    rng = _rng(a)
    fade = a.get("fade", 1.0)
    w, h = pen.w, pen.h
    soft_blob(pen, w / 2, h / 2, w * 0.5, h * 0.5, "#c9c36a", 0.45 * fade, core=0.5)
    for i in range(4):
        cx = w / 2 + rng.uniform(-0.12, 0.12) * w
        cy = h / 2 + rng.uniform(-0.12, 0.12) * h
        soft_blob(pen, cx, cy, w * rng.uniform(0.28, 0.4), h * rng.uniform(0.28, 0.4), a.get("colour", "bruise"), 0.55 * fade)
    soft_blob(pen, w / 2, h / 2, w * 0.2, h * 0.2, "#4b3586", 0.55 * fade)


@kind("spot")
def spot(pen, a):
    """A sore red bump, darker in the middle (where a needle goes);
    "fade" lets it calm down frame by frame."""
    fade = a.get("fade", 1.0)
    w, h = pen.w, pen.h
    rx, ry = w * 0.5, h * a.get("height", 0.5)
    cx, cy = w / 2, h * a.get("at", 0.5)
    soft_blob(pen, cx, cy, rx, ry, "#ee8080", 0.65 * fade, core=0.55)
    soft_blob(pen, cx, cy, rx * 0.62, ry * 0.62, a.get("colour", "blood"), 0.75 * fade)
    pen.ellipse(cx - rx * 0.12, cy - ry * 0.18, rx * 0.22, ry * 0.12)
    pen.ctx.set_source_rgba(1, 1, 1, 0.35 * fade)
    pen.ctx.fill()
    if a.get("dot", True):
        pen.circle(cx, cy, min(rx, ry) * 0.12)
        pen.fill("#7a1820", alpha=fade, line=False, shine=False)


@kind("rash")
def rash(pen, a):
    """A pink patch sprinkled with raised red dots."""
    rng = _rng(a)
    w, h = pen.w, pen.h
    s = min(w, h)
    soft_blob(pen, w / 2, h / 2, w * 0.48, h * 0.46, "#ee8080", 0.45, core=0.4)
    n = a.get("dots", 6)
    placed = []
    tries = 0
    while len(placed) < n and tries < 400:
        tries += 1
        t = rng.uniform(0, 2 * math.pi)
        d = math.sqrt(rng.uniform(0, 1)) * 0.36
        x, y = w / 2 + math.cos(t) * d * w, h / 2 + math.sin(t) * d * h
        r = s * rng.uniform(0.05, 0.075)
        if any(math.hypot(x - px, y - py) < r + pr + s * 0.06 for px, py, pr in placed):
            continue
        placed.append((x, y, r))
    for x, y, r in placed:
        soft_blob(pen, x, y, r * 1.8, r * 1.8, "red", 0.35)
        pen.circle(x, y, r)
        pen.fill(a.get("colour", "#d8403f"), line=True, width=max(1.0, pen.line * 0.5), ink="#8c2430")
        pen.circle(x - r * 0.35, y - r * 0.35, r * 0.3)
        pen.ctx.set_source_rgba(1, 1, 1, 0.6)
        pen.ctx.fill()


# ---------------------------------------------------------------- cuts, scratches, sores


@kind("scratch")
def scratch(pen, a):
    """Red scratch lines with darker edges on a pink, sore halo. "lines" of
    them side by side ("graze" packs many short ones), turned by "angle"."""
    rng = _rng(a)
    w, h = pen.w, pen.h
    n = a.get("lines", 3)
    soft_blob(pen, w / 2, h / 2, w * 0.5, h * 0.5, "#ee8080", 0.55, core=0.5)
    with pen.rotated(a.get("angle", -20), w / 2, h / 2):
        length = w * a.get("length", 0.7)
        gap = h * 0.62 / max(n, 1)
        for i in range(n):
            y = h / 2 + (i - (n - 1) / 2) * gap + rng.uniform(-1, 1)
            ln = length * rng.uniform(0.7, 1.0)
            x0 = w / 2 - ln / 2 + rng.uniform(-2, 2)
            pts = [(x0 + ln * t, y + math.sin(t * 3 + i) * h * 0.03) for t in (0, 0.33, 0.66, 1)]
            wide = max(2.0, h * a.get("width", 0.1))
            pen.smooth(pts, close=False)
            pen.ctx.set_source_rgba(*style.colour("#8c2430"))
            pen.ctx.set_line_width(wide)
            pen.ctx.stroke()
            pen.smooth(pts, close=False)
            pen.ctx.set_source_rgba(*style.colour("#e0474a"))
            pen.ctx.set_line_width(wide * 0.5)
            pen.ctx.stroke()


@kind("sore")
def sore(pen, a):
    """A raw, open sore: a wet red patch with a darker middle and a pink rim."""
    rng = _rng(a)
    w, h = pen.w, pen.h
    soft_blob(pen, w / 2, h / 2, w * 0.5, h * 0.5, "#ee8080", 0.6, core=0.55)
    pen.smooth(lumpy(w / 2, h / 2, w * 0.32, h * 0.3, rng, 8, 0.15))
    pen.fill(a.get("colour", "#d0454a"), line=True, width=max(1.2, pen.line * 0.8), ink="#8c2430")
    pen.smooth(lumpy(w / 2, h * 0.54, w * 0.17, h * 0.15, rng, 7, 0.2))
    pen.fill("#8c2430", line=False, shine=False)
    pen.gloss(w * 0.36, h * 0.33, w * 0.18, h * 0.07, 0.5)


@kind("wound_line")
def wound_line(pen, a):
    """An open cut along "points" (picture pixels): dark red edges round a
    bright red middle, with a few drops of blood along it."""
    pts = [tuple(p) for p in a["points"]]
    wide = a.get("width", 10)
    for colour, k in (("#f3998f", 1.8), ("#7a1820", 1.0), ("#d8303a", 0.55)):
        pen.smooth(pts, close=False)
        pen.ctx.set_source_rgba(*style.colour(colour, 0.6 if k > 1.5 else 1.0))
        pen.ctx.set_line_width(wide * k)
        pen.ctx.stroke()
    pen.smooth(pts, close=False)
    pen.ctx.set_source_rgba(1, 1, 1, 0.35)
    pen.ctx.set_line_width(max(1.0, wide * 0.14))
    pen.ctx.stroke()


@kind("guide_line")
def guide_line(pen, a):
    """A dashed guide to follow with a tool, through "points"; closed into a
    ring with "closed": true. Drawn in a marker's colour over a white halo."""
    pts = [tuple(p) for p in a["points"]]
    closed = a.get("closed", False)
    wide = a.get("width", 8)
    c = pen.ctx
    pen.smooth(pts, close=closed)
    c.set_source_rgba(1, 1, 1, 0.45)
    c.set_line_width(wide * 1.6)
    c.stroke()
    c.save()
    c.set_dash([wide * 1.8, wide * 1.3])
    c.set_line_cap(cairo.LINE_CAP_ROUND)
    pen.smooth(pts, close=closed)
    c.set_source_rgba(*style.colour(a.get("colour", "blue")))
    c.set_line_width(wide)
    c.stroke()
    c.restore()


@kind("cut_dot")
def cut_dot(pen, a):
    """One point of a cutting ring: a dark dot in a white ring."""
    s = min(pen.w, pen.h)
    pen.circle(pen.w / 2, pen.h / 2, s * 0.42)
    pen.fill("white", line=False, shine=False)
    pen.circle(pen.w / 2, pen.h / 2, s * 0.28)
    pen.fill(a.get("colour", "ink"), line=False, shine=False)


# ---------------------------------------------------------------- stitches


@kind("stitch")
def stitch(pen, a):
    """One stitch: a short thread across the cut, turned by "angle" and as
    long as the picture lets it be, with the needle holes at both ends."""
    w, h = pen.w, pen.h
    t = math.radians(a.get("angle", 0))
    wide = min(w, h) * 0.2
    r = wide * 0.6
    edge = max(r, wide / 2 + 1.2) + 0.5
    room = []
    if abs(math.cos(t)) > 1e-3:
        room.append((w / 2 - edge) / abs(math.cos(t)))
    if abs(math.sin(t)) > 1e-3:
        room.append((h / 2 - edge) / abs(math.sin(t)))
    half = min(room)
    dx, dy = math.cos(t) * half, math.sin(t) * half
    ends = [(w / 2 - dx, h / 2 - dy), (w / 2 + dx, h / 2 + dy)]
    for x, y in ends:
        pen.circle(x, y, r)
        pen.fill("#b03a48", alpha=0.8, line=False, shine=False)
    thread(pen, ends, a.get("thread", "blue"), width=wide)


@kind("ointment_ribbon")
def ointment_ribbon(pen, a):
    """A ribbon of ointment or gel squeezed from a tube onto the skin: a thick
    soft line that curls once and lies flat, glossy on top, with its shadow
    on the skin under it."""
    w, h = pen.w, pen.h
    colour = a.get("colour", "white")
    alpha = float(a.get("alpha", 1.0))
    pts = [(w * 0.12, h * 0.62), (w * 0.3, h * 0.4), (w * 0.5, h * 0.6), (w * 0.7, h * 0.4),
           (w * 0.88, h * 0.56)]
    thick = min(w, h) * 0.2
    c = pen.ctx
    c.save()
    c.translate(0, thick * 0.2)
    pen.smooth(pts, close=False)
    c.set_source_rgba(*_rgba("ink", 0.18 * alpha))
    c.set_line_width(thick * 1.1)
    c.stroke()
    c.restore()
    for width, col, a_ in ((thick + pen.line * 2, "ink", 0.8), (thick, colour, 1.0),
                           (thick * 0.3, "white", 0.65)):
        pen.smooth(pts if col != "white" else pts[1:4], close=False)
        c.set_source_rgba(*_rgba(col, a_ * alpha))
        c.set_line_width(width)
        c.stroke()


@kind("stitched_wound")
def stitched_wound(pen, a):
    """A closed cut with a row of stitches across it along "points"."""
    pts = [tuple(p) for p in a["points"]]
    n = a.get("stitches", 6)
    pen.smooth(pts, close=False)
    pen.ctx.set_source_rgba(*style.colour("#b03a48", 0.9))
    pen.ctx.set_line_width(a.get("width", 4))
    pen.ctx.stroke()
    (x0, y0), (x1, y1) = pts[0], pts[-1]
    dx, dy = x1 - x0, y1 - y0
    ln = math.hypot(dx, dy)
    nx, ny = -dy / ln, dx / ln
    half = a.get("reach", 12)
    for i in range(n):
        t = (i + 0.5) / n
        x, y = x0 + dx * t, y0 + dy * t
        ends = [(x - nx * half + dx / ln * 2, y - ny * half + dy / ln * 2), (x + nx * half - dx / ln * 2, y + ny * half - dy / ln * 2)]
        thread(pen, ends, a.get("thread", "blue"), width=3.2)
        pen.point("stitch_%d" % i, x, y)


@kind("staple")
def staple(pen, a):
    """A metal staple closing the skin, drawn across the ring at "at" (the
    rest of the picture stays clear); it points at the ring's "centre"."""
    x, y = a["at"]
    cx, cy = a.get("centre", [pen.w / 2, pen.h / 2])
    turn = math.degrees(math.atan2(y - cy, x - cx))
    length, thick = a.get("length", 24), a.get("thick", 7)
    with pen.rotated(turn, x, y):
        pen.rect(x - length / 2, y - thick / 2, length, thick, thick / 2)
        pen.fill("steel", line=True, width=1.4)
        for ex in (x - length / 2 + thick / 2, x + length / 2 - thick / 2):
            pen.circle(ex, y, thick * 0.36)
            pen.fill("steel_dark", line=False, shine=False)
        pen.gloss(x - length * 0.3, y - thick * 0.32, length * 0.6, thick * 0.22, 0.7)


# ---------------------------------------------------------------- thorns


def _thorn_spike(pen, base, tip, thick, colour):
    (bx, by), (tx, ty) = base, tip
    dx, dy = tx - bx, ty - by
    ln = math.hypot(dx, dy) or 1
    nx, ny = -dy / ln * thick / 2, dx / ln * thick / 2
    c = pen.ctx
    c.move_to(bx + nx, by + ny)
    c.curve_to(bx + nx + dx * 0.5, by + ny + dy * 0.5, tx + nx * 0.15, ty + ny * 0.15, tx, ty)
    c.curve_to(tx - nx * 0.15, ty - ny * 0.15, bx - nx + dx * 0.5, by - ny + dy * 0.5, bx - nx, by - ny)
    c.curve_to(bx - nx - dx * 0.08, by - ny - dy * 0.08, bx + nx - dx * 0.08, by + ny - dy * 0.08, bx + nx, by + ny)
    c.close_path()
    pen.fill(colour, line=True)


@kind("thorn")
def thorn(pen, a):
    """A dark green-brown thorn. "in_skin": its point is stuck in at the
    bottom, with a sore red prick round it; otherwise it lies loose."""
    w, h = pen.w, pen.h
    colour = a.get("colour", "#5b6b2f")
    with pen.rotated(a.get("angle", 0), w / 2, h / 2):
        if a.get("in_skin", True):
            soft_blob(pen, w / 2, h * 0.84, w * 0.42, h * 0.16, "blood", 0.5)
            pen.ellipse(w / 2, h * 0.84, w * 0.14, h * 0.05)
            pen.fill("#7a1820", line=False, shine=False)
            tip, base = (w / 2, h * 0.84), (w / 2 + w * 0.06, h * 0.1)
        else:
            tip, base = (w / 2, h * 0.94), (w / 2, h * 0.06)
        _thorn_spike(pen, base, tip, min(w * 0.5, h * 0.34), colour)
        pen.gloss(base[0] - w * 0.1, base[1] + h * 0.06, w * 0.09, h * 0.3, 0.35)


@kind("thorn_cover")
def thorn_cover(pen, a):
    """The swollen skin over a thorn that is still hidden: a pink lump with a
    dark prick in the middle."""
    w, h = pen.w, pen.h
    soft_blob(pen, w / 2, h / 2, w * 0.5, h * 0.5, "#ee8080", 0.6, core=0.5)
    soft_blob(pen, w / 2, h / 2, w * 0.3, h * 0.3, a.get("colour", "#d0454a"), 0.6)
    pen.ellipse(w * 0.42, h * 0.38, w * 0.12, h * 0.06)
    pen.ctx.set_source_rgba(1, 1, 1, 0.45)
    pen.ctx.fill()
    pen.circle(w / 2, h / 2, min(w, h) * 0.06)
    pen.fill("#5b3a2a", line=False, shine=False)


# ---------------------------------------------------------------- bubbles and blisters


@kind("blister")
def blister(pen, a):
    """Shiny domes ("count" of them, 1..3); "popped": flat, wrinkled skins
    round a wet pink middle."""
    rng = _rng(a)
    w, h = pen.w, pen.h
    n = a.get("count", 1)
    s = min(w, h)
    layouts = {1: [(0.5, 0.5, 0.34)], 2: [(0.38, 0.56, 0.26), (0.66, 0.4, 0.2)],
               3: [(0.34, 0.6, 0.22), (0.66, 0.62, 0.19), (0.52, 0.32, 0.17)]}
    colour = a.get("colour", "#fff0c8")
    for fx, fy, fr in layouts[n]:
        x, y, r = w * fx, h * fy, s * fr * a.get("grow", 1.0)
        if a.get("ring", True):
            soft_blob(pen, x, y, r * 1.3, r * 1.3, "#ee8080", 0.5, core=0.6)
        if a.get("popped"):
            pen.smooth(lumpy(x, y, r * 0.9, r * 0.8, rng, 10, 0.15))
            pen.fill("#e8707a", line=False, shine=False)
            pen.smooth(lumpy(x, y, r * 0.55, r * 0.45, rng, 8, 0.2))
            pen.fill("#c8404f", line=False, shine=False)
            for k in range(5):  # the torn skin curling at the edge
                t = 2 * math.pi * (k + rng.uniform(0, 0.4)) / 5
                ex, ey = x + math.cos(t) * r * 0.85, y + math.sin(t) * r * 0.75
                pen.smooth([(ex - math.sin(t) * r * 0.25, ey + math.cos(t) * r * 0.25),
                            (ex + math.cos(t) * r * 0.18, ey + math.sin(t) * r * 0.18),
                            (ex + math.sin(t) * r * 0.25, ey - math.cos(t) * r * 0.25)], close=False)
                pen.ctx.set_source_rgba(*style.colour(colour, 0.95))
                pen.ctx.set_line_width(max(2.0, r * 0.16))
                pen.ctx.stroke()
        else:
            pen.circle(x, y, r)
            pen.fill(colour, alpha=a.get("alpha", 0.92), line=True, width=max(1.2, pen.line * 0.8), ink=a.get("ink", "#c98a6a"))
            pen.ellipse(x - r * 0.3, y - r * 0.38, r * 0.32, r * 0.2)
            pen.ctx.set_source_rgba(1, 1, 1, 0.85)
            pen.ctx.fill()
            pen.circle(x + r * 0.42, y + r * 0.3, r * 0.09)
            pen.ctx.set_source_rgba(1, 1, 1, 0.7)
            pen.ctx.fill()


# ---------------------------------------------------------------- dirt


@kind("smudge")
def smudge(pen, a):
    """A smudge of dirt with a few flecks around it; "goo" makes it a wet,
    shiny blob (pus the suction takes away)."""
    rng = _rng(a)
    w, h = pen.w, pen.h
    colour = a.get("colour", "dirt")
    blobs = a.get("blobs", 3)
    for i in range(blobs):
        cx = w / 2 + rng.uniform(-0.14, 0.14) * w
        cy = h / 2 + rng.uniform(-0.14, 0.14) * h
        rx, ry = w * rng.uniform(0.22, 0.32), h * rng.uniform(0.2, 0.3)
        pen.smooth(lumpy(cx, cy, rx, ry, rng, 9, 0.22, rng.uniform(0, 6)))
        if a.get("goo"):
            pen.fill(colour, line=True, width=max(1.2, pen.line * 0.7), ink=_hex(style.shade(style.colour(colour), 0.55)))
        else:
            pen.fill(style.shade(style.colour(colour), rng.uniform(0.85, 1.1)), alpha=0.92, line=False)
    if a.get("goo"):
        pen.gloss(w * 0.32, h * 0.3, w * 0.24, h * 0.08, 0.7)
        pen.circle(w * 0.64, h * 0.6, min(w, h) * 0.04)
        pen.ctx.set_source_rgba(1, 1, 1, 0.7)
        pen.ctx.fill()
    for i in range(a.get("flecks", 5)):
        t = rng.uniform(0, 2 * math.pi)
        d = rng.uniform(0.34, 0.44)
        pen.circle(w / 2 + math.cos(t) * d * w, h / 2 + math.sin(t) * d * h, min(w, h) * rng.uniform(0.03, 0.06))
        pen.fill(style.shade(style.colour(colour), 0.8), line=False, shine=False)


# ---------------------------------------------------------------- germs


def _germ_blob(pen, cx, cy, rx, ry, colour, bumps=9):
    pts = []
    for i in range(bumps * 2):
        t = 2 * math.pi * i / (bumps * 2) - math.pi / 2
        k = 1.0 if i % 2 == 0 else 0.86
        pts.append((cx + math.cos(t) * rx * k, cy + math.sin(t) * ry * k))
    pen.smooth(pts)
    pen.fill(colour, line=True)
    for i in range(3):  # spots on its skin
        t = 0.9 + i * 2.0
        pen.circle(cx + math.cos(t) * rx * 0.55, cy + math.sin(t) * ry * 0.55, min(rx, ry) * 0.09)
        pen.fill(style.shade(style.colour(colour), 0.78), line=False, shine=False)
    pen.gloss(cx - rx * 0.55, cy - ry * 0.62, rx * 0.42, ry * 0.14, 0.45)


def _germ_eye(pen, x, y, r, angry=True, squeezed=False):
    if squeezed:
        for d in (1, -1):
            pen.line_to([(x - r * 0.7, y - r * 0.7 * d), (x + r * 0.7, y + r * 0.7 * d)], "ink", max(1.5, r * 0.35))
        return
    pen.circle(x, y, r)
    pen.fill("white", line=True, shine=False, width=max(1.2, r * 0.18))
    pen.circle(x + r * 0.1, y + r * 0.15, r * 0.48)
    pen.fill("ink", line=False, shine=False)
    pen.circle(x - r * 0.08, y - r * 0.05, r * 0.16)
    pen.fill("white", line=False, shine=False)


def _germ_face(pen, cx, cy, s, eyes=True, squeezed=False, eye_dx=22, eye_dy=-10):
    """Eyes (unless the skeleton brings its own), cross brows and a grumpy
    mouth with a tooth."""
    ex, ey = eye_dx * s, eye_dy * s
    if eyes:
        for d in (-1, 1):
            _germ_eye(pen, cx + d * ex, cy + ey, 12 * s, squeezed=squeezed)
    for d in (-1, 1):  # brows slanting down to the middle: cross
        pen.line_to([(cx + d * (ex + 12 * s), cy + ey - 16 * s), (cx + d * (ex - 11 * s), cy + ey - 10 * s)], "ink", 4.2 * s)
    my = cy + 18 * s
    c = pen.ctx
    if squeezed:
        pen.smooth([(cx - 16 * s, my + 2 * s), (cx - 8 * s, my - 4 * s), (cx, my + 2 * s), (cx + 8 * s, my - 4 * s), (cx + 16 * s, my + 2 * s)], close=False)
        pen.stroke(3.5 * s)
        return
    c.move_to(cx - 15 * s, my + 6 * s)
    c.curve_to(cx - 8 * s, my - 6 * s, cx + 8 * s, my - 6 * s, cx + 15 * s, my + 6 * s)
    c.curve_to(cx + 6 * s, my + 2 * s, cx - 6 * s, my + 2 * s, cx - 15 * s, my + 6 * s)
    c.close_path()
    pen.fill("#7a1c2c", line=True, shine=False, width=2.5 * s)
    pen.poly([(cx + 2 * s, my - 3 * s), (cx + 8 * s, my - 2.5 * s), (cx + 5 * s, my + 2.5 * s)])
    pen.fill("white", line=False, shine=False)


@kind("germ")
def germ(pen, a):
    """A cute, cross germ: a bumpy blob with spots, brows and a grumpy mouth.
    "eyes": false when the skeleton's own eye slots sit on it; "squeezed"
    is the germ the laser has just zapped (wider, eyes screwed shut);
    "feelers" adds its two wavy feelers on top."""
    w, h = pen.w, pen.h
    colour = a.get("colour", "germ")
    squeezed = a.get("squeezed", False)
    cx, cy = w / 2, h / 2
    rx, ry = w * 0.46, h * (0.42 if squeezed else 0.44)
    if a.get("feelers"):
        for d in (-1, 1):
            _feeler(pen, cx + d * rx * 0.5, cy - ry * 0.6, cy - ry * 1.1 + h * 0.02, d, colour, min(w, h) * 0.08)
    _germ_blob(pen, cx, cy, rx, ry, colour)
    s = min(w / 130.0, h / 120.0) * (1.0 if not squeezed else 1.1)
    _germ_face(pen, cx, cy + (10 * s if squeezed else 0), s, a.get("eyes", True), squeezed)


def _feeler(pen, x, y0, y1, d, colour, r):
    ln = y0 - y1
    pts = [(x, y0), (x + d * r * 0.6, y0 - ln * 0.35), (x - d * r * 0.3, y0 - ln * 0.7), (x + d * r * 0.2, y1 + r)]
    pen.smooth(pts, close=False)
    pen.stroke(r * 0.9 + pen.line * 2)
    pen.smooth(pts, close=False)
    pen.ctx.set_source_rgba(*style.shade(style.colour(colour), 0.9))
    pen.ctx.set_line_width(r * 0.9)
    pen.ctx.stroke()
    pen.circle(x + d * r * 0.2, y1 + r, r)
    pen.fill(colour, line=True)
    pen.circle(x + d * r * 0.2 - r * 0.3, y1 + r * 0.7, r * 0.3)
    pen.fill("white", alpha=0.7, line=False, shine=False)


@kind("germ_feeler")
def germ_feeler(pen, a):
    """One feeler of a germ skeleton: a wavy stalk with a ball at its top
    (the bottom half hides behind the body)."""
    w, h = pen.w, pen.h
    r = w * 0.36
    _feeler(pen, w / 2, h, r * 0.2, a.get("side", 1), a.get("colour", "germ"), r)


@kind("germ_eye")
def germ_eye(pen, a):
    """A germ skeleton's eye ball (it blinks by squashing)."""
    s = min(pen.w, pen.h)
    _germ_eye(pen, pen.w / 2, pen.h / 2, s * 0.44)


# ---------------------------------------------------------------- blood and mouth wounds


@kind("blood")
def blood(pen, a):
    """A pool of blood: a lumpy dark red puddle with a wet shine; "clean"
    is what is left after the wipe, a pale pink patch with a red rim."""
    rng = _rng(a)
    w, h = pen.w, pen.h
    pts = lumpy(w / 2, h / 2, w * 0.46, h * 0.42, rng, 12, 0.12)
    pen.smooth(pts)
    if a.get("clean"):
        pen.fill("#f6c2bd", line=True, width=max(1.5, pen.line), ink="#c8323c")
        return
    pen.fill(a.get("colour", "blood"), line=True, ink="#6e1520")
    pen.smooth(lumpy(w / 2 + w * 0.04, h / 2 + h * 0.06, w * 0.3, h * 0.24, rng, 9, 0.15))
    pen.fill("#8c1c28", line=False, shine=False)
    pen.gloss(w * 0.26, h * 0.26, w * 0.22, h * 0.1, 0.55)


@kind("socket")
def socket(pen, a):
    """The gum where a tooth came out: a pink mound round a hollow, full of
    blood ("bloody") or clean and pink."""
    w, h = pen.w, pen.h
    soft_blob(pen, w / 2, h / 2, w * 0.5, h * 0.5, "gum", 0.85, core=0.6)
    pen.ellipse(w / 2, h / 2, w * 0.3, h * 0.3)
    if a.get("bloody"):
        pen.fill("blood", line=True, ink="#6e1520")
        pen.ellipse(w / 2 + w * 0.03, h / 2 + h * 0.04, w * 0.18, h * 0.16)
        pen.fill("#8c1c28", line=False, shine=False)
        pen.gloss(w * 0.34, h * 0.3, w * 0.14, h * 0.07, 0.55)
        for x, y in ((0.18, 0.72), (0.8, 0.7), (0.5, 0.86)):  # a few drops around
            pen.circle(w * x, h * y, min(w, h) * 0.04)
            pen.fill("blood", line=False, shine=False)
    else:
        pen.fill("#e07a88", line=True, width=max(1.5, pen.line * 0.8), ink="#b04a5a")
        pen.ellipse(w / 2, h / 2 + h * 0.04, w * 0.16, h * 0.14)
        pen.fill("#c25264", line=False, shine=False)
        pen.gloss(w * 0.36, h * 0.3, w * 0.14, h * 0.06, 0.5)


@kind("crack")
def crack(pen, a):
    """A crack in a tooth: a dark zigzag with short branches and a pale edge."""
    w, h = pen.w, pen.h
    main = [(w * 0.3, h * 0.06), (w * 0.5, h * 0.3), (w * 0.36, h * 0.48), (w * 0.6, h * 0.7), (w * 0.5, h * 0.94)]
    branch = [(w * 0.36, h * 0.48), (w * 0.16, h * 0.62)]
    branch2 = [(w * 0.5, h * 0.3), (w * 0.74, h * 0.26)]
    for pts, k in ((main, 1.0), (branch, 0.6), (branch2, 0.5)):
        pen.line_to(pts, "white", max(3.0, w * 0.12 * k), alpha=0.7)
        pen.line_to(pts, "#5a4632", max(1.5, w * 0.06 * k))


@kind("dirty_teeth")
def dirty_teeth(pen, a):
    """A row of teeth with yellow-brown plaque at their gum line and a few
    dark spots; "upper" row points down, the lower row up."""
    rng = _rng(a)
    w, h = pen.w, pen.h
    n = a.get("teeth", 8)
    upper = a.get("upper", False)
    tw = w / n
    for i in range(n):
        x = i * tw
        mid = abs(i - (n - 1) / 2) / (n / 2)
        th = h * (0.92 - 0.18 * mid)
        top = 2 if upper else h - th - 2
        pen.rect(x + 2, top, tw - 4, th, tw * 0.32)
        pen.fill("tooth", line=True)
        # plaque along the gum side, stains on the tooth
        gy = top if upper else top + th * 0.55
        pen.ctx.save()
        pen.rect(x + 2, top, tw - 4, th, tw * 0.32)
        pen.ctx.clip()
        soft_blob(pen, x + tw / 2, (top if upper else top + th), tw * 0.7, th * 0.5, a.get("colour", "#c9a227"), 0.85, core=0.55)
        for k in range(2):
            pen.circle(x + tw * rng.uniform(0.3, 0.7), gy + th * rng.uniform(0.1, 0.4), tw * rng.uniform(0.07, 0.12))
            pen.fill("#7a5a2a", alpha=0.8, line=False, shine=False)
        pen.ctx.restore()
        pen.gloss(x + tw * 0.22, top + th * (0.55 if upper else 0.12), tw * 0.14, th * 0.3, 0.6)


@kind("tonsil_wound")
def tonsil_wound(pen, a):
    """Where a tonsil was taken out: a raw, dark red hollow with a pink rim."""
    w, h = pen.w, pen.h
    soft_blob(pen, w / 2, h / 2, w * 0.5, h * 0.5, "#e8707a", 0.9, core=0.6)
    pen.ellipse(w / 2, h / 2, w * 0.3, h * 0.36)
    pen.fill("#a82838", line=True, width=max(1.5, pen.line * 0.8), ink="#6e1520")
    pen.ellipse(w / 2, h * 0.54, w * 0.16, h * 0.2)
    pen.fill("#6e1520", line=False, shine=False)
    pen.gloss(w * 0.38, h * 0.26, w * 0.12, h * 0.07, 0.5)


# ---------------------------------------------------------------- water and tears


@kind("tears")
def tears(pen, a):
    """Tears welling under both eyes: two shiny blue pools at the ends of a
    wide strip, each with a drop running from it."""
    w, h = pen.w, pen.h
    for fx in a.get("at", [0.12, 0.88]):
        x = w * fx
        pen.ellipse(x, h * 0.3, w * 0.09, h * 0.26)
        pen.fill("sky", alpha=0.85, line=True, width=2, ink="blue")
        drop_path(pen, x + w * 0.02, h * 0.3, h * 0.96, h * 0.18)
        pen.fill("sky", alpha=0.9, line=True, width=2, ink="blue")
        pen.gloss(x - w * 0.05, h * 0.18, w * 0.06, h * 0.08, 0.75)


@kind("drop")
def drop(pen, a):
    """A water drop (a tear, a drop of a shower), point up; "soft" makes a
    white particle texture without an outline."""
    w, h = pen.w, pen.h
    half = min(w * 0.42, h * 0.3)
    drop_path(pen, w / 2, h * 0.06, h * 0.94, half)
    if a.get("soft"):
        pen.fill(a.get("colour", "white"), line=False, shine=False)
        pen.ellipse(w / 2 - half * 0.35, h * 0.62, half * 0.2, half * 0.3)
        pen.ctx.set_source_rgba(1, 1, 1, 0.9)
        pen.ctx.fill()
        return
    pen.fill(a.get("colour", "sky"), alpha=0.95, line=True, ink="blue", width=max(1.2, pen.line))
    pen.ellipse(w / 2 - half * 0.38, h * 0.6, half * 0.2, half * 0.32)
    pen.ctx.set_source_rgba(1, 1, 1, 0.85)
    pen.ctx.fill()


@kind("spill_pool")
def spill_pool(pen, a):
    """Water filling the mouth: a see-through blue pool with ripples and shine."""
    w, h = pen.w, pen.h
    soft_blob(pen, w / 2, h / 2, w * 0.5, h * 0.5, "sky", 0.85, core=0.75)
    for k, (rx, ry) in enumerate(((0.3, 0.24), (0.18, 0.13))):
        pen.ellipse(w / 2, h * 0.54, w * rx, h * ry)
        pen.stroke(max(2.0, h * 0.025), "white", 0.55 - k * 0.1)
    pen.gloss(w * 0.22, h * 0.26, w * 0.2, h * 0.07, 0.6)
    pen.gloss(w * 0.62, h * 0.7, w * 0.1, h * 0.05, 0.5)


@kind("water_jet")
def water_jet(pen, a):
    """A frame of the water pick's jet, shooting up out of the spout at the
    picture's bottom: its "length" grows in the first frames, and in the
    looping ones the spray of drops at its top moves up by "phase" (0..1)."""
    w, h = pen.w, pen.h
    length = a.get("length", 1.0)
    phase = a.get("phase", 0.0)
    c = pen.ctx
    bottom, top = h, h - h * 0.75 * length
    c.move_to(w * 0.42, bottom)
    c.curve_to(w * 0.43, bottom - (bottom - top) * 0.5, w * 0.4, top + 6, w * 0.38, top)
    c.line_to(w * 0.62, top)
    c.curve_to(w * 0.6, top + 6, w * 0.57, bottom - (bottom - top) * 0.5, w * 0.58, bottom)
    c.close_path()
    pen.fill("sky", alpha=0.85, line=True, ink="blue", width=1.6)
    c.move_to(w * 0.47, bottom - 2)
    c.line_to(w * 0.45, top + 4)
    pen.stroke(2.4, "white", 0.7)
    if length < 1.0:
        return
    rng = _rng(a, 3)
    for i in range(6):
        k = (i / 6.0 + phase) % 1.0
        y = top - k * (top - 6)
        x = w / 2 + (rng.uniform(-1, 1) * 0.12 + (i % 3 - 1) * 0.12) * w * (0.4 + k)
        pen.circle(x, y, 3.8 - k * 1.2)
        pen.fill("sky", alpha=0.9, line=True, ink="blue", width=1.2)


# ---------------------------------------------------------------- particle textures


@kind("particle")
def particle(pen, a):
    """A particle's texture, soft-edged so the particle system's tint shows:
    "shape" is glow (a soft dot), sparkle (four points), star (five points),
    drop, ice (a crystal), fleck (a few bits of dirt) or puff (smoke)."""
    w, h = pen.w, pen.h
    shape = a.get("shape", "glow")
    colour = a.get("colour", "white")
    cx, cy, r = w / 2, h / 2, min(w, h) / 2
    rng = _rng(a)
    if shape == "glow":
        soft_blob(pen, cx, cy, r, r, colour, 1.0, core=0.35)
    elif shape == "sparkle":
        soft_blob(pen, cx, cy, r * 0.8, r * 0.8, colour, 0.45, core=0.1)
        sparkle(pen, cx, cy, r * 0.98, 4, 0.22)
        pen.fill(colour, line=False, shine=False)
        pen.circle(cx, cy, r * 0.2)
        pen.fill("white", line=False, shine=False)
    elif shape == "star":
        soft_blob(pen, cx, cy, r, r, colour, 0.4, core=0.2)
        sparkle(pen, cx, cy + r * 0.06, r * 0.9, 5, 0.46)
        pen.fill(colour, line=False, shine=False)
        sparkle(pen, cx, cy + r * 0.06, r * 0.45, 5, 0.46)
        pen.fill("white", alpha=0.6, line=False, shine=False)
    elif shape == "drop":
        drop_path(pen, cx, h * 0.08, h * 0.92, r * 0.55)
        pen.fill(colour, line=False, shine=False)
        pen.ellipse(cx - r * 0.2, h * 0.64, r * 0.1, r * 0.16)
        pen.ctx.set_source_rgba(1, 1, 1, 0.8)
        pen.ctx.fill()
    elif shape == "ice":
        pts = lumpy(cx, cy, r * 0.8, r * 0.7, rng, 6, 0.25, 0.3)
        pen.poly(pts)
        pen.fill(colour, alpha=0.92, line=False, shine=False)
        pen.poly([pts[0], pts[1], (cx, cy)])
        pen.ctx.set_source_rgba(1, 1, 1, 0.8)
        pen.ctx.fill()
    elif shape == "fleck":
        for i in range(3):
            x, y = cx + rng.uniform(-0.35, 0.35) * w, cy + rng.uniform(-0.35, 0.35) * h
            pen.smooth(lumpy(x, y, r * 0.36, r * 0.3, rng, 7, 0.25))
            pen.fill(colour, line=False, shine=False)
    elif shape == "puff":
        for i in range(4):
            t = i * 2 * math.pi / 4 + 0.4
            soft_blob(pen, cx + math.cos(t) * r * 0.32, cy + math.sin(t) * r * 0.3, r * 0.62, r * 0.6, colour, 0.7)
    else:
        raise ValueError("no particle shape %s" % shape)


@kind("hair_bits")
def hair_bits(pen, a):
    """A few snipped strands of hair falling off: curved strokes in the hair's colour."""
    rng = _rng(a)
    w, h = pen.w, pen.h
    colour = a.get("colour", "brown")
    dark = style.shade(style.colour(colour), 0.6)
    for i in range(a.get("strands", 6)):
        x = w * (0.18 + 0.64 * i / 5.0) + rng.uniform(-4, 4)
        bend = rng.uniform(-0.25, 0.25) * w
        pts = [(x, h * rng.uniform(0.06, 0.2)), (x + bend, h * 0.5), (x - bend * 0.4, h * rng.uniform(0.8, 0.94))]
        for col, wd in ((dark, 5.0), (style.colour(colour), 3.0)):
            pen.smooth(pts, close=False)
            pen.ctx.set_source_rgba(*col)
            pen.ctx.set_line_width(wd)
            pen.ctx.stroke()
