"""Shape helpers the doctor's hand tools share: a tool drawn along its own
axis (tip at the origin, body along +y), metal, glass and wobbly soft blobs."""

import contextlib
import math
import random

from . import style


@contextlib.contextmanager
def along(pen, tip, end):
    """Draw a tool in its own frame: the tip at (0, 0) and the body running
    down +y to `end`. Yields the tool's length."""
    tx, ty = tip
    dx, dy = end[0] - tx, end[1] - ty
    c = pen.ctx
    c.save()
    c.translate(tx, ty)
    c.rotate(math.atan2(-dx, dy))
    try:
        yield math.hypot(dx, dy)
    finally:
        c.restore()


def to_picture(tip, end, x, y):
    """A point of the tool's frame in picture pixels."""
    dx, dy = end[0] - tip[0], end[1] - tip[1]
    a = math.atan2(-dx, dy)
    ca, sa = math.cos(a), math.sin(a)
    return tip[0] + x * ca - y * sa, tip[1] + x * sa + y * ca


def taper(pen, y0, y1, w0, w1, r=0.0):
    """A band across the axis from y0 (w0 wide) to y1 (w1 wide)."""
    pts = [(-w0 / 2, y0), (w0 / 2, y0), (w1 / 2, y1), (-w1 / 2, y1)]
    if r <= 0:
        pen.poly(pts)
    else:
        pen.smooth([(-w0 / 2, y0), (0, y0 - r), (w0 / 2, y0), (w1 / 2, y1), (0, y1 + r), (-w1 / 2, y1)])


def band(pen, y0, y1, w, r=None):
    pen.rect(-w / 2, y0, w, y1 - y0, w * 0.25 if r is None else r)


def shine_line(pen, x, y0, y1, width, alpha=0.7):
    pen.line_to([(x, y0), (x, y1)], "white", width, alpha)


def blob(pen, cx, cy, rx, ry, seed, bumps=9, wobble=0.12):
    """A soft round shape with a hand-drawn wobble, the same for one seed."""
    rnd = random.Random(seed)
    pts = []
    for i in range(bumps):
        t = 2 * math.pi * i / bumps
        k = 1 + rnd.uniform(-wobble, wobble)
        pts.append((cx + math.cos(t) * rx * k, cy + math.sin(t) * ry * k))
    pen.smooth(pts)


def soft_blob(pen, colour, cx, cy, rx, ry, seed, alpha=0.8, rim=True, bumps=9, wobble=0.12):
    """A translucent wet blob: a soft body, a darker rim and a glint."""
    blob(pen, cx, cy, rx, ry, seed, bumps, wobble)
    rgba = style.colour(colour, alpha)
    if rim:
        c = pen.ctx
        c.set_source_rgba(*rgba)
        c.fill_preserve()
        pen.stroke(max(1.0, pen.line * 0.6), _hex(style.shade(style.colour(colour), 0.75)), 0.7)
    else:
        pen.fill(rgba, line=False)
    pen.ellipse(cx - rx * 0.35, cy - ry * 0.4, rx * 0.22, ry * 0.12)
    pen.ctx.set_source_rgba(1, 1, 1, 0.55 * min(1.0, alpha + 0.2))
    pen.ctx.fill()


def _hex(rgba):
    r, g, b = (max(0, min(255, int(round(v * 255)))) for v in rgba[:3])
    return "#%02x%02x%02x" % (r, g, b)


def darker(colour, f=0.75):
    return _hex(style.shade(style.colour(colour), f))


def lighter(colour, f=1.4):
    return _hex(style.shade(style.colour(colour), f))


def ring(pen, cx, cy, rx, ry, thick, colour):
    """A flat ring (a scissors' finger hole, a lens rim), hole left clear."""
    import cairo

    c = pen.ctx
    pen.ellipse(cx, cy, rx, ry)
    pen.ellipse(cx, cy, max(1, rx - thick), max(1, ry - thick))
    c.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    pen.fill(colour)
    c.set_fill_rule(cairo.FILL_RULE_WINDING)
