"""The patient's head in the two brain levels: the hair and its band, the
scalp, the bone layer, the brain's skin and the brain, and the skin pieces
the doctor peels off and lays on the plate.

Layers that the level copies into a mask and erases along a tool's way
(the scalp, the brain's skin, the bone layer, the hair) are fully opaque
wherever they show skin, bone or hair.
"""

import math
import random

from . import kind
from .body_shapes import darker, lighter, mix, soft_spot

# what each peeled surface looks like: its face, the underside that shows
# when it folds back, and the fine marks on its face
SURFACES = {
    "scalp": {"under": "#e88f8a", "marks": "stubble"},
    "membrane": {"under": "#c85a62", "marks": "veins"},
    "bone": {"under": "#e4dcc8", "marks": "pores"},
}


def _marks(pen, kind_of, cx, cy, rx, ry, colour, seed):
    rnd = random.Random(seed)
    if kind_of == "stubble":
        for _ in range(int(rx * ry / 90)):
            t = rnd.uniform(0, 2 * math.pi)
            d = math.sqrt(rnd.uniform(0, 1)) * 0.93
            x, y = cx + math.cos(t) * rx * d, cy + math.sin(t) * ry * d
            ang = rnd.uniform(-0.5, 0.5) - math.pi / 2
            ln = rnd.uniform(2.5, 4.5)
            pen.line_to([(x, y), (x + math.cos(ang) * ln, y + math.sin(ang) * ln)], colour, 1.6, 0.75)
    elif kind_of == "veins":
        vein = darker(colour, 0.72)
        for i in range(6):
            t = i / 6 * 2 * math.pi + rnd.uniform(-0.2, 0.2)
            pts = [(cx + math.cos(t) * rx * 0.95, cy + math.sin(t) * ry * 0.95)]
            for k in range(3):
                f = 0.7 - k * 0.2
                tt = t + rnd.uniform(-0.25, 0.25)
                pts.append((cx + math.cos(tt) * rx * f, cy + math.sin(tt) * ry * f))
            pen.smooth(pts, close=False)
            pen.stroke(max(1.5, rx * 0.018), vein, 0.7)
            a, b = pts[1], pts[2]
            pen.line_to([a, (a[0] + (b[1] - a[1]) * 0.4, a[1] - (b[0] - a[0]) * 0.4)], vein, max(1.0, rx * 0.012), 0.6)
    elif kind_of == "pores":
        dot = darker(colour, 0.85)
        for _ in range(int(rx * ry / 700)):
            t = rnd.uniform(0, 2 * math.pi)
            d = math.sqrt(rnd.uniform(0, 1)) * 0.85
            pen.circle(cx + math.cos(t) * rx * d, cy + math.sin(t) * ry * d, rnd.uniform(1.5, 3))
            pen.fill(dot, alpha=0.6, line=False, shine=False)


def _surface(pen, cx, cy, rx, ry, face, kind_of, marks_colour, seed, clip=None):
    """An oval of skin, brain skin or bone with its marks, opaque inside."""
    pen.ellipse(cx, cy, rx, ry)
    pen.fill(face)
    c = pen.ctx
    c.save()
    pen.ellipse(cx, cy, rx - pen.line, ry - pen.line)
    c.clip()
    if clip:
        pen.rect(*clip)
        c.clip()
    soft_spot(pen, cx - rx * 0.25, cy - ry * 0.3, rx * 0.45, ry * 0.3, "white", 0.3)
    soft_spot(pen, cx, cy + ry, rx, ry * 0.4, darker(face, 0.7), 0.3)
    _marks(pen, SURFACES[kind_of]["marks"], cx, cy, rx, ry, marks_colour, seed)
    c.restore()


@kind("head_layer")
def head_layer(pen, a):
    """One round layer of the opened head, filling its picture: "surface"
    scalp (skin with the hair's stubble in the recipe's colour), membrane
    (the brain's skin) or bone (the bone layer)."""
    lw = pen.line
    w, h = pen.w, pen.h
    surface = a.get("surface", "scalp")
    face = a.get("face", "skin_light" if surface == "scalp" else a["colour"])
    marks = a["colour"] if surface == "scalp" else face
    # "disc": the layer's own oval in fractions, inside a larger picture
    dx, dy = a.get("disc", [0.5, 0.5])
    dw, dh = w * dx - lw, h * dy - lw
    holes = a.get("holes", [])
    for x, y in holes:
        # a tab of bone reaching out to each screw's place
        pen.circle(x, y, 17)
        pen.fill(face)
    _surface(pen, w / 2, h / 2, dw, dh, face, surface, marks, a.get("seed", 5))
    for k, (x, y) in enumerate(holes):
        # the drilled hole the screw goes into
        pen.circle(x, y, 7)
        pen.fill(darker(face, 0.45), width=lw * 0.6)
        pen.point("hole_%d" % (k + 1), x, y)
    if surface == "bone":
        # the seams of the bone, meeting at the top
        seam = darker(face, 0.7)
        cx, cy = w / 2, h / 2
        pen.ctx.move_to(cx, cy - dh * 0.9)
        pen.ctx.curve_to(cx - dw * 0.08, cy - dh * 0.5, cx + dw * 0.08, cy, cx, cy + dh * 0.24)
        pen.stroke(lw * 0.9, seam, 0.8)
        pen.ctx.move_to(cx - dw * 0.76, cy - dh * 0.2)
        pen.ctx.curve_to(cx - dw * 0.4, cy - dh * 0.28, cx + dw * 0.4, cy - dh * 0.28, cx + dw * 0.76, cy - dh * 0.2)
        pen.stroke(lw * 0.9, seam, 0.8)


@kind("head_hollow")
def head_hollow(pen, a):
    """The dark hollow of the opened head that the brain sits in."""
    w, h = pen.w, pen.h
    lw = pen.line
    pen.ellipse(w / 2, h / 2, w / 2 - lw, h / 2 - lw)
    pen.fill(a["colour"])
    soft_spot(pen, w / 2, h / 2 + h * 0.04, w * 0.42, h * 0.42, darker(a["colour"], 0.45), 0.8)


@kind("brain")
def brain(pen, a):
    """The brain from above: a round pink mass full of soft folds, split
    down the middle into its two halves."""
    w, h = pen.w, pen.h
    lw = pen.line
    pink = a.get("colour", "#f5b7b1")
    fold = darker(pink, 0.72)
    rnd = random.Random(a.get("seed", 7))
    c = pen.ctx
    outline = [(w * 0.5, h * 0.04), (w * 0.82, lw * 2), (w - lw * 2, h * 0.35), (w * 0.94, h * 0.8),
               (w * 0.72, h - lw * 2), (w * 0.5, h * 0.95), (w * 0.28, h - lw * 2), (w * 0.06, h * 0.8),
               (lw * 2, h * 0.35), (w * 0.18, lw * 2)]
    pen.smooth(outline)
    pen.fill(pink)
    c.save()
    pen.smooth(outline)
    c.clip()
    # soft winding folds, each a short curl
    for i in range(44):
        fx = w * rnd.uniform(0.06, 0.94)
        fy = h * rnd.uniform(0.05, 0.95)
        ln = w * rnd.uniform(0.05, 0.1)
        ang = rnd.uniform(0, math.pi)
        dx, dy = math.cos(ang) * ln, math.sin(ang) * ln
        c.move_to(fx - dx, fy - dy)
        c.curve_to(fx - dx * 0.3 + dy * 0.6, fy - dy * 0.3 - dx * 0.6, fx + dx * 0.3 - dy * 0.6,
                   fy + dy * 0.3 + dx * 0.6, fx + dx, fy + dy)
        pen.stroke(lw * 0.9, fold)
    for side in (-1, 1):
        soft_spot(pen, w / 2 + side * w * 0.22, h * 0.25, w * 0.14, h * 0.1, "white", 0.4)
    c.restore()
    # the groove between the halves
    c.move_to(w / 2, h * 0.04)
    c.curve_to(w * 0.47, h * 0.35, w * 0.53, h * 0.65, w / 2, h * 0.95)
    pen.stroke(lw * 2.2, darker(pink, 0.55))


@kind("peel")
def peel(pen, a):
    """A cut piece of scalp or brain skin being peeled back to the right:
    "fold" 0 (lying flat) .. 1 (rolled up at the grip); "grip" draws the
    grabber holding it with its jaws at "grip_at" (pixels)."""
    w, h = pen.w, pen.h
    lw = pen.line
    surface = a.get("surface", "scalp")
    face = a.get("face", "skin_light" if surface == "scalp" else a["colour"])
    marks = a["colour"] if surface == "scalp" else face
    under = a.get("under", SURFACES[surface]["under"])
    cx, cy = a.get("centre", [0.45, 0.5])
    cx, cy = cx * w, cy * h
    rx, ry = a.get("radii", [0.44, 0.45])
    rx, ry = rx * w, ry * h
    fold = a.get("fold", 0.0)
    c = pen.ctx
    if fold <= 0:
        _surface(pen, cx, cy, rx, ry, face, surface, marks, a.get("seed", 5))
    else:
        fx = cx - rx + 2 * rx * fold * 0.8
        # the flat part still lying, right of the fold
        c.save()
        pen.rect(fx, 0, w, h)
        c.clip()
        _surface(pen, cx, cy, rx, ry, face, surface, marks, a.get("seed", 5))
        c.restore()
        # the folded-over flap shows its underside, narrower as it rolls
        span = (fx - (cx - rx)) * (1 - 0.45 * fold)
        chord = ry * math.sqrt(max(0.0, 1 - ((fx - cx) / rx) ** 2))
        pen.ctx.move_to(fx, cy - chord)
        pen.ctx.curve_to(fx + span * 0.9, cy - chord * 0.9, fx + span, cy + chord * 0.9, fx, cy + chord)
        pen.ctx.close_path()
        pen.fill(under)
        soft_spot(pen, fx + span * 0.3, cy, span * 0.3, chord * 0.7, "white", 0.25)
        pen.line_to([(fx, cy - chord), (fx, cy + chord)], darker(under, 0.7), lw * 1.2)
    if a.get("grip"):
        gx, gy = a.get("grip_at", [w * 0.45, h * 0.55])
        jaws = a.get("grip_jaws", [7, 12])
        gw, gh = a.get("grip_size", [234, 80])
        pen.picture(a["grip"]["picture"], (gx - jaws[0], gy - jaws[1], gw, gh))


@kind("skin_piece")
def skin_piece(pen, a):
    """A peeled piece lying crumpled on the plate."""
    w, h = pen.w, pen.h
    surface = a.get("surface", "scalp")
    face = a.get("face", "skin_light" if surface == "scalp" else a["colour"])
    marks = a["colour"] if surface == "scalp" else face
    under = a.get("under", SURFACES[surface]["under"])
    pts = [(w * 0.12, h * 0.3), (w * 0.35, h * 0.12), (w * 0.6, h * 0.18), (w * 0.88, h * 0.22),
           (w * 0.94, h * 0.55), (w * 0.78, h * 0.86), (w * 0.45, h * 0.9), (w * 0.15, h * 0.78), (w * 0.06, h * 0.55)]
    pen.smooth(pts)
    pen.fill(face)
    c = pen.ctx
    c.save()
    pen.smooth(pts)
    c.clip()
    _marks(pen, SURFACES[surface]["marks"], w / 2, h / 2, w * 0.4, h * 0.36, marks, a.get("seed", 2))
    c.restore()
    # the rolled-up edge shows the underside
    pen.smooth([(w * 0.55, h * 0.2), (w * 0.88, h * 0.22), (w * 0.94, h * 0.55), (w * 0.8, h * 0.78),
                (w * 0.7, h * 0.5)])
    pen.fill(under)
    pen.line_to([(w * 0.25, h * 0.45), (w * 0.45, h * 0.55), (w * 0.55, h * 0.7)], darker(face, 0.75), pen.line)


# ------------------------------------------------------------ hair


@kind("hair_mass")
def hair_mass(pen, a):
    """The hair on the patient's head, seen from the doctor's side: one full
    rounded mass of strands, fully opaque so it can be trimmed away."""
    w, h = pen.w, pen.h
    lw = pen.line
    hair = a["colour"]
    rnd = random.Random(a.get("seed", 11))
    cap = a.get("cap")
    if cap:
        # a cap of hair over the crown of a head ("centre", "radii": the
        # head's circle in fractions of the picture), down the sides to
        # "side" and a wavy fringe across the forehead at "fringe"
        cx, cy = w * cap["centre"][0], h * cap["centre"][1]
        rx, ry = w * cap["radii"][0], h * cap["radii"][1]
        side, fringe = h * cap["side"], h * cap["fringe"]
        pts = []
        a0 = math.asin(max(-1.0, min(1.0, (side - cy) / ry)))
        n = 14
        for i in range(n + 1):  # over the crown, from the right side to the left
            t = a0 - (math.pi + 2 * a0) * i / n
            pts.append((cx + rx * math.cos(t), cy + ry * math.sin(t)))
        xl, xr = pts[-1][0], pts[0][0]
        m = 9
        for i in range(1, m):  # the fringe, left to right, a lock at a time
            x = xl + (xr - xl) * i / m
            dip = (lw * 3 if i % 2 else -lw * 3)
            bow = 1 - ((x - cx) / (rx * 1.05)) ** 2
            pts.append((x, side + (fringe - side) * max(0.0, bow) + dip))
    else:
        pts = [(w * 0.5, lw * 1.5), (w * 0.86, h * 0.08), (w - lw * 1.5, h * 0.45), (w * 0.93, h * 0.82)]
        n = 9
        for i in range(n + 1):
            x = w * (0.93 - 0.86 * i / n)
            y = h * (0.97 if i % 2 == 0 else 0.86)
            pts.append((x, y - lw))
        pts += [(w * 0.07, h * 0.82), (lw * 1.5, h * 0.45), (w * 0.14, h * 0.08)]
    pen.smooth(pts)
    pen.fill(hair)
    c = pen.ctx
    c.save()
    pen.smooth(pts)
    c.clip()
    strand = darker(hair, 0.65)
    shine = lighter(hair, 1.35)
    # "tinted": "hair", drawn pale (colour white) for a level that tints it
    # in each child's hair colour; the shading is then darker strands and a
    # shadow along the fringe instead of a white shine
    light = a.get("tinted") == "hair"
    if light:
        strand = darker(hair, 0.8)
    for i in range(26):
        x0 = w * (0.08 + 0.84 * i / 25) + rnd.uniform(-6, 6)
        bend = (x0 - w / 2) * 0.35
        c.move_to(w * 0.5 + (x0 - w * 0.5) * 0.15, h * 0.02)
        c.curve_to(x0 - bend * 0.3, h * 0.3, x0 + bend * 0.2, h * 0.6, x0 + bend * 0.1, h * 0.98)
        pen.stroke(lw * rnd.uniform(0.6, 1.0), strand, 0.7)
    if light:
        soft_spot(pen, w * 0.5, h * 0.95, w * 0.5, h * 0.22, darker(hair, 0.7), 0.3)
    else:
        soft_spot(pen, w * 0.4, h * 0.22, w * 0.25, h * 0.09, shine, 0.55)
    c.restore()


@kind("hair_tuft")
def hair_tuft(pen, a):
    """One lock of hair that the scissors cut: a full, rounded bunch from a
    narrow root at the bottom, as wide as its picture in the middle and
    ending in a few pointed tips at the top, its strands drawn inside, so
    the locks the spray grows back close up over the scalp; "hang": a lock
    that falls from a root at the top (hair hanging down the side of the
    head or from the lock above). The root's middle is recorded."""
    w, h = pen.w, pen.h
    lw = pen.line
    hair = a["colour"]
    rnd = random.Random(int(a.get("seed", 1)) * 7919 + 13)
    lean = rnd.uniform(-0.12, 0.12) * w
    hang = bool(a.get("hang"))
    rx = w * min(0.8, max(0.2, a["root_x"])) if "root_x" in a else w / 2 + rnd.uniform(-0.06, 0.06) * w
    root_y = lw * 2 if hang else h - lw * 2
    pen.point("root", rx, root_y)

    def at(x, y):  # drawn upright (root at the bottom); a hanging lock upside down
        return (x, h - y) if hang else (x, y)

    base = w * 0.4
    yb = h - lw * 2
    belly = h * (0.5 if hang else 0.45)
    xl, xr = lw * 1.5 + rnd.uniform(0, 0.05) * w, w - lw * 1.5 - rnd.uniform(0, 0.05) * w
    m = rnd.randint(3, 4)
    tips = []
    for i in range(m):
        x = xl + (xr - xl) * (i + 0.5) / m + lean * 0.5
        x = min(xr - lw, max(xl + lw, x))
        tips.append((x, lw * 2 + rnd.uniform(0, 0.12) * h))
    valleys = [((tips[i][0] + tips[i + 1][0]) / 2, h * rnd.uniform(0.3, 0.4)) for i in range(m - 1)]
    fl, fr = (max(lw * 2, rx - base / 2), yb), (min(w - lw * 2, rx + base / 2), yb)
    c = pen.ctx

    def outline():
        c.move_to(*at(*fl))
        c.curve_to(*at(fl[0] - base * 0.35, yb - h * 0.12), *at(xl, belly + h * 0.2), *at(xl, belly))
        t0 = tips[0]
        c.curve_to(*at(xl, belly - h * 0.15), *at(t0[0] - w * 0.05, t0[1] + h * 0.15), *at(*t0))
        for i in range(m - 1):
            t, v, n = tips[i], valleys[i], tips[i + 1]
            c.curve_to(*at(t[0] + w * 0.01, t[1] + h * 0.12), *at(v[0] - w * 0.03, v[1] - h * 0.06), *at(*v))
            c.curve_to(*at(v[0] + w * 0.01, v[1] - h * 0.1), *at(n[0] - w * 0.06, n[1] + h * 0.1), *at(*n))
        tn = tips[-1]
        c.curve_to(*at(tn[0] + w * 0.05, tn[1] + h * 0.15), *at(xr, belly - h * 0.15), *at(xr, belly))
        c.curve_to(*at(xr, belly + h * 0.2), *at(fr[0] + base * 0.35, yb - h * 0.12), *at(*fr))
        c.close_path()

    outline()
    pen.fill(hair, width=lw * 0.8)
    c.save()
    outline()
    c.clip()
    # the strands: from the root out to each tip and into the valleys
    strand = darker(hair, 0.68)
    light = mix(hair, "white", 0.3)
    ends = tips + valleys
    for k, (ex, ey) in enumerate(ends):
        t = (ex - w / 2) / w
        sx = rx + t * base * 0.8
        c.move_to(*at(sx, yb))
        c.curve_to(*at(sx + t * w * 0.6, h * 0.62), *at(ex - t * w * 0.1, ey + h * 0.25), *at(ex, ey + h * 0.04))
        pen.stroke(lw * (0.75 if k < m else 0.55), strand, 0.75)
    for k in range(2):
        t = (k - 0.5) * 0.35
        c.move_to(*at(rx + t * base, yb - h * 0.12))
        c.curve_to(*at(rx + t * w * 0.9, h * 0.6), *at(rx + t * w * 0.9, h * 0.35), *at(rx + t * w * 0.7, h * 0.22))
        pen.stroke(lw * 0.6, light, 0.6)
    soft_spot(pen, *at(rx, yb), base * 0.8, h * 0.18, darker(hair, 0.6), 0.5)
    c.restore()


@kind("scalp_patch")
def scalp_patch(pen, a):
    """The sore spot on the crown where the hair will be cut: only a soft
    redness, so it sits on every patient's own skin without an edge."""
    w, h = pen.w, pen.h
    soft_spot(pen, w / 2, h / 2, w * 0.4, h * 0.36, "blush", 0.45)


def _tail(pen, top, end, width, cloth, side):
    """A loose tail of cloth from top down to its snipped end."""
    c = pen.ctx
    mx = (top[0] + end[0]) / 2 + side * width * 0.4
    my = (top[1] + end[1]) / 2
    c.move_to(top[0] - width / 2, top[1])
    c.curve_to(mx - width / 2, my, end[0] - width / 2, end[1] - width, end[0] - width / 2, end[1])
    c.line_to(end[0], end[1] - width * 0.3)
    c.line_to(end[0] + width / 2, end[1])
    c.curve_to(end[0] + width / 2, end[1] - width, mx + width / 2, my, top[0] + width / 2, top[1])
    c.close_path()
    pen.fill(cloth)


def _bow(pen, x, y, w, h, cloth, side):
    """A bow tied at (x, y): two loops, two tails and the knot."""
    _tail(pen, (x, y), (x + side * w * 0.06, y + h * 0.12), h * 0.045, darker(cloth, 0.92), side)
    _tail(pen, (x, y), (x - side * w * 0.01, y + h * 0.13), h * 0.045, cloth, side)
    for loop in (-1, 1):
        with pen.rotated(-25 * loop, x, y):
            pen.ellipse(x + loop * w * 0.045, y, w * 0.045, h * 0.035)
            pen.fill(cloth)
            pen.ellipse(x + loop * w * 0.05, y, w * 0.016, h * 0.015)
            pen.fill(darker(cloth, 0.6), line=False, shine=False)
    pen.ellipse(x, y, w * 0.026, h * 0.035)
    pen.fill(cloth)


@kind("head_band")
def head_band(pen, a):
    """The strap that holds the patient in the chair: tied round the body
    across the chest with a bow at each side ("knots", fractions of the
    picture), "cut" left, right or both, where the scissors cut a bow and
    the ends hang loose. Above the strap the picture stays clear."""
    w, h = pen.w, pen.h
    lw = pen.line
    cloth = a["colour"]
    cut = a.get("cut", "none")
    (kl, kr) = a.get("knots", [[0.15, 0.8], [0.69, 0.87]])
    xl, yl = w * kl[0], h * kl[1]
    xr, yr = w * kr[0], h * kr[1]
    left_cut = cut in ("left", "both")
    right_cut = cut in ("right", "both")
    thick = h * 0.06
    c = pen.ctx
    drop = h * 0.03 if cut == "both" else 0.0
    # the strap across the chest, from bow to bow, sagging a little; a cut
    # side slips down
    sl = drop + (h * 0.02 if left_cut else 0.0)
    sr = drop + (h * 0.02 if right_cut else 0.0)
    mid = ((xl + xr) / 2, max(yl, yr) + h * 0.02 + drop)
    c.move_to(xl, yl + sl - thick / 2)
    c.curve_to(xl + (mid[0] - xl) * 0.6, mid[1] - thick / 2, xr - (xr - mid[0]) * 0.6, mid[1] - thick / 2,
               xr, yr + sr - thick / 2)
    c.line_to(xr, yr + sr + thick / 2)
    c.curve_to(xr - (xr - mid[0]) * 0.6, mid[1] + thick / 2, xl + (mid[0] - xl) * 0.6, mid[1] + thick / 2,
               xl, yl + sl + thick / 2)
    c.close_path()
    pen.fill(cloth)
    c.move_to(xl + w * 0.03, yl + sl + thick * 0.1)
    c.curve_to(xl + (mid[0] - xl) * 0.6, mid[1], xr - (xr - mid[0]) * 0.6, mid[1], xr - w * 0.03, yr + sr + thick * 0.1)
    pen.stroke(lw, darker(cloth, 0.75), 0.6)
    pen.gloss((xl + xr) / 2 - w * 0.12, mid[1] - thick * 0.25, w * 0.24, thick * 0.12, 0.35)
    for side, x, y, is_cut, s in ((-1, xl, yl, left_cut, sl), (1, xr, yr, right_cut, sr)):
        if is_cut:
            # the cut ends hang loose, snipped straight across
            for k in (0, 1):
                top = (x + side * w * 0.01 * k, y + s - thick / 2 + k * thick * 0.5)
                end = (x + side * w * (0.02 + 0.03 * k), y + s + h * (0.085 - 0.015 * k))
                _tail(pen, top, end, thick * 0.5, cloth, side)
        else:
            _bow(pen, x, y, w, h, cloth, side)
