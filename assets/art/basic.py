"""Kinds every screen uses: unseen probes and a picture shown inside another."""

from . import kind


@kind("blank")
def blank(pen, a):
    """A picture nobody sees (a hit probe, a brush): fully transparent, or a
    soft round dab when the brush's shape matters ("dab": true)."""
    if a.get("dab"):
        pen.circle(pen.w / 2, pen.h / 2, min(pen.w, pen.h) / 2)
        pen.fill(a.get("colour", "white"), line=False, shine=False)


@kind("picture")
def picture(pen, a):
    """Another picture of the pack, fitted into a box given in fractions of
    this one (default: the whole picture)."""
    x0, y0, x1, y1 = a.get("box", [0, 0, 1, 1])
    pen.picture(a["picture"], (x0 * pen.w, y0 * pen.h, (x1 - x0) * pen.w, (y1 - y0) * pen.h), a.get("alpha", 1.0))
