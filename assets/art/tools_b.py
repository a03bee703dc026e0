"""Surgery tools of the arm, knee and head rooms: cutters, drills, the
screwdriver and screws, the steel plate, needles with thread, bandages and
plasters, the knee brace, pluckers, tongs and grabbers, the laser pen, the
lamp and its light, and the x-ray viewer.

Where a level works at a part of a tool's picture (a blade, a needle's tip,
the jaws, a light point) that part is drawn at the place the level uses and
recorded with pen.point."""

import math

from . import kind
from .tools_b_shapes import (PLASTER_DESIGNS, bar, glow, grip, pattern, ring, screw_head, screw_side,
                             toothed_wheel, tube, wedge)


class fitted:
    """Draws a picture made for a w x h box (or the part x, y, w, h of it)
    into this pen's box, scaled, centred and perhaps turned by "turn"
    degrees (a tray icon showing the tool as it is held)."""

    def __init__(self, pen, *box, pad=0.06, turn=0):
        self.x, self.y, self.w, self.h = box if len(box) == 4 else (0, 0) + tuple(box)
        self.pen, self.pad, self.turn = pen, pad, turn

    def __enter__(self):
        pen = self.pen
        t = math.radians(self.turn)
        bw = abs(self.w * math.cos(t)) + abs(self.h * math.sin(t))
        bh = abs(self.w * math.sin(t)) + abs(self.h * math.cos(t))
        s = min(pen.w * (1 - 2 * self.pad) / bw, pen.h * (1 - 2 * self.pad) / bh)
        pen.ctx.save()
        pen.ctx.translate(pen.w / 2, pen.h / 2)
        pen.ctx.rotate(t)
        pen.ctx.scale(s, s)
        pen.ctx.translate(-self.x - self.w / 2, -self.y - self.h / 2)
        self.old = pen.line
        pen.line = pen.line / s * 0.8
        return s

    def __exit__(self, *exc):
        self.pen.ctx.restore()
        self.pen.line = self.old


def framed(pen, a):
    """The fitting a recipe asks for with "frame" (and "turn"), or None."""
    if not a.get("frame"):
        return None
    return fitted(pen, *a["frame"], turn=a.get("turn", 0))


def _n(p0, p1):
    dx, dy = p1[0] - p0[0], p1[1] - p0[1]
    d = math.hypot(dx, dy) or 1
    return (-dy / d, dx / d)


def _off(p, n, k):
    return (p[0] + n[0] * k, p[1] + n[1] * k)


# ---------------------------------------------------------------- pliers family
def pliers_arm(pen, pivot, tip, handle, side, a):
    """One arm of a crossed tool: its jaw from the pivot to one side of the
    tip and its handle from the pivot to the other side of the handle end."""
    jn = _n(pivot, tip)
    hn = _n(pivot, handle)
    jt = _off(tip, jn, side * a.get("open", 0))
    ht = _off(handle, hn, -side * a.get("spread", 10))
    jw = a.get("jaw_width", 10)
    hw = a.get("handle_width", 12)
    metal = a.get("metal", "steel")
    if "knee" in a:
        # a bent jaw: straight to the knee, then tapering to the tip
        kn = _off(a["knee"], _n(a["knee"], tip), side * a.get("open", 0) * 0.5)
        bar(pen, pivot, kn, jw * 1.3, metal)
        wedge(pen, kn, jt, jw * 1.3, jw * 0.6, metal)
    else:
        wedge(pen, pivot, jt, jw * 1.4, jw * 0.6, metal)
    if a.get("rings"):
        r = a["rings"]
        bar(pen, pivot, ht, hw, metal)
        ring(pen, ht[0] + hn[0] * -side * r * 0.3, ht[1] + hn[1] * -side * r * 0.3, r, r * 0.38,
             a.get("colour", metal))
    else:
        bar(pen, pivot, ht, hw, metal)
        # a coloured rubber sleeve on the outer part of the handle
        mid = (pivot[0] + (ht[0] - pivot[0]) * 0.35, pivot[1] + (ht[1] - pivot[1]) * 0.35)
        bar(pen, mid, ht, hw * 1.35, a.get("colour", "blue"))
    return jt


@kind("pliers")
def pliers(pen, a):
    """Pliers, pluckers, grabbers and pullers: two crossed arms turning on a
    pivot, jaws open or closed, perhaps holding another picture or a thorn.
    "tip", "pivot" and "handle" are picture pixels; "part" draws one arm only
    ("back" or "front") for a tool whose two arms are separate pictures."""
    ctx = framed(pen, a)
    if ctx:
        ctx.__enter__()
    pivot, tip, handle = a["pivot"], a["tip"], a["handle"]
    part = a.get("part", "both")
    jaws = []
    if part in ("both", "back"):
        jaws.append(pliers_arm(pen, pivot, tip, handle, -1, a))
    if "holding" in a:
        x, y, w, h = a["holding"]["box"]
        pen.picture(a["holding"]["picture"], (x, y, w, h))
    if a.get("thorn"):
        tx, ty = tip
        pen.poly([(tx - 5, ty + 6), (tx + 5, ty + 6), (tx + 1, ty - 16), (tx - 1, ty - 16)])
        pen.fill("brown")
    if part in ("both", "front"):
        jaws.append(pliers_arm(pen, pivot, tip, handle, 1, a))
    if part in ("both", "front"):
        pen.circle(pivot[0], pivot[1], a.get("jaw_width", 10) * 0.75)
        pen.fill("steel_dark")
    if ctx:
        ctx.__exit__()
    elif "point" in a:
        pen.point(a.get("point_name", "jaws"), *a["point"])


@kind("tweezers")
def tweezers(pen, a):
    """Tweezers: two springy arms joined at the back end, tips at "tip"."""
    ctx = framed(pen, a)
    if ctx:
        ctx.__enter__()
    base, tip = a["base"], a["tip"]
    n = _n(base, tip)
    gap = a.get("open", 8)
    w = a.get("width", 12)
    part = a.get("part", "both")
    for side in (-1, 1):
        if (part == "back" and side == 1) or (part == "front" and side == -1):
            continue
        if side == 1 and a.get("cotton"):
            cx, cy, r = a["cotton"]
            cotton(pen, cx, cy, r)
        end = _off(tip, n, side * gap / 2)
        mid = _off(((base[0] * 2 + tip[0]) / 3, (base[1] * 2 + tip[1]) / 3), n, side * (gap / 2 + w * 0.9))
        root = _off(base, n, side * w * 0.45)
        pen.poly([_off(root, n, -w / 2), _off(mid, n, -w / 2), _off(end, n, -w * 0.15),
                  _off(end, n, w * 0.15), _off(mid, n, w / 2), _off(root, n, w / 2)])
        pen.fill(a.get("colour", "steel"))
        pen.line_to([_off(root, n, side * -w * 0.1), mid], "white", max(1.0, w * 0.18), 0.6)
    if a.get("thorn"):
        tx, ty = tip
        pen.poly([(tx - 5, ty + 10), (tx + 5, ty + 10), (tx + 1, ty - 8), (tx - 1, ty - 8)])
        pen.fill("brown")
    if ctx:
        ctx.__exit__()
    elif "point" in a:
        pen.point("tips", *a["point"])


def cotton(pen, cx, cy, r):
    for k, (dx, dy) in enumerate(((-0.35, 0.1), (0.35, 0.1), (0, -0.3), (0, 0.25))):
        pen.circle(cx + dx * r, cy + dy * r, r * 0.62)
    pen.fill("white", line=True)


@kind("tongs")
def tongs(pen, a):
    """Tongs that hold a cut open: two curved blades around an opening that
    grows with "step", hinged on a frame ending in a ring handle at the left.
    The opening is left clear, so the cut shows through it."""
    ctx = framed(pen, a)
    if ctx:
        ctx.__enter__()
    cx, cy, rx, ry = a["hole"]
    t = 22
    c = pen.ctx
    # the two handles, scissors-like, from their finger rings at the left to
    # the hinge, held apart by a toothed catch; the lower ring is where the
    # level's tap lands
    hx, hy = a.get("ring", [22, 128])
    px = cx - rx - t + 2 if not a.get("hooks") else cx - 130
    col = a.get("colour", "purple")
    rings = [(hx + 4, cy + 56), (hx + 4, cy - 56)]
    for (rx_, ry_) in rings:
        bar(pen, (rx_ + 14, ry_ + (-8 if ry_ > cy else 8)), (px, cy), 14, "steel")
    catch_x = hx + 26
    pen.line_to([(catch_x, cy + 40), (catch_x, cy - 40)], "steel_dark", 6)
    for k in range(6):
        yy = cy - 30 + k * 12
        pen.line_to([(catch_x - 5, yy), (catch_x + 5, yy + 5)], "steel_dark", 3)
    for (rx_, ry_) in rings:
        ring(pen, rx_, ry_, 21, 9, col)
    if a.get("hooks"):
        # "hooks": two blades from the hinge rise to the picture's top edge,
        # where their hooked tips take the cut's two lips and pull them apart,
        # wider with each step (the hole's width); no ring round the cut
        spread = 12 + max(0.0, rx - 100) * 0.9
        top = a.get("hooks_top", 8)
        for side in (-1, 1):
            tip = (cx + side * spread, top + 8)
            bend = (cx + side * spread - 26, cy - 36) if side < 0 else (cx + spread - 22, cy + 10)
            pts = [(px, cy), bend, tip]
            pen.line_to(pts, "ink", 14 + pen.line * 2)
            pen.line_to(pts, "steel", 14)
            pen.line_to([(px + 12, cy - 2), bend], "white", 3, 0.55)
            hook = [tip, (tip[0] + side * 9, top), (tip[0] + side * 16, top + 8)]
            pen.line_to(hook, "ink", 6 + pen.line * 2)
            pen.line_to(hook, "steel", 6)
            if not ctx:
                pen.point("hook_%d" % ((side + 1) // 2), tip[0], tip[1])
        pen.circle(px, cy, 12)
        pen.fill(col)
        pen.circle(px, cy, 5)
        pen.fill("steel_dark")
        if ctx:
            ctx.__exit__()
        else:
            pen.point("handle", hx, hy)
        return
    for side in (-1, 1):
        # a curved blade along one half of the opening, its teeth biting in
        # (the two blades stop short of each other at the right: their tips
        # hook into the cut's far end)
        gap = 0.3
        a0, a1 = (math.pi * 1.0, math.pi * 2.0 - gap) if side == -1 else (gap, math.pi)
        # the widest steps leave little room: the blades keep inside the picture
        ox = max(rx + 3, min(rx + t, pen.w - 2 - cx))
        oy = max(ry + 3, min(ry + t, (cy - 2) if side == -1 else (pen.h - 2 - cy)))
        c.save()
        c.translate(cx, cy)
        c.scale(ox, oy)
        c.arc(0, 0, 1, a0, a1)
        c.restore()
        c.save()
        c.translate(cx, cy)
        c.scale(rx, ry)
        c.arc_negative(0, 0, 1, a1, a0)
        c.restore()
        c.close_path()
        pen.fill("steel")
        for k in range(6):
            ang = math.pi * (0.12 + 0.152 * k)
            x = cx - (rx + 2) * math.cos(ang)
            y = cy + side * (ry + 2) * math.sin(ang)
            pen.circle(x, y, 4)
            pen.fill("steel_dark", line=False)
        if oy - ry > 10:
            pen.gloss(cx - rx * 0.5, cy + side * (ry + (oy - ry) * 0.55) - 2, rx, 4, 0.6)
        # the blade's hooked tip, bent in over the cut
        tip_a = gap if side == 1 else -gap
        tx, ty = cx + (rx + (ox - rx) / 2) * math.cos(tip_a), cy + (ry + (oy - ry) / 2) * math.sin(tip_a)
        pen.line_to([(tx, ty), (tx - 10, ty - side * 14)], "ink", 11)
        pen.line_to([(tx, ty), (tx - 10, ty - side * 14)], "steel", 6)
    # the hinge the blades turn on, at the left of the opening
    pen.circle(cx - rx - t + 2, cy, 12)
    pen.fill(a.get("colour", "purple"))
    pen.circle(cx - rx - t + 2, cy, 5)
    pen.fill("steel_dark")
    if ctx:
        ctx.__exit__()
    else:
        pen.point("handle", hx, hy)


@kind("spreader")
def spreader(pen, a):
    """The skin spreader: a rake-toothed half, or both halves on their bar."""
    part = a.get("part", "half")
    col = a.get("colour", "grey")

    def half(x, y, w, h, flip):
        # a rake: a bar with hooked teeth along one side and a grip
        pen.rect(x, y + h * 0.25, w * 0.75, h * 0.32, h * 0.16)
        pen.fill("steel")
        grip(pen, x + w * 0.66, y + h * 0.12, w * 0.32, h * 0.58, col, 3, h * 0.2)
        for k in range(4):
            tx = x + w * (0.06 + 0.15 * k)
            ty0 = y + h * 0.5
            pen.poly([(tx, ty0), (tx + w * 0.08, ty0), (tx + w * 0.05, y + h * 0.95), (tx - w * 0.02, y + h * 0.82)])
            pen.fill("steel")

    if part == "half":
        half(2, 2, pen.w - 4, pen.h - 4, False)
        return
    with fitted(pen, 160, 200):
        bar(pen, (30, 20), (30, 180), 12, "steel_dark")
        for y in (22, 118):
            half(20, y, 135, 60, False)
        pen.circle(30, 100, 11)
        pen.fill(col)


@kind("roller")
def roller(pen, a):
    """The gel roller: a soft foam drum on a bent steel handle."""
    w, h = pen.w, pen.h
    bar(pen, (w * 0.62, h * 0.38), (w * 0.8, h * 0.62), 8, "steel")
    bar(pen, (w * 0.8, h * 0.62), (w * 0.92, h * 0.9), 8, "steel")
    grip(pen, w * 0.74, h * 0.6, w * 0.16, h * 0.36, a.get("colour", "mint"), 3)
    pen.rect(w * 0.06, h * 0.12, w * 0.6, h * 0.42, h * 0.2)
    pen.fill(a.get("colour", "mint"))
    for k in range(1, 5):
        x = w * (0.06 + 0.12 * k)
        pen.line_to([(x, h * 0.16), (x, h * 0.5)], "white", 2, 0.7)
    pen.gloss(w * 0.12, h * 0.17, w * 0.48, h * 0.06)


# ---------------------------------------------------------------- cutters
@kind("cutter")
def cutter(pen, a):
    """Cutters: the bone cutter with its spinning disc, the head cutter and
    the tooth cutter ("style"), and the disc itself ("style": "disc")."""
    st = a.get("style", "bone")
    if st == "disc":
        toothed_wheel(pen, pen.w / 2, pen.h / 2, min(pen.w, pen.h) / 2 - 2, 12, a.get("angle", 0), "chrome")
        return
    if st == "bone":
        if a.get("panel"):
            with fitted(pen, 170, 200):
                toothed_wheel(pen, 87, 93, 43, 12, 0, "chrome")
                _bone_cutter(pen, a)
            return
        _bone_cutter(pen, a)
        pen.point("blade", 167, 3)
        return
    if st == "head":
        # the scalpel: a curved steel blade whose point is at the top-left
        # corner, where it cuts, on a long flat handle to the lower right
        tx, ty = 2.5, 2.5
        ang = math.degrees(math.atan2(pen.h - 12 - ty, pen.w - 10 - tx))
        length = math.hypot(pen.w - 10 - tx, pen.h - 12 - ty)
        with pen.rotated(ang, tx, ty):
            def at(x, y):
                return (tx + x, ty + y)
            blade = length * 0.3
            pen.smooth([at(0, 0), at(blade * 0.45, 11), at(blade * 0.9, 10), at(blade, 6), at(blade, -5),
                        at(blade * 0.5, -3)], close=True)
            pen.fill("chrome")
            pen.line_to([at(blade * 0.25, 1.5), at(blade * 0.85, 2)], "white", 2, 0.8)
            pen.rect(tx + blade - 1, ty - 5, 12, 10, 3)
            pen.fill("steel_dark")
            hx = blade + 10
            pen.rect(tx + hx, ty - 9, length - hx, 18, 8)
            pen.fill(a.get("colour", "grey"))
            for k in range(5):
                x = hx + (length - hx) * (0.4 + k * 0.1)
                pen.line_to([at(x, -6), at(x, 6)], "ink_soft", 2)
            pen.gloss(tx + hx + 6, ty - 6, (length - hx) * 0.3, 3, 0.5)
        pen.point("blade", 2, 2)
        return
    if st == "tooth":
        if a.get("panel"):
            with fitted(pen, 240, 640):
                _tooth_cutter(pen, a)
            return
        _tooth_cutter(pen, a)
        pen.point("blade", 3, 552)


def _bone_cutter(pen, a):
    # handle at the lower left, a guard over the disc, an arm to the blade
    # at the top-right corner; the disc (another picture) turns behind
    import cairo
    c = pen.ctx
    bar(pen, (92, 86), (158, 16), 14, "steel")
    wedge(pen, (146, 26), (168, 2), 18, 5, "chrome")
    c.save()
    c.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    c.arc(87, 93, 54, math.pi * 0.75, math.pi * 1.55)
    c.arc_negative(87, 93, 44, math.pi * 1.55, math.pi * 0.75)
    c.close_path()
    pen.fill(a.get("colour", "orange"))
    c.restore()
    grip(pen, 20, 120, 40, 78, a.get("colour", "orange"), 4)
    bar(pen, (50, 126), (84, 96), 16, "steel_dark")
    pen.circle(87, 93, 12)
    pen.fill("steel_dark")
    pen.circle(87, 93, 5)
    pen.fill("chrome")


def _tooth_cutter(pen, a):
    # a slim handle from the top right down to a hooked blade at the lower left
    bar(pen, (205, 24), (120, 300), 40, a.get("colour", "teal"))
    for k in range(5):
        y = 60 + k * 45
        x = 205 - (205 - 120) * (y - 24) / 276.0
        pen.line_to([(x - 16, y - 4), (x + 16, y + 4)], "ink_soft", 3)
    bar(pen, (120, 300), (56, 520), 16, "steel")
    wedge(pen, (62, 510), (3, 552), 22, 4, "chrome")


# ---------------------------------------------------------------- screws
@kind("screw")
def screw(pen, a):
    """A screw or bolt seen from above (slot turned by "angle") or from the side."""
    if a.get("view", "top") == "side":
        screw_side(pen, pen.w / 2, 2, pen.h - 2, pen.w * 0.4, a.get("metal", "steel"))
        return
    r = min(pen.w, pen.h) / 2 - pen.line
    screw_head(pen, pen.w / 2, pen.h / 2, r, a.get("angle", 0), a.get("metal", "steel"), a.get("slot", "line"))


@kind("screwdriver")
def screwdriver(pen, a):
    """Screwdrivers: a flat tip, a long shaft and a chunky ridged handle
    ("style": "flat"), or the dentist's long driver carrying a screw at its
    lower end, drawn as the shaft ("part": "shaft") and the grip laid over it
    ("part": "grip")."""
    if a.get("style", "flat") == "implant":
        if a.get("frame"):
            with framed(pen, a):
                _implant_driver(pen, a, "shaft")
                _implant_driver(pen, a, "grip")
            return
        _implant_driver(pen, a, a.get("part", "shaft"))
        return
    tip = a.get("tip", [5, 1])
    top, bottom = a.get("handle", [150, 330])
    hx = a.get("handle_x", 56)
    hw = a.get("handle_width", 46)
    bar(pen, (tip[0] + 3, tip[1] + 6), (hx, top + 6), 11, "steel")
    wedge(pen, (tip[0] + 6, tip[1] + 16), tuple(tip), 12, 3, "chrome")
    pen.rect(hx - hw / 2 - 4, top - 4, hw + 8, 22, 8)
    pen.fill("steel_dark")
    grip(pen, hx - hw / 2, top + 14, hw, bottom - top - 14, a.get("colour", "yellow"), 5)
    pen.point("tip", *tip)


def _implant_driver(pen, a, part):
    # the handle from the top down to the middle, a shaft bending to the
    # screw whose point is at the lower right
    # ("short": the whole driver along the shaft's line, below row 900)
    tip = a.get("tip", [683, 1846])
    dx, dy = tip[0] - 200, tip[1] - 900
    d = math.hypot(dx, dy)
    ux, uy = dx / d, dy / d
    along = lambda t: (200 + ux * t, 900 + uy * t)  # noqa: E731
    if part == "shaft":
        sx, sy = tip[0] - dx / d * 150, tip[1] - dy / d * 150
        if a.get("short"):
            tube(pen, [along(64), along(450)], 70, "steel", smooth=False)
            bar(pen, along(440), (sx, sy), 34, "steel")
        else:
            tube(pen, [(100, 30), (200, 900)], 70, "steel", smooth=False)
            bar(pen, (200, 900), (sx, sy), 34, "steel")
        with pen.rotated(math.degrees(math.atan2(dy, dx)) - 90, sx, sy):
            screw_side(pen, sx, sy, sy + 150, 34, "gold", head=True)
        pen.point("screw", *tip)
        return
    if a.get("short"):
        tube(pen, [along(96), along(420)], 96, a.get("colour", "teal"), smooth=False)
        for k in range(4):
            x, y = along(130 + k * 80)
            pen.line_to([(x - 40 * uy, y + 40 * ux), (x + 40 * uy, y - 40 * ux)], "ink_soft", 4)
        return
    tube(pen, [(112, 80), (200, 840)], 96, a.get("colour", "teal"), smooth=False)
    for k in range(7):
        y = 160 + k * 95
        x = 112 + (200 - 112) * (y - 80) / 760.0
        pen.line_to([(x - 40, y), (x + 40, y + 8)], "ink_soft", 4)


@kind("steel_plate")
def steel_plate(pen, a):
    """A steel plate for a mended bone, with holes where the screws go."""
    holes = a.get("holes", [])
    y, h = a.get("band", [pen.h * 0.28, pen.h * 0.44])
    if a.get("ends"):
        # a plate lying aslant along the bone, "ends" the middles of its two
        # rounded ends, "band" [_, thickness]
        (x0, y0), (x1, y1) = a["ends"]
        bar(pen, (x0, y0), (x1, y1), h, "steel")
    else:
        pen.rect(4, y, pen.w - 8, h, h / 2)
        pen.fill("steel")
        pen.gloss(14, y + h * 0.12, pen.w - 28, h * 0.14)
    for k, (x, yy) in enumerate(holes):
        pen.point("hole_%d" % k, x, yy)
        # where a bolt goes: the hole and its countersunk rim
        r = h * 0.32
        pen.region("holes", [(x + r * math.cos(t * math.pi / 4), yy + r * math.sin(t * math.pi / 4))
                             for t in range(8)])
        ring(pen, x, yy, h * 0.32, h * 0.12, "steel_dark")
        pen.circle(x, yy, h * 0.2)
        pen.fill("ink_soft", line=False, shine=False)
    for k, (x, yy) in enumerate(a.get("screws", [])):
        screw_head(pen, x, yy, 11, 30 * k, "chrome")


# ---------------------------------------------------------------- needles and thread
@kind("suture")
def suture(pen, a):
    """A curved suture needle with its thread trailing in a wave ("frame"
    moves the wave); the point is at "tip"."""
    tip = a.get("tip", [1, 1])
    eye = a["eye"]
    bend = a["bend"]
    w = a.get("width", 6)
    phase = a.get("frame", 0) * math.pi / 2
    thread = a.get("thread", "blue")
    end = a["thread_end"]
    # the thread from the eye to its end, in a soft wave
    pts = []
    n = 12
    for k in range(n + 1):
        t = k / n
        x = eye[0] + (end[0] - eye[0]) * t + math.sin(t * math.pi * 2.2 + phase) * a.get("wave", 14) * t
        y = eye[1] + (end[1] - eye[1]) * t
        pts.append((x, y))
    pen.smooth(pts, close=False)
    pen.ctx.set_source_rgba(*_col(thread))
    pen.ctx.set_line_width(max(2.0, w * 0.6))
    pen.ctx.stroke()
    # the needle: a curve from the point round to the eye
    c = pen.ctx
    for width, col in ((w + 2 * pen.line, "ink"), (w, "steel")):
        c.move_to(*tip)
        c.curve_to(bend[0], bend[1], bend[0], bend[1], eye[0], eye[1])
        c.set_source_rgba(*_col(col))
        c.set_line_width(width)
        c.stroke()
    c.move_to(tip[0] + 2, tip[1] + 2)
    c.curve_to(bend[0] - 2, bend[1], bend[0] - 2, bend[1], eye[0] - 2, eye[1])
    c.set_source_rgba(1, 1, 1, 0.6)
    c.set_line_width(max(1.0, w * 0.25))
    c.stroke()
    d = math.hypot(bend[0] - tip[0], bend[1] - tip[1]) or 1
    ux, uy = (bend[0] - tip[0]) / d, (bend[1] - tip[1]) / d
    wedge(pen, (tip[0] + ux * w * 2.2, tip[1] + uy * w * 2.2), tuple(tip), w * 1.1, 1.5, "chrome")
    pen.circle(eye[0], eye[1], w * 0.9)
    pen.fill("steel")
    pen.circle(eye[0], eye[1], w * 0.35)
    pen.fill(thread, line=False)
    pen.point("tip", *tip)


def _col(name, alpha=1.0):
    from .style import colour

    return colour(name, alpha)


@kind("stitched_cut")
def stitched_cut(pen, a):
    """A closed cut with stitches across it, or one stitch on its own."""
    if a.get("single"):
        pen.line_to([(4, pen.h / 2 + 1), (pen.w - 4, pen.h / 2 - 1)], a.get("colour", "navy"), pen.h * 0.45)
        for x in (4, pen.w - 4):
            pen.circle(x, pen.h / 2, pen.h * 0.3)
            pen.fill("navy", line=False)
        return
    cx = pen.w / 2
    path = [tuple(p) for p in a.get("path", [(cx, 8), (cx + 3, pen.h / 2), (cx - 2, pen.h - 8)])]
    for colour, width, alpha in (("blush", 9, 1.0), ("blood", 3, 0.7)):
        pen.smooth(path, close=False)
        pen.ctx.set_source_rgba(*_col(colour, alpha))
        pen.ctx.set_line_width(width)
        pen.ctx.stroke()
    # stitches every 22 pixels down the cut, each square across it
    y0, y1 = path[0][1], path[-1][1]
    k, n = y0 + 8, 0
    while k < y1 - 2:
        # the cut's x at this height, between the two path points around it
        for (ax, ay), (bx, by) in zip(path, path[1:]):
            if ay <= k <= by:
                x = ax + (bx - ax) * (k - ay) / max(by - ay, 1e-6)
                dx, dy = bx - ax, by - ay
                break
        ln = math.hypot(dx, dy) or 1
        nx, ny = dy / ln * 16, -dx / ln * 16
        pen.line_to([(x - nx, k - ny - 4), (x + nx, k + ny + 4)], "navy", 4)
        pen.point("stitch_%d" % n, x, k)
        k += 22
        n += 1


# ---------------------------------------------------------------- bandages, plasters, brace
@kind("bandage")
def bandage(pen, a):
    """Bandages: rolls for the tray, a strip with a pad, a used strip, a
    plaster pad, the wrap round a head and the strips cut off it."""
    form = a.get("form", "strip")
    col = a.get("colour", "cream")
    w, h = pen.w, pen.h
    if form == "rolls":
        for (x, y, r) in ((w * 0.32, h * 0.55, h * 0.36), (w * 0.7, h * 0.6, h * 0.3)):
            pen.rect(x - r, y - r * 0.9, r * 2, r * 1.8, r * 0.5)
            pen.fill("white")
            pen.ellipse(x, y - r * 0.9, r, r * 0.35)
            pen.fill("cream")
            pen.ellipse(x, y - r * 0.9, r * 0.35, r * 0.12)
            pen.fill(col)
            pen.line_to([(x - r, y + r * 0.2), (x + r, y + r * 0.2)], "ink_soft", 1.5)
        pen.rect(w * 0.72, h * 0.12, w * 0.22, h * 0.3, 6)
        pen.fill(col)
        return
    if form in ("strip", "used"):
        pen.rect(3, h * 0.14, w - 6, h * 0.72, h * 0.3)
        pen.fill(a.get("tape", "skin_light"))
        pen.rect(w * 0.3, h * 0.2, w * 0.4, h * 0.6, h * 0.12)
        pen.fill("white")
        if form == "used":
            pen.ellipse(w * 0.5, h * 0.5, w * 0.12, h * 0.18)
            pen.fill("blood", 0.55, line=False)
        for x in (w * 0.14, w * 0.2, w * 0.8, w * 0.86):
            pen.circle(x, h * 0.5, 1.8)
            pen.fill("ink_soft", line=False, shine=False)
        return
    if form == "pad":
        pen.rect(3, 3, w - 6, h - 6, h * 0.25)
        pen.fill(a.get("tape", "skin_light"))
        pen.rect(w * 0.25, h * 0.18, w * 0.5, h * 0.64, h * 0.14)
        pen.fill("white")
        for k in range(3):
            pen.line_to([(w * 0.3, h * (0.35 + 0.15 * k)), (w * 0.7, h * (0.35 + 0.15 * k))], "grey", 2)
        return
    if form == "wrap":
        # a soft gauze cap with its wound round layers
        pen.ellipse(w / 2, h / 2, w / 2 - 4, h / 2 - 4)
        pen.fill("white")
        c = pen.ctx
        c.save()
        pen.ellipse(w / 2, h / 2, w / 2 - 4, h / 2 - 4)
        c.clip()
        for k in range(-4, 6):
            pen.line_to([(0, h * 0.5 + k * h * 0.12 - 30), (w, h * 0.5 + k * h * 0.12 + 30)], "grey", 3, 0.6)
        c.restore()
        pen.rect(w * 0.36, h * 0.36, w * 0.28, h * 0.28, 14)
        pen.fill("cream")
        return
    if form == "piece" and a.get("along"):
        # a strip of tape laid over the crown from one end to the other
        # ("along", pixels; its ends cut square), with a pad in the middle:
        # the scissors cut it along its length
        (x0, y0), (x1, y1) = a["along"]
        sw = a.get("width", 64)
        ln = math.hypot(x1 - x0, y1 - y0) or 1
        mx, my = (x0 + x1) / 2, (y0 + y1) / 2
        ang = math.degrees(math.atan2(y1 - y0, x1 - x0))
        with pen.rotated(ang, mx, my):
            pen.rect(mx - ln / 2, my - sw / 2, ln, sw, 6)
            pen.fill(a.get("tape", "skin_light"))
            for end in (-1, 1):  # the snipped ends, a little frayed
                ex = mx + end * ln / 2
                pen.line_to([(ex - end * 5, my - sw / 2 + 4), (ex - end * 5, my + sw / 2 - 4)], "ink_soft", 1.5, 0.5)
            pen.rect(mx - sw * 0.55, my - sw * 0.38, sw * 1.1, sw * 0.76, 8)
            pen.fill("white")
            for x in (mx - ln * 0.38, mx - ln * 0.28, mx + ln * 0.28, mx + ln * 0.38):
                for y in (my - sw * 0.16, my + sw * 0.16):
                    pen.circle(x, y, 2.5)
                    pen.fill("ink_soft", line=False, shine=False)
        return
    if form == "piece":
        with pen.rotated(a.get("angle", 0), w / 2, h / 2):
            pen.rect(w * 0.06, h * 0.3, w * 0.88, h * 0.4, h * 0.16)
            pen.fill(a.get("tape", "skin_light"))
            pen.rect(w * 0.38, h * 0.34, w * 0.24, h * 0.32, 10)
            pen.fill("white")
            for x in (w * 0.15, w * 0.25, w * 0.75, w * 0.85):
                for y in (h * 0.42, h * 0.58):
                    pen.circle(x, y, 2.5)
                    pen.fill("ink_soft", line=False, shine=False)


@kind("plaster")
def plaster(pen, a):
    """The chooser's plasters: six designs (stripes, dots, stars, hearts,
    zigzags, smiles), as a round thumb, as a strip on the arm, or as the
    pack in the tray ("form": thumb, strip, pack)."""
    form = a.get("form", "strip")
    pat, base, ink = PLASTER_DESIGNS[int(a.get("design", 1))]
    w, h = pen.w, pen.h
    c = pen.ctx

    def strip(x, y, sw, sh, angle=0):
        with pen.rotated(angle, x + sw / 2, y + sh / 2):
            pen.rect(x, y, sw, sh, sh * 0.45)
            pen.fill(base, line=False)
            c.save()
            pen.rect(x, y, sw, sh, sh * 0.45)
            c.clip()
            pattern(pen, pat, (x, y, sw, sh), ink)
            c.restore()
            pen.rect(x + sw * 0.36, y + sh * 0.16, sw * 0.28, sh * 0.68, sh * 0.14)
            pen.fill("white")
            pen.rect(x, y, sw, sh, sh * 0.45)
            pen.stroke()
            pen.gloss(x + sh * 0.4, y + sh * 0.1, sw - sh * 0.8, sh * 0.1, 0.4)

    if form == "thumb":
        pen.circle(w / 2, h / 2, w / 2 - 4)
        pen.fill("panel")
        strip(w * 0.12, h * 0.36, w * 0.76, h * 0.28, -30)
    elif form == "pack":
        for k, d in enumerate((3, 2, 1)):
            p2, b2, i2 = PLASTER_DESIGNS[d]
            pen.rect(16 + k * 10, 12 + k * 12, w - 52, h - 44, 14)
            pen.fill(b2)
        strip(w * 0.18, h * 0.45, w * 0.64, h * 0.34, -6)
        if a.get("held"):
            pen.line_to([(w * 0.2, h * 0.3), (w * 0.8, h * 0.3)], "white", 3, 0.8)
    else:
        strip(4, h * 0.12, w - 8, h * 0.76)


@kind("knee_brace")
def knee_brace(pen, a):
    """The knee brace: a padded sleeve with two straps and a hinge each side,
    a round opening over the knee cap."""
    import cairo
    w, h = pen.w, pen.h
    col = a.get("colour", "orange")
    c = pen.ctx
    c.save()
    c.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    pen.smooth([(w * 0.2, 12), (w * 0.8, 12), (w * 0.86, h * 0.5), (w * 0.8, h - 12), (w * 0.2, h - 12),
                (w * 0.14, h * 0.5)])
    pen.ellipse(w / 2, h / 2, w * 0.13, h * 0.15)
    pen.fill(col)
    c.restore()
    ring(pen, w / 2, h / 2, w * 0.15, w * 0.035, "navy")
    for y in (h * 0.12, h * 0.78):
        pen.rect(w * 0.08, y, w * 0.84, h * 0.11, 10)
        pen.fill("navy")
        pen.rect(w * 0.7, y + 5, w * 0.14, h * 0.11 - 10, 5)
        pen.fill("grey")
    for x in (w * 0.15, w * 0.85):
        bar(pen, (x, h * 0.28), (x, h * 0.72), 16, "steel")
        pen.circle(x, h / 2, 15)
        pen.fill("steel_dark")
    pen.gloss(w * 0.28, h * 0.27, w * 0.44, 8, 0.35)


# ---------------------------------------------------------------- lights
@kind("laser")
def laser(pen, a):
    """The laser pen: a slim body with a glowing nose, aimed along "aim";
    the beam ("style": "beam") and its light spot ("style": "spot")."""
    st = a.get("style", "pen")
    col = a.get("colour", "purple")
    if st == "spot":
        glow(pen, pen.w / 2, pen.h / 2, min(pen.w, pen.h) / 2, a.get("light", "red"))
        return
    if st == "beam":
        # a flickering burst of red light ("frame" swaps the rays)
        cx, cy = pen.w / 2, pen.h / 2
        glow(pen, cx, cy, min(pen.w, pen.h) / 2, a.get("light", "red"))
        n = 8
        for k in range(n):
            ang = math.radians(k * 360 / n + a.get("frame", 0) * 22.5)
            r = min(pen.w, pen.h) * (0.48 if k % 2 == 0 else 0.34)
            pen.line_to([(cx, cy), (cx + r * math.cos(ang), cy + r * math.sin(ang))], "white", 3, 0.8)
        return
    if st == "panel":
        with fitted(pen, 150, 300):
            _laser_pen(pen, (26, 6), (140, 200), col)
            glow(pen, 26, 6, 24, "red")
        return
    if "handle_end" in a:
        bar(pen, tuple(a["tail"]), tuple(a["handle_end"]), a.get("width", 30) * 1.3, col)
        grip(pen, a["handle_end"][0] - a.get("width", 30) * 0.6, a["tail"][1] + 120, a.get("width", 30) * 1.2,
             500, "navy", 8)
    _laser_pen(pen, a["nose"], a["tail"], col, a.get("width", 30))
    pen.point("nose", *a["nose"])


def _laser_pen(pen, nose, tail, col, width=30):
    wedge(pen, nose, (nose[0] + (tail[0] - nose[0]) * 0.3, nose[1] + (tail[1] - nose[1]) * 0.3), width * 0.3,
          width * 0.75, "steel")
    start = (nose[0] + (tail[0] - nose[0]) * 0.28, nose[1] + (tail[1] - nose[1]) * 0.28)
    bar(pen, start, tail, width, col)
    mid = (nose[0] + (tail[0] - nose[0]) * 0.6, nose[1] + (tail[1] - nose[1]) * 0.6)
    pen.circle(mid[0], mid[1], width * 0.3)
    pen.fill("red")
    pen.circle(nose[0], nose[1], max(4, width * 0.2))
    pen.fill("red")


@kind("surgery_lamp")
def surgery_lamp(pen, a):
    """Lamps: the knee room's lamp on its arm (off or on, "on"), the lamp
    held over the knee with its light point at the bottom, and the tray icon."""
    st = a.get("style", "switch")
    on = a.get("on", False)
    col = a.get("colour", "red")
    w, h = pen.w, pen.h
    if st == "switch":
        # a wall arm at the upper left, a shade at the lower right, a switch button
        # (its light, another picture, hangs from the shade's lower right).
        # "shade": where the arm ends and the shade hangs; "shade_scale" its size
        # (a shorter arm keeps the shade clear of what the level lays beside it)
        sx, sy = a.get("shade", (214, 92))
        k = a.get("shade_scale", 1.0)
        bar(pen, (20, 30), (sx - 46 * k, sy - 40 * k), 16, "steel")
        bar(pen, (sx - 46 * k, sy - 40 * k), (sx, sy), 14, "steel")
        pen.circle(20, 30, 16)
        pen.fill("steel_dark")
        with pen.rotated(20, sx, sy):
            pen.poly([(sx - 28 * k, sy - 6 * k), (sx + 28 * k, sy - 6 * k), (sx + 48 * k, sy + 76 * k),
                      (sx - 48 * k, sy + 76 * k)])
            pen.fill(col)
            pen.ellipse(sx, sy + 76 * k, 48 * k, 8 * k)
            pen.fill("yellow" if on else "grey")
            pen.gloss(sx - 22 * k, sy + 2 * k, 42 * k, 8 * k)
        # the middle of the shade's opening, turned with it
        t = math.radians(20)
        pen.point("shade", sx - 76 * k * math.sin(t), sy + 76 * k * math.cos(t))
        pen.rect(40, 52, 40, 30, 8)
        pen.fill("white")
        pen.circle(60 if not on else 68, 67, 9)
        pen.fill("green" if on else "red")
        return
    if st == "held":
        # a long arm from the right to the lamp head at the lower left; its
        # light point is the middle of the head's bottom edge
        lx = a.get("light_x", 73)
        # "reach": where the arm ends, so that it stays on the screen where
        # the level leaves the lamp
        end = a.get("reach", w - 20)
        bar(pen, (end, 40), (lx + 60, 60), 24, col)
        grip(pen, end - 170, 20, 170, 42, "navy", 6, 20)
        pen.poly([(lx - 55, 70), (lx + 55, 70), (lx + 70, h - 8), (lx - 70, h - 8)])
        pen.fill(col)
        pen.ellipse(lx, h - 8, 70, 7)
        pen.fill("yellow")
        glow(pen, lx, h - 8, 40, "yellow")
        pen.gloss(lx - 40, 80, 80, 10)
        pen.point("light", lx, h)
        return
    # the tray icon: the lamp standing on its foot
    bar(pen, (w * 0.3, h * 0.9), (w * 0.3, h * 0.35), 14, "steel")
    bar(pen, (w * 0.3, h * 0.35), (w * 0.6, h * 0.22), 12, "steel")
    pen.ellipse(w * 0.3, h * 0.92, w * 0.22, h * 0.05)
    pen.fill("steel_dark")
    pen.poly([(w * 0.5, h * 0.14), (w * 0.8, h * 0.14), (w * 0.94, h * 0.46), (w * 0.36, h * 0.46)])
    pen.fill(col)
    pen.ellipse(w * 0.65, h * 0.46, w * 0.29, h * 0.04)
    pen.fill("yellow")


@kind("lamp_light")
def lamp_light(pen, a):
    """A soft cone of lamp light, narrow at the top, fading as it widens."""
    import cairo
    w, h = pen.w, pen.h
    top = a.get("top", 0.18)
    col = _col(a.get("light", "yellow"))
    if a.get("apex"):
        # the light of a lamp whose shade is at "apex" (pixels), filling the
        # room round it, brightest near the lamp
        ax, ay = a["apex"]
        g = cairo.RadialGradient(ax, ay, 10, ax, ay, max(w, h) * 0.8)
        g.add_color_stop_rgba(0, col[0], col[1], col[2], a.get("alpha", 0.6))
        g.add_color_stop_rgba(1, col[0], col[1], col[2], a.get("alpha", 0.6) * a.get("fade", 0.45))
        c = pen.ctx
        c.rectangle(0, 0, w, h)
        c.set_source(g)
        c.fill()
        pen.point("lamp", ax, ay)
        return
    g = cairo.LinearGradient(0, 0, 0, h)
    alpha = a.get("alpha", 0.45)
    g.add_color_stop_rgba(0, col[0], col[1], col[2], alpha)
    g.add_color_stop_rgba(1, col[0], col[1], col[2], alpha * 0.2)
    c = pen.ctx
    pen.smooth([(w * (0.5 - top / 2), 0), (w * (0.5 + top / 2), 0), (w * 0.98, h * 0.82), (w * 0.5, h),
                (w * 0.02, h * 0.82)])
    c.set_source(g)
    c.fill()


@kind("xray_viewer")
def xray_viewer(pen, a):
    """The x-ray viewer: a round frame on a handle; the window inside is
    left clear so the bones drawn under it show. "style": "icon" for the
    tray, "brush" for the round patch the viewer clears."""
    st = a.get("style", "held")
    w, h = pen.w, pen.h
    col = a.get("colour", "purple")
    if st == "brush":
        pen.circle(w / 2, h / 2, min(w, h) / 2)
        pen.fill(a.get("colour", "navy"), line=False, shine=False)
        return
    if st == "icon":
        with fitted(pen, 260, 320):
            _xray_frame(pen, col, True)
        return
    _xray_frame(pen, col, False)
    pen.point("window", 130, 200)


def _xray_frame(pen, col, icon):
    # a round screen held at its bottom edge, a carrying handle on top
    import cairo
    c = pen.ctx
    bar(pen, (130, 84), (130, 14), 40, col)
    pen.rect(96, 6, 68, 22, 10)
    pen.fill("navy")
    if icon:
        pen.circle(130, 200, 100)
        pen.fill("navy")
        # a knee's bones glowing on the screen
        bar(pen, (122, 110), (126, 184), 30, "sky", gloss=False)
        bar(pen, (126, 218), (120, 292), 28, "sky", gloss=False)
        pen.circle(150, 200, 18)
        pen.fill("sky")
    c.save()
    c.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    pen.circle(130, 200, 114)
    pen.circle(130, 200, 100)
    pen.fill(col)
    c.restore()
    pen.gloss(70, 92, 120, 7, 0.5)
    pen.rect(112, 306, 36, 12, 6)
    pen.fill("navy")
