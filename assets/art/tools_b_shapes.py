"""Shape helpers shared by the surgery tools: sticks, tubes, rings, grips,
screw heads, toothed wheels and the plaster patterns."""

import math

from . import style


def _turn(p0, p1):
    dx, dy = p1[0] - p0[0], p1[1] - p0[1]
    return math.degrees(math.atan2(dy, dx)), math.hypot(dx, dy)


def bar(pen, p0, p1, w, colour="steel", shine=True, gloss=True):
    """A straight rounded stick from p0 to p1, w thick."""
    ang, length = _turn(p0, p1)
    with pen.rotated(ang, p0[0], p0[1]):
        pen.rect(p0[0] - w / 2, p0[1] - w / 2, length + w, w, w / 2)
        pen.fill(colour, shine=shine)
        if gloss and w >= 6:
            pen.gloss(p0[0], p0[1] - w * 0.32, length, max(1.5, w * 0.18), 0.5)


def wedge(pen, p0, p1, w0, w1, colour="steel"):
    """A stick that narrows from w0 at p0 to w1 at p1 (a blade, a shaft's point)."""
    ang, length = _turn(p0, p1)
    with pen.rotated(ang, p0[0], p0[1]):
        x, y = p0
        pen.poly([(x, y - w0 / 2), (x + length, y - w1 / 2), (x + length, y + w1 / 2), (x, y + w0 / 2)])
        pen.fill(colour)


def tube(pen, pts, w, colour, alpha=1.0, gloss=True, smooth=True):
    """A bendy tube along the points: an ink rim, the colour, a shine line."""
    c = pen.ctx
    for width, col, a in ((w + 2 * pen.line, "ink", alpha), (w, colour, alpha)):
        (pen.smooth if smooth else pen.poly)(pts, close=False)
        c.set_source_rgba(*style.colour(col, a))
        c.set_line_width(width)
        c.stroke()
    if gloss:
        c.save()
        c.translate(-w * 0.22, -w * 0.22)
        (pen.smooth if smooth else pen.poly)(pts, close=False)
        c.set_source_rgba(1, 1, 1, 0.45 * alpha)
        c.set_line_width(max(1.5, w * 0.2))
        c.stroke()
        c.restore()


def ring(pen, cx, cy, r, t, colour="steel"):
    """A finger ring: an annulus r outside, t thick, hollow inside."""
    import cairo

    c = pen.ctx
    c.save()
    c.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    pen.circle(cx, cy, r)
    pen.circle(cx, cy, r - t)
    pen.fill(colour)
    c.restore()


def grip(pen, x, y, w, h, colour, ridges=4, r=None):
    """A rubber handle with ridges across it."""
    pen.rect(x, y, w, h, w / 2 if r is None else r)
    pen.fill(colour)
    for k in range(1, ridges + 1):
        yy = y + h * k / (ridges + 1)
        pen.line_to([(x + w * 0.2, yy), (x + w * 0.8, yy)], "ink_soft", max(1.0, pen.line * 0.7))
    pen.gloss(x + w * 0.18, y + h * 0.06, max(2, w * 0.16), h * 0.88, 0.45)


def screw_head(pen, cx, cy, r, angle=0, colour="steel", slot="line"):
    """A screw seen from above: a round head with its slot turned by angle."""
    pen.circle(cx, cy, r)
    pen.fill(colour)
    with pen.rotated(angle, cx, cy):
        w = max(1.5, r * 0.28)
        if slot == "cross":
            for a in (0, 90):
                with pen.rotated(a, cx, cy):
                    pen.rect(cx - r * 0.62, cy - w / 2, r * 1.24, w, w / 2)
                    pen.fill("steel_dark", line=False, shine=False)
        else:
            pen.rect(cx - r * 0.7, cy - w / 2, r * 1.4, w, w / 2)
            pen.fill("steel_dark", line=False, shine=False)
    pen.circle(cx - r * 0.38, cy - r * 0.4, r * 0.18)
    pen.ctx.set_source_rgba(1, 1, 1, 0.7)
    pen.ctx.fill()


def screw_side(pen, x, y0, y1, w, colour="steel", head=True):
    """A screw seen from the side, head at y0 and point at y1 (either way up)."""
    down = 1 if y1 > y0 else -1
    hh = w * 0.45 if head else 0
    if head:
        pen.rect(x - w * 0.75, min(y0, y0 + down * hh), w * 1.5, hh, hh * 0.4)
        pen.fill(colour)
    top = y0 + down * hh
    length = abs(y1 - top)
    tip = length * 0.2
    pen.poly([(x - w / 2, top), (x + w / 2, top), (x + w / 2, y1 - down * tip), (x, y1), (x - w / 2, y1 - down * tip)])
    pen.fill(colour)
    turns = max(2, int(length / (w * 0.45)))
    for k in range(1, turns):
        yy = top + down * k * (length - tip) / turns
        pen.line_to([(x - w / 2, yy), (x + w / 2, yy - down * w * 0.22)], "steel_dark", max(1.0, pen.line * 0.8))


def toothed_wheel(pen, cx, cy, r, teeth=10, angle=0, colour="steel", hub="steel_dark"):
    """A saw disc or burr: a wheel of pointed teeth turned by angle."""
    pts = []
    for k in range(teeth * 2):
        a = math.radians(angle + k * 180.0 / teeth)
        rr = r if k % 2 == 0 else r * 0.78
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    pen.poly(pts)
    pen.fill(colour)
    pen.circle(cx, cy, r * 0.3)
    pen.fill(hub)
    with pen.rotated(angle, cx, cy):
        pen.gloss(cx - r * 0.55, cy - r * 0.5, r * 0.5, max(1.5, r * 0.12), 0.6)


def glow(pen, cx, cy, r, colour, alpha=1.0):
    """A soft round light: full at the middle, fading to nothing."""
    import cairo

    g = cairo.RadialGradient(cx, cy, 0, cx, cy, r)
    rgba = style.colour(colour, alpha)
    g.add_color_stop_rgba(0, 1, 1, 1, alpha)
    g.add_color_stop_rgba(0.25, *rgba)
    g.add_color_stop_rgba(1, rgba[0], rgba[1], rgba[2], 0)
    pen.circle(cx, cy, r)
    pen.ctx.set_source(g)
    pen.ctx.fill()


PLASTER_DESIGNS = {
    # design number: (pattern, base colour, pattern colour)
    1: ("stripes", "pink", "white"),
    2: ("dots", "sky", "white"),
    3: ("stars", "mint", "yellow"),
    4: ("hearts", "yellow", "red"),
    5: ("zigzag", "purple", "white"),
    6: ("smiles", "orange", "cream"),
}


def pattern(pen, kind, box, colour, seed=1):
    """Fills a box (already clipped by the caller) with a plaster's pattern."""
    x, y, w, h = box
    c = pen.ctx
    s = max(8.0, min(w, h) / 3.2)
    rgba = style.colour(colour)
    if kind == "stripes":
        c.set_line_width(s * 0.45)
        c.set_source_rgba(*rgba)
        k = -h
        while k < w + h:
            c.move_to(x + k, y + h)
            c.line_to(x + k + h, y)
            k += s * 1.1
        c.stroke()
        return
    if kind == "zigzag":
        c.set_line_width(s * 0.25)
        c.set_source_rgba(*rgba)
        row = y + s * 0.6
        while row < y + h + s:
            c.move_to(x - s, row)
            k = 0
            while x - s + k * s * 0.6 < x + w + s:
                k += 1
                c.line_to(x - s + k * s * 0.6, row + (s * 0.35 if k % 2 else 0))
            c.stroke()
            row += s * 0.9
        return
    col = 0
    yy = y + s * 0.55
    while yy < y + h + s * 0.3:
        xx = x + s * (0.55 if col % 2 == 0 else 1.1)
        while xx < x + w + s * 0.3:
            if kind == "dots":
                pen.circle(xx, yy, s * 0.24)
                c.set_source_rgba(*rgba)
                c.fill()
            elif kind == "stars":
                star(pen, xx, yy, s * 0.34, 5)
                pen.fill(colour, line=True, width=max(1.0, pen.line * 0.5), ink="ink_soft")
            elif kind == "hearts":
                heart(pen, xx, yy, s * 0.3)
                c.set_source_rgba(*rgba)
                c.fill()
            elif kind == "smiles":
                pen.circle(xx, yy, s * 0.3)
                c.set_source_rgba(*rgba)
                c.fill()
                lw = max(1.0, s * 0.06)
                pen.circle(xx - s * 0.1, yy - s * 0.07, lw)
                pen.circle(xx + s * 0.1, yy - s * 0.07, lw)
                c.set_source_rgba(*style.colour("ink"))
                c.fill()
                c.arc(xx, yy + s * 0.02, s * 0.15, 0.3, math.pi - 0.3)
                c.set_line_width(lw)
                c.stroke()
            xx += s * 1.1
        yy += s * 0.95
        col += 1


def star(pen, cx, cy, r, points=5, inner=0.45, angle=-90):
    pts = []
    for k in range(points * 2):
        a = math.radians(angle + k * 180.0 / points)
        rr = r if k % 2 == 0 else r * inner
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    pen.poly(pts)


def heart(pen, cx, cy, r):
    c = pen.ctx
    c.move_to(cx, cy + r)
    c.curve_to(cx - r * 1.6, cy - r * 0.2, cx - r * 0.7, cy - r * 1.3, cx, cy - r * 0.45)
    c.curve_to(cx + r * 0.7, cy - r * 1.3, cx + r * 1.6, cy - r * 0.2, cx, cy + r)
    c.close_path()
