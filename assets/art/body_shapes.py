"""Shapes the patients' body pictures share: skin, flesh, bones and teeth.

Not a kind module of its own: body.py, body_head.py and body_mouth.py draw
with these so an arm's bone and a knee's bone, or a tooth in the mouth and
a tooth on the panel, look alike.
"""

import math
import random

import cairo

from . import style


def rgba(colour, alpha=1.0):
    return style.colour(colour, alpha)


def mix(c1, c2, t):
    """A colour between two (t = 0 gives c1), as an "#rrggbb" text."""
    a, b = style.colour(c1), style.colour(c2)
    return "#%02x%02x%02x" % tuple(int(round(255 * (a[i] + (b[i] - a[i]) * t))) for i in range(3))


def darker(colour, f=0.8):
    r, g, b, _ = style.shade(style.colour(colour), f)
    return "#%02x%02x%02x" % (int(r * 255), int(g * 255), int(b * 255))


def lighter(colour, f=1.3):
    return darker(colour, f)


def soft_spot(pen, cx, cy, rx, ry, colour, alpha=0.5):
    """A blush or shadow that fades out at its edge."""
    c = pen.ctx
    c.save()
    c.translate(cx, cy)
    c.scale(max(rx, 0.1), max(ry, 0.1))
    g = cairo.RadialGradient(0, 0, 0, 0, 0, 1)
    r, gg, b, _ = rgba(colour)
    g.add_color_stop_rgba(0, r, gg, b, alpha)
    g.add_color_stop_rgba(1, r, gg, b, 0)
    c.set_source(g)
    c.arc(0, 0, 1, 0, 2 * math.pi)
    c.fill()
    c.restore()


def clear_ellipse(pen, cx, cy, rx, ry):
    """Cuts a transparent opening through everything drawn so far."""
    c = pen.ctx
    c.save()
    c.set_operator(cairo.OPERATOR_CLEAR)
    pen.ellipse(cx, cy, rx, ry)
    c.fill()
    c.restore()


def opening_rim(pen, cx, cy, rx, ry, skin):
    """The edge of an opened cut: a thick fleshy lip, inked inside and out."""
    lw = max(pen.line * 2.2, min(rx, ry) * 0.12, 3)
    pen.ellipse(cx, cy, rx + lw / 2, ry + lw / 2)
    pen.ctx.set_source_rgba(*rgba(darker(skin, 0.85)))
    pen.ctx.set_line_width(lw * 1.4)
    pen.ctx.stroke()
    pen.ellipse(cx, cy, rx + lw * 0.3, ry + lw * 0.3)
    pen.ctx.set_source_rgba(*rgba(mix(skin, "blood", 0.45)))
    pen.ctx.set_line_width(lw * 0.8)
    pen.ctx.stroke()
    pen.ellipse(cx, cy, rx, ry)
    pen.stroke()


def flesh(pen, x, y, w, h, colour="#b83a33", seed=0, line=True):
    """Red inside of a limb: a soft oval with muscle stripes."""
    cx, cy = x + w / 2, y + h / 2
    pen.ellipse(cx, cy, w / 2, h / 2)
    pen.fill(colour, line=line)
    c = pen.ctx
    c.save()
    pen.ellipse(cx, cy, w / 2 - pen.line, h / 2 - pen.line)
    c.clip()
    stripe = darker(colour, 0.75)
    n = 7
    for i in range(n):
        yy = y + h * (i + 0.7) / (n + 0.4)
        bend = h * 0.06 * (1 if (i + seed) % 2 else -1)
        pen.ctx.move_to(x - 4, yy)
        pen.ctx.curve_to(x + w * 0.3, yy + bend, x + w * 0.7, yy - bend, x + w + 4, yy)
        pen.ctx.set_source_rgba(*rgba(stripe, 0.7))
        pen.ctx.set_line_width(max(1.5, h * 0.025))
        pen.ctx.stroke()
    soft_spot(pen, cx, cy - h * 0.2, w * 0.35, h * 0.18, "white", 0.18)
    c.restore()


def bone_path(pen, x0, y0, x1, y1, thick, knob=1.0, ends=(True, True)):
    """A long bone lying from (x0, y0) to (x1, y1): a shaft with two round
    knobs at each rounded end (an end left out is a clean cut)."""
    c = pen.ctx
    ang = math.atan2(y1 - y0, x1 - x0)
    length = math.hypot(x1 - x0, y1 - y0)
    c.save()
    c.translate(x0, y0)
    c.rotate(ang)
    t = thick / 2
    k = t * 0.95 * knob
    c.new_sub_path()
    c.rectangle(0 if not ends[0] else k * 0.8, -t * 0.62, length - (k * 0.8 if ends[1] else 0) - (k * 0.8 if ends[0] else 0), t * 1.24)
    c.restore()
    for e, (ex, flip) in enumerate(((0, 1), (length, -1))):
        if not ends[e]:
            continue
        c.save()
        c.translate(x0, y0)
        c.rotate(ang)
        bx = ex + flip * k * 0.9
        pen.circle(bx, -t * 0.55, k * 0.72)
        pen.circle(bx, t * 0.55, k * 0.72)
        c.restore()


def bone(pen, x0, y0, x1, y1, thick, colour="bone", ends=(True, True), spots=None, seed=0):
    """A whole bone, shaded and outlined as one shape."""
    c = pen.ctx
    bone_path(pen, x0, y0, x1, y1, thick, ends=ends)
    # the shaft and knobs filled as one shape with one outline round them
    surface_outline(pen, c.copy_path(), colour)
    if spots:
        rnd = random.Random(seed)
        for _ in range(spots.get("count", 5)):
            t = rnd.uniform(0.25, 0.75)
            px = x0 + (x1 - x0) * t + rnd.uniform(-1, 1) * thick * 0.05
            py = y0 + (y1 - y0) * t + rnd.uniform(-0.28, 0.28) * thick
            r = rnd.uniform(0.1, 0.17) * thick
            pen.circle(px, py, r)
            pen.fill(spots.get("colour", "germ"), line=False, shine=False, alpha=0.9)
            pen.circle(px, py, r)
            pen.stroke(max(1.0, pen.line * 0.5), "ink_soft")
    # a highlight along the shaft
    ang = math.atan2(y1 - y0, x1 - x0)
    length = math.hypot(x1 - x0, y1 - y0)
    c.save()
    c.translate(x0, y0)
    c.rotate(ang)
    pen.gloss(thick * 0.9, -thick * 0.26, max(1, length - thick * 1.8), thick * 0.13, 0.6)
    c.restore()


def surface_outline(pen, path, colour):
    """Fills a path of overlapping pieces as one shape with one outline: the
    ink is drawn first, twice as wide, then the fill covers its inner half."""
    c = pen.ctx
    c.new_path()
    c.append_path(path)
    c.set_source_rgba(*rgba("ink"))
    c.set_line_width(pen.line * 2)
    c.stroke_preserve()
    c.new_path()
    c.append_path(path)
    x0, y0, x1, y1 = c.fill_extents()
    g = cairo.LinearGradient(x0, y0, x0, max(y1, y0 + 1))
    base = rgba(colour)
    g.add_color_stop_rgba(0, *style.shade(base, 1.22))
    g.add_color_stop_rgba(1, *style.shade(base, 0.86))
    c.set_source(g)
    c.fill()


def tooth_path(pen, x, y, w, h, roots=True, down=False):
    """One tooth in a box: a rounded crown with (optionally) two short
    roots; the biting edge is at the bottom, or at the top when down."""
    c = pen.ctx
    c.save()
    if down:
        c.translate(0, 2 * y + h)
        c.scale(1, -1)
    crown = h * (0.62 if roots else 1.0)
    r = w * 0.28
    if roots:
        # roots at the top, crown below; the bite at the bottom
        top = y + h - crown
        c.move_to(x + w * 0.08, top + r * 0.3)
        c.curve_to(x + w * 0.1, y + h * 0.15, x + w * 0.22, y, x + w * 0.3, y)
        c.curve_to(x + w * 0.4, y, x + w * 0.45, y + h * 0.2, x + w * 0.5, top - h * 0.02)
        c.curve_to(x + w * 0.55, y + h * 0.2, x + w * 0.6, y, x + w * 0.7, y)
        c.curve_to(x + w * 0.78, y, x + w * 0.9, y + h * 0.15, x + w * 0.92, top + r * 0.3)
    else:
        c.move_to(x + w * 0.04, y + r)
        c.curve_to(x + w * 0.04, y, x + w * 0.96, y, x + w * 0.96, y + r)
    c.curve_to(x + w, y + h * 0.75, x + w * 0.98, y + h, x + w * 0.75, y + h)
    c.curve_to(x + w * 0.62, y + h, x + w * 0.58, y + h * 0.94, x + w * 0.5, y + h * 0.94)
    c.curve_to(x + w * 0.42, y + h * 0.94, x + w * 0.38, y + h, x + w * 0.25, y + h)
    if roots:
        c.curve_to(x + w * 0.02, y + h, x, y + h * 0.75, x + w * 0.08, top + r * 0.3)
    else:
        c.curve_to(x + w * 0.02, y + h, x, y + h * 0.75, x + w * 0.04, y + r)
    c.close_path()
    c.restore()


def tooth(pen, x, y, w, h, colour="tooth", roots=True, down=False, shine=True, alpha=1.0):
    tooth_path(pen, x, y, w, h, roots, down)
    pen.fill(colour, alpha=alpha)
    if shine:
        gy = y + h * (0.5 if roots else 0.15) if not down else y + h * (0.12 if roots else 0.15)
        pen.gloss(x + w * 0.2, gy + (0 if not down else h * 0.2), w * 0.14, h * 0.25, 0.7 * alpha)
