"""The doctor's sharp and gripping tools: syringe, tweezers, scissors, knife
and scalpel, marker and pencil, the stitching needle.

Most are drawn along their own axis: "tip" is where the working end is drawn
(the needle's point, the tweezers' meeting tips, the blade's point, the
marker's nib) and "end" is the far end of the handle, both in picture
pixels. The tip is recorded as the picture's working point.
"""

import math

from . import kind, style
from .tools_a_shapes import along, band, darker, ring, shine_line, taper


def _xy(a, key, default):
    v = a.get(key, default)
    return (float(v[0]), float(v[1]))


# ------------------------------------------------------------------ syringe
@kind("syringe")
def syringe(pen, a):
    """Glass barrel with scale lines and coloured liquid, a rubber stopper on
    a plunger with its thumb rest, a coloured hub and a long thin needle.

    "push" 0..1 is how far the plunger is pressed (the liquid left shrinks);
    "frame" n of "frames" gives the same as push (n - 1) / (frames - 1).
    "parts" may leave pieces out for a syringe drawn in separate pictures:
    "needle" (needle and hub), "barrel" (glass, liquid, flange), "plunger"."""
    tip, end = _xy(a, "tip", (pen.w / 2, 0)), _xy(a, "end", (pen.w / 2, pen.h))
    w = float(a.get("width", pen.w * 0.45))
    if "frame" in a:
        push = (float(a["frame"]) - 1) / max(1, float(a.get("frames", 5)) - 1)
    else:
        push = float(a.get("push", 0))
    parts = set(a.get("parts", ["needle", "barrel", "plunger"]))
    liquid = a.get("liquid", "sky")
    hub_colour = a.get("hub", "teal")
    fill = float(a.get("fill", 0.85))
    with along(pen, tip, end) as L:
        nl = float(a.get("needle_px", L * float(a.get("needle", 0.3))))  # needle length
        b0 = nl + w * 0.55  # barrel front
        b1 = float(a.get("barrel_px", float(a.get("barrel_end", 0.8)) * L))  # barrel back (flange)
        stopper_h = w * 0.22
        inner = b1 - b0 - stopper_h
        full = b0 + fill * inner
        stopper = b0 + fill * (1 - push) * inner
        thumb = min(L - w * 0.12, stopper + (L - w * 0.12 - full))
        if "rod" in a:  # a plunger drawn on its own picture: where its rod runs
            stopper, thumb = (float(v) for v in a["rod"])
        empty = a.get("empty", False)  # the liquid is a picture of its own
        lw = pen.line
        if "plunger" in parts:
            band(pen, stopper, thumb, w * 0.32, 0)
            pen.fill("white", width=lw * 0.8)
            tw = w * float(a.get("thumb_w", 1.05))
            band(pen, thumb - w * 0.1, thumb + w * 0.12, tw, w * 0.08)
            pen.fill(a.get("thumb", "grey"))
        if "barrel" in parts:
            # glass first, then what shows through it
            band(pen, b0, b1, w, w * 0.18)
            pen.fill("glass", 0.55, line=False)
            if stopper > b0 + 1 and not empty:
                pen.rect(-w / 2 + lw, b0 + lw * 0.6, w - 2 * lw, stopper - b0 - lw * 0.6, w * 0.12)
                pen.fill(liquid, 0.85, line=False)
            if not empty:
                band(pen, stopper, stopper + stopper_h, w - lw, w * 0.06)
                pen.fill("ink_soft", width=lw * 0.7)
            for k in range(1, 7):  # scale lines along one side
                y = b0 + (b1 - b0) * k / 7.0
                x1 = -w / 2 + w * (0.38 if k % 2 else 0.24)
                pen.line_to([(-w / 2 + lw, y), (x1, y)], "ink", max(1.0, lw * 0.55), 0.8)
            band(pen, b0, b1, w, w * 0.18)
            pen.fill("glass", 0.0, line=True, shine=False)
            pen.gloss(w * 0.12, b0 + w * 0.3, w * 0.16, (b1 - b0) * 0.7, 0.6)
            taper(pen, nl + w * 0.18, b0 + lw, w * 0.3, w * 0.7)
            pen.fill("glass", 0.9, width=lw * 0.8)
            band(pen, b1 - w * 0.08, b1 + w * 0.16, w * 1.75, w * 0.1)
            pen.fill("chrome")
        if "needle" in parts:
            nw = max(1.6, w * 0.09)
            band(pen, nl - w * 0.05, nl + w * 0.3, w * 0.42, w * 0.08)
            pen.fill(hub_colour, width=lw * 0.8)
            # a bevelled point at the very tip
            pen.poly([(0, 0), (nw / 2, nw * 2.4), (nw / 2, nl), (-nw / 2, nl), (-nw / 2, nw * 0.8)])
            pen.fill("steel", width=max(0.9, lw * 0.45))
            shine_line(pen, nw * 0.05, nw * 3, nl - 2, max(0.6, nw * 0.3), 0.8)
    pen.point("needle", *tip)


# ------------------------------------------------------------------ tweezers
def _tweezer_arm(pen, L, side, spread, w, colour):
    """One arm from the joined end (y = L) to its tip, `side` -1 or 1."""
    x_tip = side * spread / 2
    inner = side * w * 0.3  # the arms part towards the joined end, a clear V
    pts = [(x_tip, 0), (x_tip + side * w * 0.22, L * 0.06), (side * w * 0.95, L * 0.55), (side * w * 0.95, L * 0.96),
           (inner, L * 0.96), (inner, L * 0.6), (x_tip, L * 0.12)]
    pen.poly(pts)
    pen.fill(colour, width=pen.line * 0.85)
    # grip ridges
    for k in range(3):
        y = L * (0.5 + k * 0.07)
        xa = inner + side * w * 0.05
        pen.line_to([(xa + side * w * 0.05, y), (xa + side * w * 0.55, y - w * 0.08)], "ink_soft",
                    max(1.0, pen.line * 0.5))


def _thorn(pen, x, y, size, angle=0):
    with pen.rotated(angle, x, y):
        pen.smooth([(x, y - size), (x + size * 0.28, y + size * 0.2), (x + size * 0.5, y + size * 0.9),
                    (x - size * 0.5, y + size * 0.9), (x - size * 0.28, y + size * 0.2)])
        pen.fill("#6d8a3a", width=max(1.0, pen.line * 0.7))


@kind("fine_tweezers")
def tweezers(pen, a):
    """Two springy steel arms joined at the far end. "open" spreads the tips;
    "thorn" draws the thorn held between closed tips; "part": "front" draws
    only the arm in front (laid over a held thorn)."""
    tip, end = _xy(a, "tip", (pen.w * 0.2, pen.h * 0.05)), _xy(a, "end", (pen.w * 0.8, pen.h * 0.95))
    colour = a.get("colour", "steel")
    w = float(a.get("width", min(pen.w, pen.h) * 0.16))
    is_open = a.get("open", True)
    part = a.get("part", "whole")
    with along(pen, tip, end) as L:
        spread = w * float(a.get("spread", 1.3)) if is_open else w * 0.12
        if part != "front":
            _tweezer_arm(pen, L, -1, spread, w, darker(colour, 0.88))
        if a.get("thorn") and part == "whole":
            _thorn(pen, 0, -w * 0.3, w * 1.1, 0)
        _tweezer_arm(pen, L, 1, spread, w, colour)
        if part != "front":
            band(pen, L * 0.9, L, w * 1.3, w * 0.5)
            pen.fill(colour)
            shine_line(pen, w * 0.55, L * 0.25, L * 0.85, max(1.0, w * 0.14), 0.6)
    pen.point("tips", *tip)


# ------------------------------------------------------------------ scissors
def _scissor_half(pen, blade, handle, w, side, colour):
    """Half the scissors in their pivot frame: the blade along +x, the
    finger ring back along -x on the other side."""
    pen.smooth([(-w * 0.3, side * w * 0.9), (blade * 0.5, side * w * 0.75), (blade * 0.9, side * w * 0.25), (blade, 0),
                (blade * 0.5, -side * w * 0.05), (0, -side * w * 0.3)])
    pen.fill("steel")
    pen.line_to([(blade * 0.1, side * w * 0.5), (blade * 0.7, side * w * 0.35)], "white", max(1.0, w * 0.14), 0.6)
    hx, hy = -handle * 0.62, -side * w * 1.4
    pen.poly([(w * 0.2, side * w * 0.3), (w * 0.2, -side * w * 0.35), (hx + w * 0.3, hy - side * w * 0.25),
              (hx - w * 0.3, hy + side * w * 0.35)])
    pen.fill(colour)
    ring(pen, -handle * 0.78, -side * w * 1.9, handle * 0.26, w * 1.25, w * 0.55, colour)


@kind("scissors")
def scissors(pen, a):
    """Two blades crossing at a screw. "pivot" and "tip" (where the blades'
    points meet) in picture pixels; "part": "front", "back" or "whole"."""
    pivot, tip = _xy(a, "pivot", (pen.w * 0.5, pen.h * 0.5)), _xy(a, "tip", (pen.w * 0.05, pen.h * 0.1))
    colour = a.get("colour", "red")
    part = a.get("part", "whole")
    w = float(a.get("width", min(pen.w, pen.h) * 0.09))
    dx, dy = tip[0] - pivot[0], tip[1] - pivot[1]
    blade = math.hypot(dx, dy)
    handle = float(a.get("handle", blade * 0.95))
    c = pen.ctx
    c.save()
    c.translate(*pivot)
    c.rotate(math.atan2(dy, dx))
    gap = float(a.get("gap", 7 if part == "whole" else 0))  # degrees each blade stands open
    if part in ("back", "whole"):
        c.rotate(math.radians(-gap))
        _scissor_half(pen, blade, handle, w, -1, darker(colour, 0.85))
        c.rotate(math.radians(gap))
    if part in ("front", "whole"):
        c.rotate(math.radians(gap))
        _scissor_half(pen, blade, handle, w, 1, colour)
        c.rotate(math.radians(-gap))
        pen.circle(0, 0, w * 0.42)
        pen.fill("gold")
    c.restore()
    pen.point("tips", *tip)
    pen.point("pivot", *pivot)


# ------------------------------------------------------------------ knife and scalpel
@kind("knife")
def knife(pen, a):
    """A blade with its point at "tip" and a handle to "end". "style":
    "scalpel" is a slim surgical blade on a flat ridged handle."""
    tip, end = _xy(a, "tip", (1.5, 1.5)), _xy(a, "end", (pen.w * 0.8, pen.h - 2))
    w = float(a.get("width", min(pen.w, pen.h) * 0.5))
    colour = a.get("colour", "blue")
    scalpel = a.get("style") == "scalpel"
    with along(pen, tip, end) as L:
        bl = L * (0.32 if scalpel else 0.45)
        if scalpel:
            pen.smooth([(0, 0), (w * 0.42, bl * 0.45), (w * 0.3, bl), (-w * 0.18, bl), (-w * 0.12, bl * 0.3)], close=True)
        else:
            pen.poly([(0, 0), (w * 0.48, bl * 0.55), (w * 0.42, bl), (-w * 0.3, bl), (-w * 0.3, bl * 0.25)])
        pen.fill("steel")
        pen.line_to([(-w * 0.05, bl * 0.2), (-w * 0.05, bl * 0.9)], "white", max(1.0, w * 0.1), 0.7)
        band(pen, bl - w * 0.05, bl + w * 0.16, w * 0.8, w * 0.08)
        pen.fill("chrome")
        hw = w * (0.45 if scalpel else 0.66)
        band(pen, bl + w * 0.14, L, hw, hw * (0.2 if scalpel else 0.45))
        pen.fill(colour)
        if scalpel:
            for k in range(4):
                y = bl + (L - bl) * (0.45 + k * 0.09)
                pen.line_to([(-hw * 0.3, y), (hw * 0.3, y)], "ink_soft", max(1.0, pen.line * 0.5))
        pen.gloss(hw * 0.1, bl + w * 0.35, hw * 0.18, (L - bl) * 0.6, 0.5)
    pen.point("tip", *tip)


# ------------------------------------------------------------------ marker and pencil
@kind("marker")
def marker(pen, a):
    """A felt-tip skin marker (or "style": "pencil", a sharpened pencil) with
    its nib at "tip"; "part": "cap" draws only its cap, centred at "at"."""
    tip, end = _xy(a, "tip", (1.5, 1.5)), _xy(a, "end", (pen.w - 2, pen.h - 2))
    w = float(a.get("width", min(pen.w, pen.h) * 0.5))
    colour = a.get("colour", "teal")
    ink = a.get("ink", "navy")
    if a.get("part") == "cap":
        cx, cy = _xy(a, "at", (pen.w / 2, pen.h / 2))
        ln = float(a.get("length", max(pen.w, pen.h) * 0.8))
        dx, dy = end[0] - tip[0], end[1] - tip[1]
        d = math.hypot(dx, dy) or 1
        ux, uy = dx / d, dy / d
        t0, t1 = (cx - ux * ln / 2, cy - uy * ln / 2), (cx + ux * ln / 2, cy + uy * ln / 2)
        with along(pen, t0, t1) as L:
            band(pen, 0, L, w * 1.1, w * 0.35)
            pen.fill(colour)
            band(pen, L * 0.72, L * 0.84, w * 1.14, w * 0.1)
            pen.fill(ink)
            pen.rect(w * 0.3, L * 0.1, w * 0.18, L * 0.55, w * 0.09)
            pen.fill("chrome", width=pen.line * 0.6)
        return
    pencil = a.get("style") == "pencil"
    with along(pen, tip, end) as L:
        cone = w * float(a.get("cone", 1.5 if pencil else 1.1))
        if pencil:
            taper(pen, cone * 0.35, cone, w * 0.3, w)
            pen.fill("wood")
            taper(pen, 0, cone * 0.38, w * 0.05, w * 0.32)
            pen.fill("ink_soft")
        else:
            taper(pen, 0, cone * 0.45, w * 0.18, w * 0.42, w * 0.05)
            pen.fill(ink)
            taper(pen, cone * 0.4, cone, w * 0.5, w)
            pen.fill("grey")
        band(pen, cone, L, w, w * 0.3 if not pencil else 0)
        pen.fill(colour)
        if pencil:
            for k in (-1, 1):
                pen.line_to([(k * w * 0.18, cone + 2), (k * w * 0.18, L - 2)], darker(colour, 0.8), max(1, w * 0.06))
            band(pen, L - w * 0.55, L, w, w * 0.3)
            pen.fill("pink")
        else:
            band(pen, L * 0.78, L * 0.86, w * 1.02, 0)
            pen.fill(ink, width=pen.line * 0.7)
        pen.gloss(w * 0.12, cone + w * 0.3, w * 0.16, (L - cone) * 0.6, 0.5)
    pen.point("tip", *tip)


# ------------------------------------------------------------------ stitching needle
@kind("suture_needle")
def suture_needle(pen, a):
    """A curved stitching needle with its thread. With "holder" it is held
    in a needle holder that runs down to "end"; "swing" (degrees) turns the
    curved needle about the holder's jaws for the frames of a stitch."""
    tip = _xy(a, "tip", (1.5, 1.5))
    end = _xy(a, "end", (pen.w * 0.7, pen.h - 2))
    w = float(a.get("width", min(pen.w, pen.h) * 0.18))
    thread = a.get("thread", "blue")
    if not a.get("holder"):
        # a plain needle: point at tip, eye near end, thread hanging on
        with along(pen, tip, end) as L:
            pen.ctx.move_to(0, 0)
            pen.ctx.curve_to(w * 0.9, L * 0.3, w * 0.9, L * 0.7, 0, L * 0.92)
            pen.ctx.set_source_rgba(0.23, 0.18, 0.22, 1)
            pen.ctx.set_line_width(max(1.0, w * 0.45) + 2 * pen.line)
            pen.ctx.stroke()
            pen.ctx.move_to(0, 0)
            pen.ctx.curve_to(w * 0.9, L * 0.3, w * 0.9, L * 0.7, 0, L * 0.92)
            pen.ctx.set_source_rgba(0.88, 0.91, 0.94, 1)
            pen.ctx.set_line_width(max(1.0, w * 0.45))
            pen.ctx.stroke()
            pen.ellipse(0, L * 0.9, w * 0.22, w * 0.45)
            pen.fill("white", width=pen.line * 0.5)
            pen.line_to([(0, L * 0.9), (-w * 0.8, L * 0.96), (-w * 0.2, L * 0.99)], thread, max(1.0, w * 0.3))
        pen.point("tip", *tip)
        return
    swing = float(a.get("swing", 0))
    jaw = _xy(a, "jaw", (pen.w / 2, pen.h * 0.3))
    with along(pen, jaw, end) as L:
        for side in (-1, 1):
            pen.poly([(side * w * 0.1, 0), (side * w * 0.35, L * 0.12), (side * w * 0.25, L * 0.62),
                      (side * w * 0.02, L * 0.62)])
            pen.fill("steel", width=pen.line * 0.8)
            ring(pen, side * w * 0.9, L * 0.82, w * 0.75, L * 0.15, w * 0.3, a.get("colour", "gold"))
    # the curved needle: an arc from a little behind the jaws to its point
    r = math.hypot(tip[0] - jaw[0], tip[1] - jaw[1]) / (2 * math.sin(math.radians(70)))
    with pen.rotated(swing, jaw[0], jaw[1]):
        dx, dy = tip[0] - jaw[0], tip[1] - jaw[1]
        d = math.hypot(dx, dy) or 1
        h = math.sqrt(max(0.0, r * r - (d / 2) ** 2))
        cx, cy = (tip[0] + jaw[0]) / 2 + dy / d * h, (tip[1] + jaw[1]) / 2 - dx / d * h
        a0 = math.atan2(jaw[1] - cy, jaw[0] - cx)
        a1 = math.atan2(tip[1] - cy, tip[0] - cx)
        back = a0 + 0.35 if a0 > a1 else a0 - 0.35  # the eye end, past the jaws
        c = pen.ctx
        for colour_, width in (("ink", max(1.0, w * 0.28) + pen.line), ("steel", max(1.0, w * 0.28))):
            c.new_path()
            if a0 > a1:
                c.arc_negative(cx, cy, r, back, a1)
            else:
                c.arc(cx, cy, r, back, a1)
            c.set_line_width(width)
            c.set_source_rgba(*style.colour(colour_))
            c.stroke()
        ex, ey = cx + r * math.cos(back), cy + r * math.sin(back)
        pen.line_to([(ex, ey), (ex - w * 0.8, ey - w * 0.6), (ex - w * 0.2, ey - w * 1.4)], thread,
                    max(1.0, w * 0.18))
    if swing == 0:
        pen.point("tip", *tip)
