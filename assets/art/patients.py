"""The patients: the children's faces and moods, their hair, clothes and
hands, the doctor and the squirrel of the title screen.

Two builds of a child share these recipes. The teeth level puts a big face
together from sprites (face, eye whites, eyeballs, the nose part the moods
swap, brows, the blink, hair in front of and behind the face); the other
levels move a skeleton whose slots are a head, eyes, brows and a mouth with
one picture per face, hair, a shirt, arms, a neck and trousers or a skirt.

The clothes, the doctor's coat, cap and stethoscope and the teeth level's
shoulders are in patients_clothes.py.

Hair pieces are drawn around the head's ellipse given in the piece's own
pixels ("head": [cx, cy, rx, ry]), so a fringe, a pigtail and the head they
belong to line up whatever their boxes are.
"""

import math
import random

from . import kind, style
from .body_shapes import mix

# The skeletons are shown from 0.3 to 1.35 times their size, so the art
# table gives all of a skeleton's parts one outline ("line", in skeleton
# units) instead of a width by picture size: a mouth and a head get the same.
BLUSH = "blush"
INK = "ink"


# ---------------------------------------------------------------- shapes


def _ellipse_pt(head, t, grow=0.0):
    cx, cy, rx, ry = head
    return (cx + (rx + grow) * math.cos(t), cy + (ry + grow) * math.sin(t))


def _t_at(head, y, side, grow=0.0):
    """The angle on the head's ellipse at height y, on the left or right."""
    cx, cy, rx, ry = head
    s = max(-1.0, min(1.0, (y - cy) / (ry + grow)))
    return math.pi - math.asin(s) if side == "left" else 2 * math.pi + math.asin(s)


def _arc(head, t0, t1, grow=0.0, n=24):
    return [_ellipse_pt(head, t0 + (t1 - t0) * i / n, grow) for i in range(n + 1)]


def _curve_through(pen, pts):
    """Continues the current path smoothly through pts (Catmull-Rom)."""
    c = pen.ctx
    for i in range(len(pts) - 1):
        p0 = pts[max(i - 1, 0)]
        p1, p2 = pts[i], pts[i + 1]
        p3 = pts[min(i + 2, len(pts) - 1)]
        c.curve_to(p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6,
                   p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6, p2[0], p2[1])


def blob(pen, circles, colour, width=None):
    """Overlapping round bumps filled as one shape with a single outline
    (curls, a bushy tail, a puff of hair)."""
    w = width if width is not None else pen.line
    for x, y, r in circles:
        pen.circle(x, y, r)
    pen.stroke(2 * w)
    for x, y, r in circles:
        pen.circle(x, y, r)
    pen.fill(colour, line=False, box=_extents(circles))


def _extents(circles):
    return (min(x - r for x, y, r in circles), min(y - r for x, y, r in circles),
            max(x + r for x, y, r in circles), max(y + r for x, y, r in circles))


def stroke_ink(pen, pts, colour, width):
    """A thick stroke in a colour with an ink edge (brows, a smile)."""
    for col, w in ((INK, width + 2 * pen.line), (colour, width)):
        pen.smooth(pts, close=False)
        pen.ctx.set_line_width(w)
        pen.ctx.set_source_rgba(*style.colour(col))
        pen.ctx.stroke()


def soft_shadow(pen, cx, cy, rx, ry, alpha=0.18):
    """A soft darker rim inside a round shape (a face's roundness)."""
    import cairo

    c = pen.ctx
    c.save()
    c.translate(cx, cy)
    c.scale(rx, ry)
    g = cairo.RadialGradient(0, -0.25, 0.55, 0, 0, 1.0)
    g.add_color_stop_rgba(0, 0.23, 0.1, 0.05, 0)
    g.add_color_stop_rgba(1, 0.23, 0.1, 0.05, alpha)
    c.arc(0, 0, 1, 0, 2 * math.pi)
    c.set_source(g)
    c.fill()
    c.restore()


def blush(pen, x, y, rx, ry, alpha=0.45):
    pen.ellipse(x, y, rx, ry)
    pen.fill(BLUSH, alpha=alpha, line=False, shine=False)


# ---------------------------------------------------------------- hair


def hair_front(pen, a, colour):
    """Hair over the top of a head: a cap round the head's outline down to
    "side" (a height) with a fringe across the forehead at "fringe".
    Styles ("style"): short (a side-swept boy's cut), curly, bangs (a girl's
    wavy fringe), blunt (cut straight across), spiky. "drop" (a height) lets
    straight hair fall on down both sides of the face."""
    head = a["head"]
    cx, cy, rx, ry = head
    cut = a.get("style", "short")
    fringe = cy + a.get("fringe", -0.55) * ry
    side = cy + a.get("side", -0.05) * ry
    grow = a.get("grow", 0.06) * rx
    inset = a.get("inset", 0.1) * rx
    inner = (cx, cy, rx - inset, ry - inset)
    tl, tr = _t_at(head, side, "left", grow), _t_at(head, side, "right", grow)
    outer = _arc(head, tl, tr, grow, 40)
    right_in = _arc(inner, _t_at(inner, side, "right"), _t_at(inner, fringe, "right"), 0, 8)
    left_in = _arc(inner, _t_at(inner, fringe, "left"), _t_at(inner, side, "left"), 0, 8)
    x_r, x_l = right_in[-1][0], left_in[0][0]
    tufts = a.get("tufts", 5)
    edge = []
    for i in range(1, 2 * tufts):
        f = i / (2 * tufts)
        x = x_r + (x_l - x_r) * f
        sag = math.sin(math.pi * f) * 0.05 * ry
        if cut == "bangs":
            y = fringe + sag + (0.02 * ry if i % 2 else -0.035 * ry)
        elif cut == "blunt":  # cut straight across, with a small notch or two
            y = fringe + (0.03 * ry if i % 2 else (-0.03 * ry if i in (tufts - 1, tufts + 3) else 0.02 * ry))
        elif cut == "short":
            # swept to the left: the tufts hang lower towards the left temple
            y = fringe + sag * 0.5 + f * 0.06 * ry - (0.09 * ry if i % 2 == 0 else 0)
            x += 0.04 * rx * (1 if i % 2 else 0)
        else:
            y = fringe + sag - (0.07 * ry if i % 2 == 0 else 0)
        edge.append((x, y))
    if cut == "curly":
        circles = []
        n = 22
        for i in range(n + 1):
            x, y = _ellipse_pt(head, tl + (tr - tl) * i / n, grow * 0.4)
            circles.append((x, y, 0.13 * rx))
        for i in range(tufts * 2 + 1):
            f = i / (tufts * 2)
            x = x_r + (x_l - x_r) * f
            circles.append((x, fringe - 0.05 * ry + math.sin(math.pi * f) * 0.03 * ry, 0.1 * rx))
        pen.poly(outer + right_in + edge + left_in)
        pen.fill(colour, line=False)
        blob(pen, circles, colour)
        pen.poly(outer[3:-3] + right_in[:-1] + [(x_r, fringe - 0.12 * ry), (x_l, fringe - 0.12 * ry)] + left_in[1:])
        pen.fill(colour, line=False)
        for i in range(9):
            x, y = _ellipse_pt(head, tl + (tr - tl) * (i + 0.5) / 9, -0.25 * rx)
            if y < fringe - 0.08 * ry:
                pen.ctx.arc(x, y, 0.07 * rx, math.pi * 1.1, math.pi * 1.9)
                pen.stroke(pen.line * 0.8, "ink_soft")
        return
    if cut == "spiky":
        spiky = []
        for i, p in enumerate(outer):
            g = 0.12 * rx if i % 4 == 2 else 0.0
            spiky.append(_ellipse_pt(head, tl + (tr - tl) * i / (len(outer) - 1), grow + g))
        outer = spiky
    drop = a.get("drop")
    if drop is not None:  # long straight hair down both sides of the face
        drop = cy + drop * ry
        flare = a.get("flare", 0.05) * rx
        outer = [(outer[0][0] - flare, drop)] + outer + [(outer[-1][0] + flare, drop)]
        right_in = [(right_in[0][0], drop)] + right_in
        left_in = left_in + [(left_in[-1][0], drop)]
    pen.poly(outer, close=False)
    rest = right_in + edge + left_in + [outer[0]]
    if drop is not None:  # rounded ends where the side hair stops
        tip = 0.05 * ry
        (x0, y0), (x1, _) = left_in[-1], outer[0]
        rest = right_in + edge + left_in + [((x0 + x1) / 2, y0 + tip), outer[0]]
        (x0, y0), (x1, _) = outer[-1], right_in[0]
        pen.ctx.line_to((x0 + x1) / 2, y0 + tip)
    pen.ctx.line_to(*right_in[0])
    _curve_through(pen, rest)
    pen.ctx.close_path()
    pen.fill(colour)
    # strands: a few soft lines from the crown towards the fringe
    for f in (0.25, 0.45, 0.65, 0.8):
        x0, y0 = _ellipse_pt(head, tl + (tr - tl) * f, -0.05 * rx)
        x1 = x_r + (x_l - x_r) * (1 - f)
        pen.smooth([(x0, y0), ((x0 + x1) / 2, (y0 + fringe) / 2 - 0.02 * ry), (x1, fringe - 0.1 * ry)], close=False)
        pen.stroke(pen.line * 0.7, "ink_soft", 0.6)
    pen.gloss(cx - 0.45 * rx, cy - ry - grow * 0.2 + 0.12 * ry, 0.4 * rx, 0.05 * ry, 0.35)


def hair_back(pen, a, colour):
    """Hair behind a head. Styles: puff (short hair round the top), long
    (falling to "length", a height, with a rounded wavy end), curly (a big
    round volume of curls), tail (a pigtail with a band at "side") or tails
    (one at each side)."""
    head = a["head"]
    cx, cy, rx, ry = head
    cut = a.get("style", "long")
    grow = a.get("grow", 0.12) * rx
    if cut == "curly":
        circles = []
        low = a.get("low", 0.18)  # how far below the ears the curls reach
        for i in range(26):
            t = math.pi * (1 - low) + (math.pi * (1 + 2 * low)) * i / 25
            x, y = _ellipse_pt(head, t, grow)
            circles.append((x, y, 0.2 * rx))
        circles.append((cx, cy - 0.2 * ry, 0.9 * rx))
        blob(pen, circles, colour)
        return
    if cut == "puff":
        low = cy + a.get("length", 0.1) * ry
        tl, tr = _t_at(head, low, "left", grow), _t_at(head, low, "right", grow)
        pts = _arc(head, tl, tr, grow, 32)
        pen.poly(pts + [(cx + 0.6 * rx, low), (cx - 0.6 * rx, low)])
        pen.fill(colour)
        return
    if cut == "tails":  # a pigtail at each side
        for side in ("left", "right"):
            hair_back(pen, dict(a, style="tail", side=side), colour)
        return
    if cut == "tail":
        sx = -1 if a.get("side", "left") == "left" else 1
        length = cy + a.get("length", 1.2) * ry
        x0 = cx + sx * (rx + grow * 0.2)
        w = a.get("width", 0.32) * rx
        # a pigtail: a band at the side of the head, then a fat tapering tail
        by = cy - 0.05 * ry
        pts = [(x0 - sx * w * 0.6, by - w * 0.5), (x0 + sx * w * 0.6, by - w * 0.3),
               (x0 + sx * w * 1.2, by + (length - by) * 0.35), (x0 + sx * w * 0.9, by + (length - by) * 0.75),
               (x0 + sx * w * 0.2, length), (x0 - sx * w * 0.3, by + (length - by) * 0.7),
               (x0 - sx * w * 0.1, by + (length - by) * 0.3)]
        pen.smooth(pts)
        pen.fill(colour)
        for f in (0.35, 0.6):
            yy = by + (length - by) * f
            pen.smooth([(x0 - sx * w * 0.1, yy - w * 0.3), (x0 + sx * w * 0.5, yy), (x0 + sx * w * 1.0, yy - w * 0.2)], close=False)
            pen.stroke(pen.line * 0.7, "ink_soft", 0.7)
        pen.rect(x0 - w * 0.5, by - w * 0.55, w, w * 0.45, w * 0.2)
        pen.fill(a.get("band", "pink"))
        return
    # long: round the head and down both sides to a wavy end
    length = cy + a.get("length", 1.1) * ry
    widen = a.get("widen", 0.22) * rx
    top = _arc(head, math.pi * 1.0, math.pi * 2.0, grow, 30)
    pts = [(cx - rx - grow - widen * 0.5, cy + 0.3 * ry)] + top + [(cx + rx + grow + widen * 0.5, cy + 0.3 * ry)]
    waves = 5
    right, left = cx + rx + grow + widen, cx - rx - grow - widen
    pts.append((right, length - 0.1 * ry))
    for i in range(waves + 1):
        f = i / waves
        pts.append((right + (left - right) * f, length + (0.04 * ry if i % 2 else -0.03 * ry)))
    pts.append((left, length - 0.1 * ry))
    pen.smooth(pts)
    pen.fill(colour)
    for sx in (-1, 1):
        x = cx + sx * (rx + grow * 0.4)
        pen.smooth([(x, cy), (x + sx * widen * 0.5, (cy + length) / 2), (x + sx * widen * 0.3, length - 0.12 * ry)], close=False)
        pen.stroke(pen.line * 0.7, "ink_soft", 0.6)


@kind("patient_hair")
def hair(pen, a):
    """A piece of hair: "front" (a cap and fringe) or "back" behind the head."""
    pen.line = a.get("line", pen.line)
    if a.get("part", "front") == "front":
        hair_front(pen, a, a["colour"])
    else:
        hair_back(pen, a, a["colour"])


# ---------------------------------------------------------------- faces


def eye(pen, cx, cy, r, iris, look=(0, 0)):
    """A round eye: white, coloured iris, pupil and two glints."""
    pen.circle(cx, cy, r)
    pen.fill("white", shine=False)
    ix, iy = cx + look[0] * r * 0.25, cy + look[1] * r * 0.25
    pen.circle(ix, iy, r * 0.62)
    pen.fill(iris, line=False)
    pen.circle(ix, iy, r * 0.32)
    pen.fill(INK, line=False, shine=False)
    pen.circle(ix - r * 0.22, iy - r * 0.24, r * 0.17)
    pen.fill("white", line=False, shine=False)
    pen.circle(ix + r * 0.2, iy + r * 0.2, r * 0.08)
    pen.fill("white", line=False, shine=False)


@kind("patient_eye")
def eye_kind(pen, a):
    """A whole eye filling its box (a skeleton's eye slot, the brain level's
    eyes that follow the finger). "iris" colours it; "beady" is an animal's
    dark eye."""
    r = min(pen.w, pen.h) / 2 - pen.line
    cx, cy = pen.w / 2, pen.h / 2
    if a.get("beady"):
        pen.circle(cx, cy, r)
        pen.fill(INK, shine=False)
        pen.circle(cx - r * 0.3, cy - r * 0.3, r * 0.3)
        pen.fill("white", line=False, shine=False)
        return
    eye(pen, cx, cy, r, a.get("iris", "brown"), a.get("look", (0, 0)))


BROWS = {
    # face: (outer end lift, middle lift, inner end lift) in brow heights, and
    # the whole brow's raise; a positive lift is up.
    "calm": ((0.0, 0.35, 0.1), 0.0),
    "happy": ((-0.25, 0.75, -0.15), 0.15),
    "worried": ((-0.55, 0.1, 0.8), 0.0),
    "afraid": ((-0.55, 0.15, 0.95), 0.05),
    "pain": ((-0.4, 0.0, 0.9), -0.3),
    "surprised": ((0.05, 0.8, 0.15), 0.55),
}


def brow_pair(pen, lx, rx_, y, half, face, colour, width, rise):
    """Two brows centred on lx and rx_ at height y, each 2*half long."""
    for bx, sx in ((lx, -1), (rx_, 1)):
        f = face
        if face == "quirk":
            f = "surprised" if sx < 0 else "worried"
        lifts, up = BROWS.get(f, BROWS["calm"])
        outer, mid, inner = lifts
        pts = [(bx + sx * half, y - (outer + up) * rise), (bx, y - (mid + up) * rise),
               (bx - sx * half, y - (inner + up) * rise)]
        stroke_ink(pen, pts, colour, width)


@kind("patient_brows")
def brows(pen, a):
    """Both brows in one picture: "face" calm, happy, worried (sad),
    afraid, pain, surprised or quirk (one up, one down). "eyes" gives the
    two brows' middles in pixels when they are not at a quarter and three
    quarters of the box."""
    pen.line = a.get("line", pen.line)
    lx, rx_ = a.get("eyes", [pen.w * 0.25, pen.w * 0.75])
    half = a.get("half", pen.w * 0.14)
    width = a.get("width", pen.h * 0.22)
    y = pen.h * 0.6
    brow_pair(pen, lx, rx_, y, half, a.get("face", "calm"), a["colour"], width, a.get("rise", 0.32) * pen.h)


def mouth_shape(pen, cx, cy, w, h, face, lip="lip"):
    """A mouth centred on (cx, cy) within w x h: smile, open (a happy open
    mouth), sad, ow (pain: a wide open wobbly mouth), surprised (a small O),
    wavy."""
    line = pen.line
    if face in ("smile", "sad"):
        d = 1 if face == "smile" else -1
        y = cy - d * h * 0.18
        pts = [(cx - w * 0.42, y - d * h * 0.08), (cx - w * 0.2, y + d * h * 0.22), (cx, y + d * h * 0.3),
               (cx + w * 0.2, y + d * h * 0.22), (cx + w * 0.42, y - d * h * 0.08)]
        stroke_ink(pen, pts, lip, max(line * 1.2, h * 0.14))
        if face == "smile":  # dimples
            for sx in (-1, 1):
                pen.smooth([(cx + sx * w * 0.46, y - h * 0.2), (cx + sx * w * 0.42, y - h * 0.08),
                            (cx + sx * w * 0.45, y + h * 0.04)], close=False)
                pen.stroke(line)
        return
    if face == "wavy":
        pts = [(cx - w * 0.42 + w * 0.84 * i / 6, cy + (h * 0.14 if i % 2 else -h * 0.14)) for i in range(7)]
        stroke_ink(pen, pts, lip, max(line * 1.2, h * 0.13))
        return
    if face == "surprised":
        pen.ellipse(cx, cy, h * 0.36, h * 0.46)
        pen.fill("#6b1f2a", shine=False)
        pen.ellipse(cx, cy + h * 0.2, h * 0.16, h * 0.1)
        pen.fill("gum", line=False, shine=False)
        return
    c = pen.ctx
    if face == "open":
        top = cy - h * 0.38
        c.move_to(cx - w * 0.45, top)
        c.curve_to(cx - w * 0.4, cy + h * 0.6, cx + w * 0.4, cy + h * 0.6, cx + w * 0.45, top)
        c.close_path()
    else:  # ow: wide at the top, wobbly, pulled down at the corners
        top = cy - h * 0.15
        c.move_to(cx - w * 0.46, cy + h * 0.25)
        c.curve_to(cx - w * 0.35, top - h * 0.35, cx + w * 0.35, top - h * 0.35, cx + w * 0.46, cy + h * 0.25)
        c.curve_to(cx + w * 0.25, cy + h * 0.45, cx - w * 0.25, cy + h * 0.45, cx - w * 0.46, cy + h * 0.25)
        c.close_path()
    path = c.copy_path()
    pen.fill("#6b1f2a", shine=False, line=False)
    c.save()
    c.append_path(path)
    c.clip()
    if face == "open":
        pen.rect(cx - w * 0.5, top - h, w, h * 1.16)
        pen.fill("tooth", shine=False)
        pen.ellipse(cx, cy + h * 0.42, w * 0.22, h * 0.25)
        pen.fill("gum", line=False)
    else:
        pen.rect(cx - w * 0.5, top - h, w, h * 0.9)
        pen.fill("tooth", shine=False)
        pen.ellipse(cx, cy + h * 0.45, w * 0.18, h * 0.16)
        pen.fill("gum", line=False)
    c.restore()
    c.append_path(path)
    pen.stroke()


@kind("patient_mouth")
def mouth(pen, a):
    """A child's mouth for one "face" (see mouth_shape)."""
    pen.line = a.get("line", pen.line)
    m = pen.line
    mouth_shape(pen, pen.w / 2, pen.h / 2, pen.w - 2 * m, pen.h - 2 * m, a.get("face", "smile"))


def _stubble(pen, head, skin, hair, to):
    """The shaved crown: the skin darkened by the hair's own colour and
    dotted with its stubble, down to the hairline (to[0] below the head's
    middle in the middle, to[1] at the sides, in head radii), which is
    where the short hair's cap ends, so the cap hides it until it is
    trimmed away and the grown-back locks stand on hair, not bare skin."""
    cx, cy, rx, ry = head
    c = pen.ctx
    c.save()
    pen.ellipse(cx, cy, rx - pen.line * 0.5, ry - pen.line * 0.5)
    c.clip()
    mid, side = cy + ry * to[0], cy + ry * to[1]
    n = 16
    line = []
    for i in range(n + 1):  # the hairline, from the left temple to the right
        x = cx - rx + 2 * rx * i / n
        bow = ((x - cx) / rx) ** 2
        wave = ry * 0.015 * (1 if i % 2 else -1) if 0 < i < n else 0.0
        line.append((x, mid + (side - mid) * bow + wave))
    pts = [(cx - rx * 1.02, cy - ry * 1.1), (cx + rx * 1.02, cy - ry * 1.1)] + line[::-1]
    pen.smooth(pts)
    pen.fill(mix(skin, hair, 0.42), line=False, shine=False)
    c.save()
    pen.smooth(pts)
    c.clip()
    rnd = random.Random(17)
    dot = mix(skin, hair, 0.75)
    for _ in range(int(rx * ry / 40)):
        x = rnd.uniform(cx - rx, cx + rx)
        y = rnd.uniform(cy - ry, side)
        ang = rnd.uniform(-0.6, 0.6) - math.pi / 2
        ln = rnd.uniform(1.8, 3.2)
        pen.line_to([(x, y), (x + math.cos(ang) * ln, y + math.sin(ang) * ln)], dot, 1.2, 0.7)
    c.restore()
    c.restore()


@kind("patient_head")
def child_head(pen, a):
    """A child's round face with ears, a button nose and rosy cheeks; the
    eyes, brows and mouth are slots of their own."""
    pen.line = a.get("line", pen.line)
    skin = a["colour"]
    w, h = pen.w, pen.h
    cx, cy, rx, ry = w / 2, h / 2, w * 0.445, h / 2 - pen.line
    if a.get("ears", True):
        for sx in (-1, 1):
            ex = cx + sx * rx * 0.98
            pen.ellipse(ex, cy + h * 0.04, w * 0.07, h * 0.1)
            pen.fill(skin)
            pen.ellipse(ex + sx * w * 0.005, cy + h * 0.04, w * 0.035, h * 0.055)
            pen.fill(skin, line=False, shine=False)
            pen.ctx.arc(ex, cy + h * 0.04, w * 0.035, math.pi * 0.6 if sx < 0 else -math.pi * 0.4,
                        math.pi * 1.4 if sx < 0 else math.pi * 0.4)
            pen.stroke(pen.line * 0.7)
    pen.ellipse(cx, cy, rx, ry)
    pen.fill(skin, shine=False)
    # the head's outline, for the checks that put hair on the crown; with
    # "scalp_to", where the forehead ends the scalp in the middle
    pen.point("crown", cx, cy - ry)
    pen.point("left", cx - rx, cy)
    pen.point("right", cx + rx, cy)
    if a.get("scalp_to"):
        pen.point("hairline", cx, h * a["scalp_to"])
    if a.get("stubble"):
        _stubble(pen, (cx, cy, rx, ry), skin, a["stubble"], a.get("stubble_to", [-0.07, 0.1]))
    soft_shadow(pen, cx, cy, rx, ry, 0.16)
    pen.ellipse(cx, cy, rx, ry)
    pen.stroke()
    chin = a.get("cheeks", [0.27, 0.66])
    for sx in (-1, 1):
        blush(pen, cx + sx * w * chin[0], h * chin[1], w * 0.075, h * 0.04, a.get("blush", 0.4))
    nose = a.get("nose", [0.5, 0.62])
    nx, ny = w * nose[0], h * nose[1]
    pen.smooth([(nx - w * 0.035, ny - h * 0.01), (nx, ny + h * 0.025), (nx + w * 0.035, ny - h * 0.01)], close=False)
    pen.stroke(pen.line)
    pen.circle(nx - w * 0.012, ny - h * 0.012, w * 0.012)
    pen.fill("white", alpha=0.6, line=False, shine=False)
    if a.get("hair"):  # short hair round the back and sides (under a cap)
        hair_front(pen, {"head": [cx, cy, rx, ry], "style": "short", "fringe": -0.75, "side": -0.05,
                         "inset": 0.08, "tufts": 4}, a["hair"])
    if a.get("brows"):  # a face drawn whole (the doctor): brows and mouth too
        ex = a.get("eyes", [0.31, 0.69, 0.44])
        brow_pair(pen, w * ex[0], w * ex[1], h * (ex[2] - 0.14), w * 0.1, a["brows"], a.get("brow_colour", "brown"),
                  h * 0.035, h * 0.04)
    if a.get("mouth"):
        my = a.get("mouth_at", 0.79)
        mouth_shape(pen, w / 2, h * my, w * 0.34, h * 0.13, a["mouth"])
    if a.get("freckles"):
        for sx in (-1, 1):
            for dx, dy in ((0, 0), (0.03, 0.02), (-0.03, 0.025)):
                pen.circle(cx + sx * (w * 0.25 + w * dx), h * (0.6 + dy), w * 0.008)
                pen.fill("brown", alpha=0.7, line=False, shine=False)


# ---------------------------------------------------------------- the squirrel


@kind("patient_tail")
def tail(pen, a):
    """A big bushy tail rising from its root at the bottom middle and
    curling over at the top, with a paler stripe along it."""
    pen.line = a.get("line", pen.line)
    w, h = pen.w, pen.h
    spine = [(0.5, 0.9, 0.14), (0.38, 0.8, 0.2), (0.3, 0.64, 0.27), (0.34, 0.47, 0.3), (0.44, 0.32, 0.3),
             (0.55, 0.2, 0.27), (0.7, 0.16, 0.2), (0.78, 0.25, 0.14)]
    circles = [(w * x, h * y, w * r) for x, y, r in spine]
    for k in range(len(spine) - 1):  # tufts of fur along the outside
        (x0, y0, r0), (x1, y1, r1) = circles[k], circles[k + 1]
        circles.append(((x0 + x1) / 2 - (r0 + r1) * 0.35, (y0 + y1) / 2, (r0 + r1) * 0.28))
    blob(pen, circles, a["colour"])
    pen.smooth([(w * 0.5, h * 0.86), (w * 0.42, h * 0.66), (w * 0.45, h * 0.45), (w * 0.56, h * 0.3), (w * 0.68, h * 0.24)],
               close=False)
    pen.stroke(w * 0.08, a.get("stripe", "wood"), 0.9)
    for x, y in ((0.28, 0.55), (0.36, 0.36), (0.5, 0.22)):
        pen.smooth([(w * x, h * y), (w * (x + 0.05), h * (y + 0.03)), (w * (x + 0.1), h * (y + 0.02))], close=False)
        pen.stroke(pen.line * 0.7, "ink_soft", 0.7)


@kind("patient_squirrel_body")
def squirrel_body(pen, a):
    """A round squirrel body with a pale belly, little paws holding an
    acorn and feet."""
    pen.line = a.get("line", pen.line)
    w, h = pen.w, pen.h
    col = a["colour"]
    for sx in (-1, 1):
        pen.ellipse(w / 2 + sx * w * 0.22, h * 0.9, w * 0.2, h * 0.07)
        pen.fill(col)
    pen.smooth([(w * 0.5, h * 0.04), (w * 0.8, h * 0.2), (w * 0.92, h * 0.6), (w * 0.75, h * 0.9), (w * 0.5, h * 0.93),
                (w * 0.25, h * 0.9), (w * 0.08, h * 0.6), (w * 0.2, h * 0.2)])
    pen.fill(col)
    pen.ellipse(w / 2, h * 0.6, w * 0.26, h * 0.3)
    pen.fill("cream", line=False)
    pen.ellipse(w / 2, h * 0.42, w * 0.1, h * 0.09)
    pen.fill("wood")
    pen.ellipse(w / 2, h * 0.35, w * 0.12, h * 0.05)
    pen.fill("brown")
    for sx in (-1, 1):
        pen.ellipse(w / 2 + sx * w * 0.12, h * 0.42, w * 0.07, h * 0.06)
        pen.fill(col)


@kind("patient_squirrel_head")
def squirrel_head(pen, a):
    """A squirrel's head: tufted ears, a pale muzzle, a nose, a smile with
    two front teeth and round cheeks; the eyes are slots."""
    pen.line = a.get("line", pen.line)
    w, h = pen.w, pen.h
    col = a["colour"]
    for sx in (-1, 1):
        pen.poly([(w / 2 + sx * w * 0.18, h * 0.3), (w / 2 + sx * w * 0.36, h * 0.02), (w / 2 + sx * w * 0.44, h * 0.36)])
        pen.fill(col)
        pen.poly([(w / 2 + sx * w * 0.25, h * 0.28), (w / 2 + sx * w * 0.35, h * 0.12), (w / 2 + sx * w * 0.39, h * 0.3)])
        pen.fill("pink", line=False)
    pen.ellipse(w / 2, h * 0.55, w * 0.46, h * 0.4)
    pen.fill(col)
    pen.ellipse(w / 2, h * 0.72, w * 0.26, h * 0.2)
    pen.fill("cream", line=False)
    for sx in (-1, 1):
        blush(pen, w / 2 + sx * w * 0.3, h * 0.68, w * 0.08, h * 0.05, 0.5)
    pen.ellipse(w / 2, h * 0.62, w * 0.07, h * 0.05)
    pen.fill(INK)
    pen.rect(w * 0.46, h * 0.74, w * 0.08, h * 0.09, w * 0.02)
    pen.fill("white")
    pen.line_to([(w * 0.5, h * 0.74), (w * 0.5, h * 0.82)], INK, pen.line * 0.6)
    pen.smooth([(w * 0.38, h * 0.7), (w * 0.5, h * 0.75), (w * 0.62, h * 0.7)], close=False)
    pen.stroke()


# ---------------------------------------------------------------- the teeth level's face


@kind("patient_big_face")
def big_face(pen, a):
    """The teeth level's whole face around the open mouth: a round face
    with ears and rosy cheeks; eyes, nose, brows, mouth and hair are
    sprites of their own laid over it."""
    w, h = pen.w, pen.h
    skin = a["colour"]
    cx, cy, rx, ry = a.get("head", [w * 0.5, h * 0.503, w * 0.442, h * 0.487])
    for sx in (-1, 1):
        ex = cx + sx * rx * 0.99
        pen.ellipse(ex, cy - ry * 0.1, w * 0.055, h * 0.085)
        pen.fill(skin)
        pen.ctx.arc(ex, cy - ry * 0.1, w * 0.028, math.pi * 0.6 if sx < 0 else -math.pi * 0.4,
                    math.pi * 1.4 if sx < 0 else math.pi * 0.4)
        pen.stroke()
    pen.ellipse(cx, cy, rx, ry)
    pen.fill(skin, shine=False)
    soft_shadow(pen, cx, cy, rx, ry, 0.2)
    pen.ellipse(cx, cy, rx, ry)
    pen.stroke()
    for sx in (-1, 1):
        blush(pen, cx + sx * rx * 0.8, cy + ry * 0.08, w * 0.06, h * 0.04, a.get("blush", 0.4))


@kind("patient_eye_white")
def eye_white(pen, a):
    """The white of an eye in the upper part of its box, where the eyeball
    sits (the blink's lids cover it); "face": pain gives a red, teary eye."""
    w, h = pen.w, pen.h
    pen.line = a.get("line", pen.line)
    ey, ry = h * 0.31, h * 0.26
    side = 1 if a.get("side", "left") == "left" else -1
    pen.ellipse(w / 2, ey, w / 2 - pen.line, ry)
    if a.get("face") == "pain":
        pen.fill("#fde6df", shine=False, ink="blood")
        for dx in (-0.32, 0.3):
            pen.line_to([(w * (0.5 + dx), ey + ry * 0.2), (w * (0.5 + dx * 0.7), ey + ry * 0.05)], "blood", pen.line * 0.5, 0.6)
        pen.smooth([(w * 0.12, h * 0.62), (w * 0.5, h * 0.74), (w * 0.88, h * 0.62)], close=False)
        pen.stroke(h * 0.1, "sky", 0.9)
        pen.ellipse(w * (0.5 - 0.25 * side), h * 0.78, w * 0.06, h * 0.12)
        pen.fill("sky", alpha=0.95)
    else:
        pen.fill("white", shine=False)


@kind("patient_eyeball")
def eyeball(pen, a):
    """An eyeball that moves in its white: iris, pupil and glints."""
    r = min(pen.w, pen.h) / 2 - 1
    cx, cy = pen.w / 2, pen.h / 2
    pen.circle(cx, cy, r)
    pen.fill(a.get("iris", a["colour"]), line=False)
    pen.circle(cx, cy, r * 0.5)
    pen.fill(INK, line=False, shine=False)
    pen.circle(cx - r * 0.35, cy - r * 0.35, r * 0.27)
    pen.fill("white", line=False, shine=False)
    pen.circle(cx + r * 0.3, cy + r * 0.32, r * 0.12)
    pen.fill("white", line=False, shine=False)


@kind("patient_nose_part")
def nose_part(pen, a):
    """The middle of the face under the eyes, which the moods swap: a
    button nose with "face" calm, cry (a red runny nose, wrinkled) or happy
    (rosy cheeks either side)."""
    w, h = pen.w, pen.h
    pen.line = a.get("line", pen.line)
    skin = a["colour"]
    face = a.get("face", "calm")
    cx, cy = w / 2, h * 0.45
    if face == "happy":
        for sx in (-1, 1):
            blush(pen, cx + sx * w * 0.38, h * 0.55, w * 0.1, h * 0.3, 0.6)
    if face == "cry":
        for sx in (-1, 1):
            blush(pen, cx + sx * w * 0.16, h * 0.5, w * 0.1, h * 0.3, 0.4)
    pen.ellipse(cx, cy, w * 0.1, h * 0.36)
    pen.fill("#e0706a" if face == "cry" else skin)
    pen.smooth([(cx - w * 0.06, cy + h * 0.2), (cx, cy + h * 0.32), (cx + w * 0.06, cy + h * 0.2)], close=False)
    pen.stroke()
    pen.circle(cx - w * 0.03, cy - h * 0.12, w * 0.025)
    pen.fill("white", alpha=0.7, line=False, shine=False)
    if face == "cry":
        for sx in (-1, 1):
            for k in range(2):
                pen.line_to([(cx + sx * w * (0.13 + 0.04 * k), cy - h * 0.3 + k * h * 0.18),
                             (cx + sx * w * (0.2 + 0.04 * k), cy - h * 0.38 + k * h * 0.2)], INK, pen.line * 0.8)


@kind("patient_blink")
def blink(pen, a):
    """Both eyes shut: lids of the face's skin over the eyes ("eyes" their
    middles in pixels) with a closed lash line."""
    w, h = pen.w, pen.h
    pen.line = a.get("line", pen.line)
    lx, rx_ = a.get("eyes", [w * 0.19, w * 0.8])
    half = a.get("half", w * 0.155)
    for x, sx in ((lx, -1), (rx_, 1)):
        pen.ellipse(x, h * 0.5, half, h * 0.48)
        pen.fill(a["colour"], line=False, shine=False)
        pen.smooth([(x - half * 0.85, h * 0.55), (x, h * 0.78), (x + half * 0.85, h * 0.55)], close=False)
        pen.stroke(pen.line * 1.3)
        for k in (-0.45, 0.0, 0.45):
            pen.line_to([(x + half * k, h * 0.76 - abs(k) * h * 0.1),
                         (x + half * k * 1.25, h * 0.94 - abs(k) * h * 0.1)], INK, pen.line)


# ---------------------------------------------------------------- the brain level's head


@kind("patient_head_top")
def head_top(pen, a):
    """The patient's head seen from above on the bed: the crown of the head
    (where the operation happens, left bare), the ears at the sides and a
    soft cloth cap folded round the top edge."""
    w, h = pen.w, pen.h
    pen.line = a.get("line", pen.line)
    skin = a["colour"]
    cx, cy, rx, ry = w * 0.5, h * 0.52, w * 0.44, h * 0.47
    for sx in (-1, 1):
        pen.ellipse(cx + sx * rx * 0.98, cy + ry * 0.12, w * 0.06, h * 0.1)
        pen.fill(skin)
    pen.ellipse(cx, cy, rx, ry)
    pen.fill(skin, shine=False)
    if a.get("stubble"):
        # the shaved crown's stubble, the same as on the scalp the doctor
        # cuts out of it ("stubble_disc": that scalp's oval, in pixels)
        from .body_head import _marks

        c = pen.ctx
        c.save()
        pen.ellipse(cx, cy, rx, ry)
        c.clip()
        sx_, sy_, srx, sry = a.get("stubble_disc", [cx, cy, rx, ry])
        # and that scalp's light and shade, so where a tool shows the scalp
        # through the head the two match
        from .body_shapes import darker, soft_spot

        soft_spot(pen, sx_ - srx * 0.25, sy_ - sry * 0.3, srx * 0.45, sry * 0.3, "white", 0.3)
        soft_spot(pen, sx_, sy_ + sry, srx, sry * 0.4, darker(skin, 0.7), 0.3)
        _marks(pen, "stubble", sx_, sy_, srx, sry, a["stubble"], 5)
        c.restore()
    soft_shadow(pen, cx, cy, rx, ry, 0.22)
    pen.ellipse(cx, cy, rx, ry)
    pen.stroke()
    # the cap: a band round the top edge, outside the bare crown
    c = pen.ctx
    c.save()
    pen.ellipse(cx, cy, rx, ry)
    c.clip()
    band = a.get("cap", "mint")
    c.new_path()
    c.move_to(0, 0)
    c.line_to(w, 0)
    c.line_to(w, h * 0.2)
    c.curve_to(w * 0.75, h * 0.1, w * 0.25, h * 0.1, 0, h * 0.2)
    c.close_path()
    pen.fill(band, box=(0, 0, w, h * 0.25))
    for i in range(6):
        x = w * (0.22 + 0.11 * i)
        pen.circle(x, h * 0.09, w * 0.012)
        pen.fill("white", line=False, shine=False)
    c.restore()
