"""The patient's open mouth in the teeth level: its inside, throat, tongue,
lips and gums, the teeth (clean, stained, pulled, drilled and the new ones
the child picks), the tonsils, and the plier biting a row of teeth."""

import math
import random

from . import kind
from .body_shapes import darker, lighter, soft_spot, tooth, tooth_path

# the new teeth the child picks from the panel: a colour and a decoration
DESIGNS = {
    1: {"colour": "tooth"},
    2: {"colour": "gold", "deco": "shine"},
    3: {"colour": "steel", "deco": "shine"},
    4: {"colour": "#ffd1e0", "deco": "heart"},
    5: {"colour": "#cfe8ff", "deco": "star"},
    6: {"colour": "tooth", "deco": "braces"},
    7: {"colour": "#d9f5c8", "deco": "dots"},
    8: {"colour": "tooth", "deco": "rainbow"},
    9: {"colour": "#e6d6ff", "deco": "gem"},
    10: {"colour": "#fff0c8", "deco": "crown"},
}


def _star(pen, cx, cy, r, points=5):
    pts = []
    for i in range(points * 2):
        rr = r if i % 2 == 0 else r * 0.45
        t = -math.pi / 2 + i * math.pi / points
        pts.append((cx + math.cos(t) * rr, cy + math.sin(t) * rr))
    pen.poly(pts)


def _heart(pen, cx, cy, r):
    c = pen.ctx
    c.move_to(cx, cy + r * 0.9)
    c.curve_to(cx - r * 1.4, cy - r * 0.1, cx - r * 0.6, cy - r * 1.1, cx, cy - r * 0.35)
    c.curve_to(cx + r * 0.6, cy - r * 1.1, cx + r * 1.4, cy - r * 0.1, cx, cy + r * 0.9)
    c.close_path()


def _decorate(pen, deco, x, y, w, h, down):
    """A design's mark on the face of one tooth (its box)."""
    cx, cy = x + w / 2, y + h * (0.62 if not down else 0.38)
    r = min(w, h) * 0.2
    lw = max(1.0, pen.line * 0.7)
    if deco == "heart":
        _heart(pen, cx, cy, r)
        pen.fill("red", width=lw)
    elif deco == "star":
        _star(pen, cx, cy, r * 1.2)
        pen.fill("yellow", width=lw)
    elif deco == "dots":
        for dx, dy in ((-0.5, -0.4), (0.5, -0.1), (-0.2, 0.5)):
            pen.circle(cx + dx * r * 1.4, cy + dy * r * 1.4, r * 0.35)
            pen.fill("green", width=lw)
    elif deco == "gem":
        pen.poly([(cx, cy - r), (cx + r * 0.8, cy), (cx, cy + r), (cx - r * 0.8, cy)])
        pen.fill("purple", width=lw)
        pen.gloss(cx - r * 0.3, cy - r * 0.5, r * 0.3, r * 0.3, 0.8)
    elif deco == "braces":
        pen.rect(x - 1, cy - r * 0.25, w + 2, r * 0.5)
        pen.fill("steel_dark", width=lw)
        pen.rect(cx - r * 0.55, cy - r * 0.55, r * 1.1, r * 1.1, r * 0.2)
        pen.fill("chrome", width=lw)
    elif deco == "rainbow":
        for i, col in enumerate(("red", "orange", "yellow", "green", "blue")):
            pen.rect(x + w * 0.12, cy - r * 1.2 + i * r * 0.5, w * 0.76, r * 0.5)
            pen.fill(col, line=False, shine=False)
    elif deco == "crown":
        pts = [(cx - r, cy + r * 0.5), (cx - r, cy - r * 0.4), (cx - r * 0.5, cy), (cx, cy - r * 0.7),
               (cx + r * 0.5, cy), (cx + r, cy - r * 0.4), (cx + r, cy + r * 0.5)]
        pen.poly(pts)
        pen.fill("gold", width=lw)


def _tooth_in(pen, x, y, w, h, design=None, down=False, roots=True, colour=None, alpha=1.0):
    d = DESIGNS.get(int(design), DESIGNS[1]) if design else DESIGNS[1]
    col = colour or d["colour"]
    c = pen.ctx
    tooth(pen, x, y, w, h, col, roots=roots, down=down, alpha=alpha)
    if d.get("deco") and d["deco"] != "shine":
        c.save()
        tooth_path(pen, x, y, w, h, roots, down)
        c.clip()
        _decorate(pen, d["deco"], x, y, w, h, down)
        c.restore()
        tooth_path(pen, x, y, w, h, roots, down)
        pen.stroke()


@kind("tooth")
def tooth_kind(pen, a):
    """One tooth filling its picture: "design" a new tooth's look, "stain"
    yellow patches, "height" of a tooth drilled down, "down" when its bite
    points up (a lower tooth), "roots" false for the crown alone."""
    w, h = pen.w, pen.h
    lw = pen.line
    down = a.get("down", False)
    roots = a.get("roots", True)
    col = a.get("tooth")
    alpha = a.get("alpha", 1.0)
    tw = w * a.get("width", 0.86)
    x, y = (w - tw) / 2, lw * 1.5
    th = h - lw * 3
    _tooth_in(pen, x, y, tw, th, a.get("design"), down, roots, col, alpha)
    stain = a.get("stain")
    if stain:
        c = pen.ctx
        c.save()
        tooth_path(pen, x, y, tw, th, roots, down)
        c.clip()
        rnd = random.Random(a.get("seed", 4))
        for _ in range(a.get("spots", 3)):
            sx = x + tw * rnd.uniform(0.25, 0.75)
            sy = y + th * rnd.uniform(0.45, 0.85) if not down else y + th * rnd.uniform(0.15, 0.55)
            soft_spot(pen, sx, sy, tw * rnd.uniform(0.18, 0.3), th * rnd.uniform(0.12, 0.22), stain, 0.85)
        c.restore()
        tooth_path(pen, x, y, tw, th, roots, down)
        pen.stroke()
    if a.get("hole"):
        pen.ellipse(w / 2, y + th * (0.7 if not down else 0.3), tw * 0.16, th * 0.1)
        pen.fill("#4a2a1a")


def _gum_band(pen, x, y, w, h, colour, scallop_down=True, n=6):
    """A band of gum with a soft scalloped edge where the teeth come out."""
    c = pen.ctx
    edge = y + h if scallop_down else y
    far = y if scallop_down else y + h
    c.move_to(x, far)
    c.line_to(x + w, far)
    c.line_to(x + w, edge)
    for i in range(n, 0, -1):
        x0, x1 = x + w * i / n, x + w * (i - 1) / n
        bump = h * 0.35 * (-1 if scallop_down else 1)
        c.curve_to(x0, edge + bump, x1, edge + bump, x1, edge)
    c.close_path()
    pen.fill(colour)


@kind("teeth_row")
def teeth_row(pen, a):
    """A row of teeth in a gum band, side by side: "count" teeth, "bite"
    up (lower teeth) or down (upper teeth), "design" for new teeth, "gum"
    false for teeth alone, "molars" for broad back teeth."""
    w, h = pen.w, pen.h
    lw = pen.line
    n = a.get("count", 6)
    up = a.get("bite", "down") == "up"
    gum_h = h * a.get("gum_depth", 0.3) if a.get("gum", True) else 0
    gum = a.get("gum_colour", "gum")
    vertical = a.get("vertical", False)
    c = pen.ctx
    if vertical:
        # a column of back teeth seen from the side, biting to the right
        c.save()
        c.translate(w, 0)
        c.rotate(math.pi / 2)
        w, h = h, w
    tw = (w - 2 * lw) / n
    th = h - gum_h * 0.6 - lw * 2
    for i in range(n):
        x = lw + i * tw
        y = h - th - lw if up else lw + gum_h * 0.6
        _tooth_in(pen, x + tw * 0.03, y, tw * 0.94, th, a.get("design"), down=up, roots=False,
                  colour=a.get("tooth"))
        if a.get("molars"):
            cy = y + th * (0.3 if up else 0.7)
            pen.line_to([(x + tw * 0.3, cy), (x + tw * 0.5, cy + th * 0.05), (x + tw * 0.7, cy)], "ink_soft", lw * 0.8)
    if gum_h:
        if up:
            _gum_band(pen, 0, h - gum_h, w, gum_h, gum, scallop_down=False, n=n)
        else:
            _gum_band(pen, 0, 0, w, gum_h, gum, scallop_down=True, n=n)
        pen.gloss(w * 0.1, (h - gum_h * 0.7) if up else gum_h * 0.2, w * 0.8, gum_h * 0.15, 0.35)
    if vertical:
        c.restore()


@kind("gum_strip")
def gum_strip(pen, a):
    """A strip of gum along the teeth, its edge scalloped on one side."""
    w, h = pen.w, pen.h
    lw = pen.line * 1.5
    _gum_band(pen, lw, lw, w - 2 * lw, h - 2 * lw, a.get("gum", a["colour"]),
              scallop_down=a.get("scallop", "down") == "down", n=a.get("count", 10))


def _opening_path(pen, cx, cy, rx, ry, p=2.6, n=48):
    """A rounded, flat-bottomed opening (a superellipse of power p)."""
    pts = []
    for i in range(n):
        t = 2 * math.pi * i / n
        ct, st = math.cos(t), math.sin(t)
        pts.append((cx + rx * math.copysign(abs(ct) ** (2 / p), ct), cy + ry * math.copysign(abs(st) ** (2 / p), st)))
    pen.ctx.move_to(*pts[0])
    for q in pts[1:]:
        pen.ctx.line_to(*q)
    pen.ctx.close_path()
    return pts


def _opening(a, w, h):
    """The mouth's opening from the art's "opening" [cx, cy, rx, ry, power]
    (fractions of the picture), or None."""
    o = a.get("opening")
    if not o:
        return None
    return (w * o[0], h * o[1], w * o[2], h * o[3], o[4] if len(o) > 4 else 2.6)


@kind("mouth_inside")
def mouth_inside(pen, a):
    """The dark inside of the open mouth; "shape" oval or full (a popup's
    whole back), with the ridges of the palate at the top."""
    w, h = pen.w, pen.h
    lw = pen.line
    col = a["colour"]
    op = _opening(a, w, h)
    if a.get("shape", "oval") == "full":
        pen.rect(0, 0, w, h)
        pen.fill(col, line=False)
    elif op:
        _opening_path(pen, *op)
        pen.fill(col)
    else:
        pen.ellipse(w / 2, h / 2, w / 2 - lw, h / 2 - lw)
        pen.fill(col)
    c = pen.ctx
    c.save()
    if op:
        _opening_path(pen, *op)
        c.clip()
    elif a.get("shape", "oval") != "full":
        pen.ellipse(w / 2, h / 2, w / 2 - lw, h / 2 - lw)
        c.clip()
    soft_spot(pen, w / 2, h * 0.55, w * 0.42, h * 0.4, darker(col, 0.45), 0.7)
    ridge = lighter(col, 1.18)
    for i in range(4):
        y = h * (0.1 + i * 0.06)
        c.move_to(w * (0.3 + i * 0.03), y)
        c.curve_to(w * 0.42, y + h * 0.04, w * 0.58, y + h * 0.04, w * (0.7 - i * 0.03), y)
        pen.stroke(max(2.0, lw * 1.2), ridge, 0.6)
    c.restore()


@kind("throat")
def throat(pen, a):
    """The throat at the back of the mouth: a dark opening with the little
    uvula hanging from the top."""
    w, h = pen.w, pen.h
    lw = pen.line
    col = a["colour"]
    pen.ellipse(w / 2, h / 2, w / 2 - lw, h / 2 - lw)
    pen.fill(col)
    soft_spot(pen, w / 2, h * 0.6, w * 0.35, h * 0.35, "#1a0505", 0.8)
    uv = a.get("uvula", "#e0707a")
    uw, uh = w * 0.13, h * 0.42
    c = pen.ctx
    c.move_to(w / 2 - uw * 0.7, lw)
    c.curve_to(w / 2 - uw * 0.7, uh * 0.5, w / 2 - uw * 1.1, uh, w / 2, uh)
    c.curve_to(w / 2 + uw * 1.1, uh, w / 2 + uw * 0.7, uh * 0.5, w / 2 + uw * 0.7, lw)
    c.close_path()
    pen.fill(uv)
    pen.gloss(w / 2 - uw * 0.35, uh * 0.55, uw * 0.3, uh * 0.25, 0.45)


@kind("tongue")
def tongue(pen, a):
    """The tongue rising from the bottom of the mouth, with its middle line."""
    w, h = pen.w, pen.h
    lw = pen.line
    col = a["colour"]
    pts = [(lw * 1.5, h), (lw * 2, h * 0.45), (w * 0.18, h * 0.1), (w * 0.5, lw * 1.5),
           (w * 0.82, h * 0.1), (w - lw * 2, h * 0.45), (w - lw * 1.5, h)]
    pen.smooth(pts, close=False)
    pen.ctx.close_path()
    pen.fill(col)
    pen.ctx.move_to(w / 2, h * 0.2)
    pen.ctx.curve_to(w * 0.49, h * 0.5, w * 0.51, h * 0.7, w / 2, h * 0.95)
    pen.stroke(lw * 1.2, darker(col, 0.75))
    pen.gloss(w * 0.22, h * 0.18, w * 0.2, h * 0.07, 0.45)
    rnd = random.Random(3)
    for _ in range(14):
        x, y = w * rnd.uniform(0.15, 0.85), h * rnd.uniform(0.25, 0.9)
        pen.circle(x, y, max(1.2, w * 0.008))
        pen.fill(lighter(col, 1.2), line=False, shine=False)


@kind("lips")
def lips(pen, a):
    """The lips round the wide open mouth: an upper lip with its dip in the
    middle and a full lower lip, open in the middle."""
    w, h = pen.w, pen.h
    lw = pen.line
    col = a["colour"]
    t = min(w, h) * a.get("thick", 0.13)
    c = pen.ctx
    op = _opening(a, w, h)
    # outer edge with the dip of the upper lip, then the opening cut out;
    # "top" (a fraction) lowers the upper lip inside a taller picture
    y0 = lw + h * a.get("top", 0.0)
    mid = (y0 + h - lw) / 2
    c.move_to(lw, mid)
    c.curve_to(lw, y0 + (mid - y0) * 0.24, w * 0.3, y0, w * 0.44, y0)
    c.curve_to(w * 0.48, y0, w * 0.49, y0 + t * 0.25, w * 0.5, y0 + t * 0.25)
    c.curve_to(w * 0.51, y0 + t * 0.25, w * 0.52, y0, w * 0.56, y0)
    c.curve_to(w * 0.7, y0, w - lw, y0 + (mid - y0) * 0.24, w - lw, mid)
    c.curve_to(w - lw, h * 0.9, w * 0.7, h - lw, w / 2, h - lw)
    c.curve_to(w * 0.3, h - lw, lw, h * 0.9, lw, mid)
    c.close_path()
    if op:
        pen.region("opening", _opening_path(pen, *op))
        ox, oy, orx, ory = op[:4]
    else:
        ox, oy, orx, ory = w / 2, h / 2, w / 2 - t, h / 2 - t * 1.05
        pen.ellipse(ox, oy, orx, ory)
        pen.region_ellipse("opening", ox, oy, orx, ory)
    # the opening's edges, where the rows of teeth stand on the gums
    pen.point("open_top", ox, oy - ory)
    pen.point("open_bottom", ox, oy + ory)
    pen.point("open_left", ox - orx, oy)
    pen.point("open_right", ox + orx, oy)
    c.set_fill_rule(1)  # even-odd: the opening stays clear
    pen.fill(col)
    c.set_fill_rule(0)
    pen.gloss(w * 0.3, h - t * 0.75, w * 0.4, t * 0.18, 0.45)
    for side in (-1, 1):
        pen.circle(w / 2 + side * (w / 2 - t * 0.55), (op[1] if op else h / 2), t * 0.18)
        pen.fill(darker(col, 0.8), line=False, shine=False)


@kind("teeth_ring")
def teeth_ring(pen, a):
    """All the teeth round the open mouth, each pointing to its middle."""
    w, h = pen.w, pen.h
    lw = pen.line
    n = a.get("count", 10)
    c = pen.ctx
    op = _opening(a, w, h)
    cx, cy = (op[0], op[1]) if op else (w / 2, h / 2)
    rx, ry = (op[2], op[3]) if op else (w / 2 - lw, h / 2 - lw)
    power = op[4] if op else 2.0
    tw = min(w, h) * a.get("tooth", 0.16)
    th = min(w, h) * a.get("tooth", 0.17)
    for row, (a0, a1) in enumerate(((math.pi * 1.12, math.pi * 1.88), (math.pi * 0.12, math.pi * 0.88))):
        for i in range(n):
            t = a0 + (a1 - a0) * (i + 0.5) / n
            ct, st = math.cos(t), math.sin(t)
            ex, ey = math.copysign(abs(ct) ** (2 / power), ct), math.copysign(abs(st) ** (2 / power), st)
            x, y = cx + ex * (rx - th / 2), cy + ey * (ry - th / 2)
            c.save()
            c.translate(x, y)
            c.rotate(t + math.pi / 2 + (math.pi if row == 1 else 0))
            molar = abs(i - (n - 1) / 2) > n * 0.3
            ww = tw * (1.25 if molar else 1.0)
            if row == 0:
                tooth(pen, -ww / 2, -th / 2, ww, th, "tooth", roots=False)
            else:
                tooth(pen, -ww / 2, -th / 2, ww, th, "tooth", roots=False)
            c.restore()


@kind("tonsil")
def tonsil(pen, a):
    """A tonsil: a soft swollen lump at the side of the throat."""
    w, h = pen.w, pen.h
    lw = pen.line
    col = a["colour"]
    pen.smooth([(w * 0.5, lw * 2), (w * 0.85, h * 0.15), (w - lw * 2, h * 0.55), (w * 0.75, h - lw * 2),
                (w * 0.3, h * 0.92), (lw * 2, h * 0.6), (w * 0.15, h * 0.18)])
    pen.fill(col)
    soft_spot(pen, w * 0.55, h * 0.6, w * 0.3, h * 0.25, a.get("sore", "blush"), 0.6)
    for dx, dy in ((0.4, 0.4), (0.6, 0.55), (0.45, 0.7)):
        pen.circle(w * dx, h * dy, w * 0.05)
        pen.fill(darker(col, 0.75), line=False, shine=False)
    pen.gloss(w * 0.3, h * 0.2, w * 0.25, h * 0.08, 0.5)


@kind("lip_flap")
def lip_flap(pen, a):
    """The lower lip pulled down over the teeth, a thick soft band along the
    top of the picture; the rest stays clear."""
    w, h = pen.w, pen.h
    lw = pen.line
    col = a["colour"]
    depth = a.get("depth", 0.32) * h
    c = pen.ctx
    c.move_to(lw * 2, lw * 2)
    c.curve_to(w * 0.3, lw * 4, w * 0.7, lw * 4, w - lw * 2, lw * 2)
    c.curve_to(w - lw, depth * 0.8, w * 0.8, depth, w / 2, depth + lw)
    c.curve_to(w * 0.2, depth, lw, depth * 0.8, lw * 2, lw * 2)
    c.close_path()
    pen.fill(col)
    pen.gloss(w * 0.2, depth * 0.55, w * 0.6, depth * 0.12, 0.4)
    c.move_to(w * 0.08, depth * 0.25)
    c.curve_to(w * 0.35, depth * 0.4, w * 0.65, depth * 0.4, w * 0.92, depth * 0.25)
    pen.stroke(lw, darker(col, 0.8), 0.6)


@kind("dirt_spots")
def dirt_spots(pen, a):
    """Brown dirt stuck on a tooth: only the spots, at "spots" [[x, y, r]]."""
    rnd = random.Random(a.get("seed", 9))
    for x, y, r in a["spots"]:
        pts = []
        for k in range(9):
            t = k / 9 * 2 * math.pi
            rr = r * rnd.uniform(0.8, 1.15)
            pts.append((x + math.cos(t) * rr, y + math.sin(t) * rr))
        pen.smooth(pts)
        pen.fill(a.get("dirt", "#6e3a12"), width=max(1.0, pen.line * 0.7))
        pen.circle(x - r * 0.3, y - r * 0.35, r * 0.2)
        pen.fill(lighter(a.get("dirt", "#6e3a12"), 1.3), line=False, shine=False)


@kind("water_pool")
def water_pool(pen, a):
    """A little pool of water with rings on it."""
    w, h = pen.w, pen.h
    lw = pen.line
    alpha = a.get("alpha", 0.8)
    pen.ellipse(w / 2, h / 2, w / 2 - lw, h / 2 - lw)
    pen.fill(a.get("water", "sky"), alpha=alpha)
    for k in (0.6, 0.35):
        pen.ellipse(w / 2, h * 0.52, w * k / 2, h * k / 2)
        pen.stroke(lw, "white", 0.6)
    pen.gloss(w * 0.25, h * 0.2, w * 0.2, h * 0.1, 0.7)


@kind("dish")
def dish(pen, a):
    """A steel dish seen from a little above, for the pulled tooth."""
    w, h = pen.w, pen.h
    lw = pen.line
    pen.ellipse(w / 2, h / 2, w / 2 - lw, h / 2 - lw)
    pen.fill(a.get("metal", "steel"))
    pen.ellipse(w / 2, h * 0.54, w * 0.36, h * 0.3)
    pen.fill(a.get("inner", "chrome"))
    pen.gloss(w * 0.2, h * 0.14, w * 0.3, h * 0.08, 0.7)


@kind("plier_bite")
def plier_bite(pen, a):
    """A close-up of the plier biting a row of teeth: the teeth in their gum
    across the middle, the plier's jaws closed on them ("open": a little
    apart) and its handles out to a corner."""
    w, h = pen.w, pen.h
    up = a.get("bite", "up") == "up"
    # three teeth in a bit of gum
    row_y = h * 0.36
    tw, th = w * 0.2, h * 0.26
    for i in range(3):
        x = w * 0.2 + i * tw
        tooth(pen, x, row_y, tw * 0.95, th, "tooth", roots=False, down=up)
    gy = row_y + th - h * 0.02 if up else row_y - h * 0.12
    pen.rect(w * 0.14, gy, w * 0.72, h * 0.14, h * 0.06)
    pen.fill("gum")
    # the plier: two jaws over the middle tooth, handles to a corner
    gap = w * (0.07 if a.get("open") else 0.0)
    cx, cy = w / 2, row_y + th * 0.5
    corner = (w * 0.92, h * 0.92) if up else (w * 0.92, h * 0.08)
    pivot = (cx + (corner[0] - cx) * 0.35, cy + (corner[1] - cy) * 0.35)
    for side in (-1, 1):
        jaw = [(cx + side * (tw * 0.55 + gap), cy - th * 0.45), (cx + side * (tw * 0.62 + gap), cy + th * 0.45),
               (pivot[0] + side * w * 0.03, pivot[1]), (pivot[0] + side * w * 0.01, pivot[1] - h * 0.03)]
        pen.poly(jaw)
        pen.fill("steel")
        handle = [(pivot[0], pivot[1]), (corner[0] + side * w * 0.05, corner[1] - side * h * 0.05 * (1 if up else -1))]
        pen.line_to(handle, "ink", w * 0.07)
        pen.line_to(handle, a.get("grip", "blue"), w * 0.05)
    pen.circle(pivot[0], pivot[1], w * 0.035)
    pen.fill("steel_dark")
    pen.gloss(cx - tw * 0.6, cy - th * 0.3, w * 0.02, th * 0.5, 0.6)
