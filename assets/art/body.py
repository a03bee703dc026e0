"""The patients' arms and legs as the arm and knee levels show them, and
the bones the doctor takes out and puts back."""

import math

from . import kind
from .body_shapes import bone, clear_ellipse, darker, flesh, lighter, opening_rim, soft_spot

# ------------------------------------------------------------ arm view


@kind("torso")
def torso(pen, a):
    """The patient's shoulders and chest behind the arm ("part": "back"), or
    the front of the shirt that the arm rests under ("part": "front")."""
    w, h = pen.w, pen.h
    shirt = a.get("shirt", a["colour"])
    skin = a.get("skin", "skin_light")
    if a.get("part", "back") == "back":
        # neck, then shoulders that round off into the sleeves
        pen.rect(w * 0.38, -h * 0.1, w * 0.24, h * 0.3, w * 0.05)
        pen.fill(darker(skin, 0.9))
        pen.smooth([(w * 0.5, h * 0.1), (w * 0.85, h * 0.13), (w * 0.985, h * 0.4), (w * 0.97, h * 0.97),
                    (w * 0.5, h * 0.99), (w * 0.03, h * 0.97), (w * 0.015, h * 0.4), (w * 0.15, h * 0.13)])
        pen.fill(shirt)
        # the collar
        pen.ctx.move_to(w * 0.36, h * 0.115)
        pen.ctx.curve_to(w * 0.4, h * 0.3, w * 0.6, h * 0.3, w * 0.64, h * 0.115)
        pen.ctx.close_path()
        pen.fill(skin)
        pen.line_to([(w * 0.34, h * 0.11), (w * 0.5, h * 0.33), (w * 0.66, h * 0.11)], darker(shirt, 0.7), pen.line * 2.2)
        for sx in (0.2, 0.8):
            pen.line_to([(w * sx, h * 0.45), (w * sx, h * 0.95)], darker(shirt, 0.8), pen.line)
    else:
        bottom = h * a.get("hem", 0.8)
        pen.smooth([(w * 0.5, h * 0.02), (w * 0.9, h * 0.04), (w * 0.985, bottom * 0.45), (w * 0.9, bottom),
                    (w * 0.5, bottom + h * 0.03), (w * 0.1, bottom), (w * 0.015, bottom * 0.45), (w * 0.1, h * 0.04)])
        pen.fill(shirt)
        for bx in (0.42, 0.58):
            pen.circle(w * 0.5, h * bx, w * 0.022)
            pen.fill("white")
        pen.line_to([(w * 0.5, h * 0.08), (w * 0.5, bottom - h * 0.02)], darker(shirt, 0.75), pen.line)
        pen.gloss(w * 0.1, h * 0.12, w * 0.3, h * 0.05, 0.35)


def _forearm(pen, x0, y0, x1, y1, wrist=(0.36, 0.38)):
    """The forearm from a round elbow at x0 to the wrist at x1; "wrist" is
    how far the wrist reaches above and below the middle, in the forearm's
    height."""
    h = y1 - y0
    cy = y0 + h / 2
    up, down = wrist
    pen.smooth([(x0 + h * 0.45, y0), ((x0 + x1) * 0.5, y0 + h * 0.04), (x1, cy - h * up),
                (x1 + h * 0.05, cy), (x1, cy + h * down), ((x0 + x1) * 0.5, y1), (x0 + h * 0.4, y1),
                (x0, cy + h * 0.2), (x0, cy - h * 0.2)])


def _hand(pen, wrist, x1, cy, hh, skin):
    """A hand lying palm down, fingers to the right and the thumb on top."""
    span = x1 - wrist
    fw = hh / 4.4
    # thumb, then fingers, then the back of the hand over their roots
    pen.smooth([(wrist + span * 0.15, cy - hh * 0.25), (wrist + span * 0.45, cy - hh * 0.55),
                (wrist + span * 0.7, cy - hh * 0.62), (wrist + span * 0.78, cy - hh * 0.5),
                (wrist + span * 0.6, cy - hh * 0.34), (wrist + span * 0.35, cy - hh * 0.12)])
    pen.fill(skin)
    for i, reach in enumerate((0.9, 1.0, 0.97, 0.84)):
        fy = cy - hh * 0.36 + (i + 0.5) * fw * 1.05
        fx1 = wrist + span * reach - pen.line
        pen.rect(wrist + span * 0.35, fy - fw / 2, fx1 - wrist - span * 0.35, fw, fw / 2)
        pen.fill(skin)
        pen.ellipse(fx1 - fw * 0.45, fy - fw * 0.05, fw * 0.22, fw * 0.2)
        pen.fill(lighter(skin, 1.35), line=False, shine=False)
    pen.smooth([(wrist - span * 0.12, cy - hh * 0.3), (wrist + span * 0.2, cy - hh * 0.4),
                (wrist + span * 0.5, cy - hh * 0.4), (wrist + span * 0.62, cy - hh * 0.2),
                (wrist + span * 0.64, cy + hh * 0.15), (wrist + span * 0.52, cy + hh * 0.42),
                (wrist + span * 0.2, cy + hh * 0.44), (wrist - span * 0.12, cy + hh * 0.32)])
    pen.fill(skin)
    for i in range(4):
        fy = cy - hh * 0.36 + (i + 0.5) * fw * 1.05
        pen.circle(wrist + span * 0.5, fy, fw * 0.12)
        pen.fill(darker(skin, 0.85), line=False, shine=False)


def _fist(pen, wrist, x1, cy, hh, skin):
    """A hand curled into a soft fist at the end of the arm."""
    span = x1 - wrist
    pen.smooth([(wrist - span * 0.3, cy - hh * 0.36), (wrist + span * 0.55, cy - hh * 0.44),
                (x1, cy - hh * 0.25), (x1, cy + hh * 0.28), (wrist + span * 0.55, cy + hh * 0.44),
                (wrist - span * 0.3, cy + hh * 0.38)])
    pen.fill(skin)
    ink = darker(skin, 0.62)
    for i in range(3):
        fy = cy - hh * 0.2 + (i + 1) * hh * 0.14
        pen.ctx.move_to(x1 - span * 0.05, fy)
        pen.ctx.curve_to(x1 - span * 0.3, fy - hh * 0.02, x1 - span * 0.4, fy, x1 - span * 0.45, fy + hh * 0.02)
        pen.stroke(pen.line * 0.8, ink)
    # the thumb folded over the fingers
    pen.smooth([(wrist + span * 0.1, cy - hh * 0.3), (wrist + span * 0.6, cy - hh * 0.36),
                (x1 - span * 0.08, cy - hh * 0.24), (wrist + span * 0.55, cy - hh * 0.14),
                (wrist + span * 0.2, cy - hh * 0.12)])
    pen.fill(skin)
    pen.ellipse(x1 - span * 0.2, cy - hh * 0.26, span * 0.07, hh * 0.035)
    pen.fill(lighter(skin, 1.35), line=False, shine=False)


@kind("arm")
def arm(pen, a):
    """The patient's forearm and hand lying across the picture, the hand on
    the right. "open": [cx, cy, rx, ry] cuts the opened skin where the bone
    is worked on (the hand animation frames widen it)."""
    w, h = pen.w, pen.h
    skin = a["colour"]
    m = a.get("margin", 0.06)
    y0, y1 = h * m, h * (1 - m)
    wrist = w * a.get("wrist", 0.8)
    x0, x1 = pen.line * 1.5, w - pen.line * 1.5
    cy = (y0 + y1) / 2
    taper = tuple(a.get("wrist_reach", (0.36, 0.38)))
    _forearm(pen, x0, y0, wrist, y1, taper)
    pen.fill(skin)
    # the forearm's skin, where the level lays the stitched cut and the plaster
    hf = y1 - y0
    pen.region("forearm", [(x0 + hf * 0.45, y0), ((x0 + wrist) * 0.5, y0 + hf * 0.04),
                           (wrist, cy - hf * taper[0]), (wrist, cy + hf * taper[1]),
                           ((x0 + wrist) * 0.5, y1), (x0 + hf * 0.4, y1), (x0, cy + hf * 0.2),
                           (x0, cy - hf * 0.2)])
    pen.ctx.save()
    _forearm(pen, x0, y0, wrist, y1, taper)
    pen.ctx.clip()
    soft_spot(pen, wrist * 0.5, y1, wrist * 0.55, (y1 - y0) * 0.25, darker(skin, 0.7), 0.35)
    soft_spot(pen, wrist * 0.45, y0 + (y1 - y0) * 0.25, wrist * 0.4, (y1 - y0) * 0.12, "white", 0.3)
    soft_spot(pen, x0 + (y1 - y0) * 0.3, cy, (y1 - y0) * 0.2, (y1 - y0) * 0.2, "blush", 0.35)
    pen.ctx.restore()
    hh = (y1 - y0) * a.get("hand", 0.95)
    if a.get("fist"):
        _fist(pen, wrist, x1, cy, hh, skin)
    else:
        _hand(pen, wrist, x1, cy, hh, skin)
    scar = a.get("scar")
    if scar:
        # the closed cut, where the stitches go once the skin is back
        pts = [tuple(p) for p in scar]
        pen.line_to(pts, "blush", pen.line * 3.5, 0.9)
        pen.line_to(pts, "#b03a48", pen.line * 1.3, 0.9)
        for k, (x, y) in enumerate(pts):
            pen.point("wound_%d" % k, x, y)
        # the closed cut and the skin a stitch takes each side of it
        reach = a.get("scar_reach", 14)
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            ln = math.hypot(x1 - x0, y1 - y0) or 1
            nx, ny = -(y1 - y0) / ln * reach, (x1 - x0) / ln * reach
            ux, uy = (x1 - x0) / ln * reach, (y1 - y0) / ln * reach
            pen.region("wound", [(x0 - ux + nx, y0 - uy + ny), (x1 + ux + nx, y1 + uy + ny),
                                 (x1 + ux - nx, y1 + uy - ny), (x0 - ux - nx, y0 - uy - ny)])
    if a.get("open"):
        cx, oy, rx, ry = a["open"]
        clear_ellipse(pen, cx, oy, rx, ry)
        inside = a.get("inside")
        if inside:
            # the opening reaches past the inside picture under it: the
            # same flesh fills that part, in the opening's shadow
            c = pen.ctx
            c.save()
            pen.ellipse(cx, oy, rx, ry)
            c.clip()
            pen.rect(0, 0, w, h)
            pen.rect(*inside["box"])
            c.set_fill_rule(1)
            pen.fill(darker(inside["colour"], 0.8), line=False, shine=False)
            c.restore()
        opening_rim(pen, cx, oy, rx, ry, skin)


@kind("flesh")
def flesh_kind(pen, a):
    """The red inside under opened skin, filling its picture."""
    lw = pen.line
    if a.get("fill") == "box":
        # the whole picture, for an opening that may reach its corners
        pen.rect(0, 0, pen.w, pen.h)
        pen.fill(darker(a["colour"], 0.8), line=False, shine=False)
    flesh(pen, lw, lw, pen.w - 2 * lw, pen.h - 2 * lw, a["colour"], a.get("seed", 0))


@kind("long_bone")
def long_bone(pen, a):
    """A bone lying across the picture. "state": "whole", "sick" (green
    spots), "middle" (the piece to cut: clean cut ends), "gap" (the two ends
    with the piece taken out)."""
    w, h = pen.w, pen.h
    lw = pen.line
    state = a.get("state", "whole")
    thick = h * a.get("thick", 0.7)
    cy = h / 2
    colour = a.get("bone", "bone")
    if state == "middle":
        # "span": the part of the width the piece takes ([from, to] in
        # fractions), for a piece that lands just past the screen's edge
        s0, s1 = a.get("span", [0, 1])
        w = w * (s1 - s0)
        pen.ctx.translate(pen.w * s0, 0)
        pen.rect(lw, cy - thick * 0.4, w - 2 * lw, thick * 0.8, thick * 0.12)
        pen.fill(colour)
        for x in (lw * 3, w - lw * 3):
            pen.ellipse(x, cy, thick * 0.1, thick * 0.34)
            pen.fill("#e9c9a0", line=True, width=lw * 0.6)
        for i in range(3):
            x = w * (0.3 + 0.2 * i)
            pen.line_to([(x, cy - thick * 0.4), (x + w * 0.05, cy), (x, cy + thick * 0.4)], "ink_soft", lw * 0.6)
        pen.gloss(w * 0.15, cy - thick * 0.3, w * 0.7, thick * 0.1, 0.6)
        return
    if state == "gap":
        # dark hollow where the middle was, and the two bone ends
        pen.rect(w * 0.3, cy - thick * 0.3, w * 0.4, thick * 0.6, thick * 0.1)
        pen.fill("#5d2a22", alpha=0.85, line=False, shine=False)
        bone(pen, lw * 1.5, cy, w * 0.32, cy, thick, colour, ends=(True, False))
        bone(pen, w * 0.68, cy, w - lw * 1.5, cy, thick, colour, ends=(False, True))
        for x in (w * 0.32, w * 0.68):
            pen.ellipse(x, cy, thick * 0.09, thick * 0.3)
            pen.fill("#e9c9a0", width=lw * 0.6)
        return
    spots = {"colour": "germ", "count": 7} if state == "sick" else None
    bone(pen, lw * 1.5, cy, w - lw * 1.5, cy, thick, colour, spots=spots, seed=a.get("seed", 3))


# ------------------------------------------------------------ knee view


def _leg_outline(pen, w, h, knee_y, top=0.0, bottom=1.0):
    """A leg seen from the front, thigh at the top, shin at the bottom."""
    lw = pen.line
    ys, ye = h * top + lw, h * bottom - lw
    # the thigh narrows into the knee, which bulges a little each side, the
    # calf swells below it and the shin narrows towards the ankle
    pts = [(w * 0.5, ys), (w * 0.93, ys), (w * 0.94, knee_y - h * 0.2), (w * 0.9, knee_y),
           (w * 0.88, knee_y + h * 0.1), (w * 0.885, knee_y + h * 0.22),
           (w * 0.8, ye - h * 0.08), (w * 0.72, ye),
           (w * 0.28, ye), (w * 0.2, ye - h * 0.08), (w * 0.115, knee_y + h * 0.22),
           (w * 0.12, knee_y + h * 0.1), (w * 0.1, knee_y),
           (w * 0.06, knee_y - h * 0.2), (w * 0.07, ys)]
    pen.poly([pts[0], pts[1]], close=False)
    pen.smooth(pts[1:-1] + [pts[-1]], close=False)
    pen.ctx.close_path()


def _knee_marks(pen, kx, ky, r, skin, alpha=1.0):
    """The knee cap under the skin: a lit, round bump with its lower edge in
    shadow, and the crease of the joint under it."""
    ink = darker(skin, 0.7)
    c = pen.ctx
    soft_spot(pen, kx, ky, r * 1.5, r * 1.2, darker(skin, 0.8), 0.3 * alpha)
    soft_spot(pen, kx, ky - r * 0.1, r * 0.95, r * 0.9, lighter(skin, 1.12), 0.9 * alpha)
    soft_spot(pen, kx, ky + r * 0.1, r * 1.1, r * 0.8, "blush", 0.3 * alpha)
    for a0, a1, width, strength in ((15, 165, 0.9, 0.75), (200, 340, 0.7, 0.35)):
        c.save()
        c.translate(kx, ky)
        c.scale(r * 0.9, r * 0.85)
        c.arc(0, 0, 1, math.radians(a0), math.radians(a1))
        c.restore()
        pen.stroke(pen.line * width, ink, strength * alpha)
    soft_spot(pen, kx - r * 0.25, ky - r * 0.45, r * 0.35, r * 0.18, "white", 0.4 * alpha)
    c.move_to(kx - r * 0.7, ky + r * 1.35)
    c.curve_to(kx - r * 0.3, ky + r * 1.2, kx + r * 0.3, ky + r * 1.2, kx + r * 0.7, ky + r * 1.35)
    pen.stroke(pen.line * 0.7, ink, 0.5 * alpha)


# The leg lying on the table in the knee level's main view, as points on the
# level's canvas (x right, y up) for a picture placed over x 224..764,
# y 220..940: the thigh under the shorts at the top, the knee where the
# brace goes on it (the brace is fitted at (414, 609) and covers it), the shin, and the foot lying on its side with
# the toes to the right. Every bruise, thorn and spot of the level lies on it.
_LYING_BOX = (224, 940, 540, 720)
_LYING_LEG = [(238, 936), (612, 936), (618, 850), (610, 760), (598, 690), (606, 640), (604, 590),
              (588, 530), (574, 460), (556, 390), (540, 340), (590, 318), (668, 302), (722, 290),
              (748, 268), (740, 240), (700, 230), (560, 228), (420, 228), (318, 232), (262, 252),
              (246, 300), (248, 380), (240, 460), (232, 530), (228, 600), (230, 660), (236, 700),
              (232, 780), (234, 860)]
_LYING_KNEE = (410, 655)


def _lying(pen, pts):
    """Canvas points of the lying leg to this picture's pixels."""
    x0, y0, bw, bh = _LYING_BOX
    return [((x - x0) * pen.w / bw, (y0 - y) * pen.h / bh) for x, y in pts]


def _lying_leg(pen, a):
    w, h = pen.w, pen.h
    skin = a["colour"]
    outline = _lying(pen, _LYING_LEG)
    kx, ky = _lying(pen, [_LYING_KNEE])[0]
    ink = darker(skin, 0.68)

    def path():
        pen.poly(outline[:2], close=False)
        pen.smooth(outline[1:] + [outline[0]], close=False)
        pen.ctx.close_path()

    path()
    pen.fill(skin, line=False)
    c = pen.ctx
    c.save()
    path()
    c.clip()
    # round shading down both sides of the leg and along the foot's sole
    soft_spot(pen, w * 0.02, h * 0.45, w * 0.1, h * 0.6, darker(skin, 0.65), 0.35)
    soft_spot(pen, w * 0.7, h * 0.45, w * 0.1, h * 0.6, darker(skin, 0.65), 0.3)
    soft_spot(pen, w * 0.6, h * 0.99, w * 0.45, h * 0.04, darker(skin, 0.65), 0.35)
    soft_spot(pen, w * 0.3, h * 0.22, w * 0.09, h * 0.18, "white", 0.22)
    soft_spot(pen, w * 0.32, h * 0.75, w * 0.05, h * 0.12, "white", 0.2)
    # the knee: a bony cap with the bulge of the joint round it, lit from
    # above, its lower edge in shadow
    soft_spot(pen, kx, ky, w * 0.22, h * 0.14, darker(skin, 0.8), 0.35)
    soft_spot(pen, kx, ky - h * 0.01, w * 0.13, h * 0.09, lighter(skin, 1.12), 0.9)
    c.save()
    c.translate(kx, ky - h * 0.005)
    c.scale(w * 0.12, h * 0.085)
    c.arc(0, 0, 1, math.radians(15), math.radians(165))
    c.restore()
    pen.stroke(pen.line * 0.9, ink, 0.75)
    c.save()
    c.translate(kx, ky - h * 0.005)
    c.scale(w * 0.12, h * 0.085)
    c.arc(0, 0, 1, math.radians(200), math.radians(340))
    c.restore()
    pen.stroke(pen.line * 0.7, ink, 0.35)
    soft_spot(pen, kx - w * 0.03, ky - h * 0.035, w * 0.05, h * 0.025, "white", 0.45)
    soft_spot(pen, kx, ky + h * 0.02, w * 0.14, h * 0.08, "blush", 0.25)
    # creases of the bent joint above and below the cap
    for dy, span, alpha in ((-0.13, 0.1, 0.6), (0.115, 0.08, 0.55)):
        yy = ky + h * dy
        c.move_to(kx - w * span, yy)
        c.curve_to(kx - w * span * 0.4, yy + h * 0.012 * (1 if dy < 0 else -1),
                   kx + w * span * 0.4, yy + h * 0.012 * (1 if dy < 0 else -1), kx + w * span, yy)
        pen.stroke(pen.line * 0.8, ink, alpha)
    # the shin bone's ridge and the ankle's knob
    sx = kx / w
    c.move_to(w * (sx + 0.01), ky + h * 0.16)
    c.curve_to(w * (sx + 0.02), h * 0.72, w * (sx + 0.01), h * 0.8, w * (sx - 0.01), h * 0.86)
    pen.stroke(pen.line * 0.7, ink, 0.35)
    ax, ay = _lying(pen, [(300, 300)])[0]
    soft_spot(pen, ax, ay, w * 0.035, h * 0.03, darker(skin, 0.75), 0.5)
    # the toes at the front of the foot, the big toe on top with its nail
    for k, (tx, ty, r) in enumerate(((734, 276, 15), (738, 256, 12), (732, 240, 10))):
        px, py = _lying(pen, [(tx, ty)])[0]
        c.move_to(px - r * 1.6, py - r * 0.8)
        c.curve_to(px - r * 0.2, py - r * 1.1, px + r * 0.3, py - r * 0.6, px + r * 0.3, py)
        pen.stroke(pen.line * 0.7, ink, 0.6)
        if k == 0:
            pen.ellipse(px - r * 0.3, py - r * 0.35, r * 0.45, r * 0.3)
            pen.fill(lighter(skin, 1.3), line=True, width=pen.line * 0.5, ink=darker(skin, 0.75))
    hem = a.get("hem")
    if hem:
        hh = h * a.get("hem_depth", 0.06)
        pen.rect(0, -pen.line, w, hh + pen.line)
        pen.fill(hem)
        pen.rect(0, hh - pen.line * 2.5, w, pen.line * 2.5)
        pen.fill(darker(hem, 0.75), line=False, shine=False)
    c.restore()
    path()
    pen.stroke()
    pen.point("knee_cap", kx, ky)
    pen.region("leg", outline)
    # the knee: the cap and the joint's skin round it, where the stitches
    # and the brace go
    rx, ry = w * 0.19, h * 0.15
    pen.region("knee", [(kx + rx * math.cos(t * math.pi / 8), ky + ry * math.sin(t * math.pi / 8))
                        for t in range(16)])


@kind("leg")
def leg(pen, a):
    """A patient's leg from the front with its knee: "knee": [x, y] in
    fractions; "hem" the colour of the shorts or skirt at the top.
    "pose": "lying" draws the whole leg of the knee level's main view, foot
    and all, where the level puts its injuries and the brace."""
    if a.get("pose") == "lying":
        _lying_leg(pen, a)
        return
    w, h = pen.w, pen.h
    skin = a["colour"]
    kx, ky = a.get("knee", [0.5, 0.5])
    kx, ky = kx * w, ky * h
    _leg_outline(pen, w, h, ky)
    pen.fill(skin)
    pen.ctx.save()
    _leg_outline(pen, w, h, ky)
    pen.ctx.clip()
    # side shadows; a leg that the open-knee skin lies over keeps them
    # narrow and has no highlights, so the skin over it matches
    side = 0.07 if a.get("plain") else 0.12
    soft_spot(pen, w * side, h * 0.5, w * side, h * 0.6, darker(skin, 0.7), 0.3)
    soft_spot(pen, w * (1 - side), h * 0.5, w * side, h * 0.6, darker(skin, 0.7), 0.3)
    if not a.get("plain"):
        soft_spot(pen, w * 0.35, h * 0.25, w * 0.1, h * 0.2, "white", 0.25)
        soft_spot(pen, w * 0.4, h * 0.78, w * 0.06, h * 0.16, "white", 0.22)
    _knee_marks(pen, kx, ky, w * 0.16, skin)
    r = w * 0.16
    pen.region("knee", [(kx + r * 1.3 * math.cos(t * math.pi / 8), ky + r * 1.3 * math.sin(t * math.pi / 8))
                        for t in range(16)])
    hem = a.get("hem")
    if hem:
        hh = h * a.get("hem_depth", 0.06)
        pen.rect(0, -pen.line, w, hh + pen.line)
        pen.fill(hem)
        pen.rect(0, hh - pen.line * 2.5, w, pen.line * 2.5)
        pen.fill(darker(hem, 0.75), line=False, shine=False)
    pen.ctx.restore()
    _leg_outline(pen, w, h, ky)
    pen.stroke()


@kind("leg_patch")
def leg_patch(pen, a):
    """The skin over the open knee: the leg's skin, shaded as the leg under
    it ("shade_box": [y0, y1], its extent in this picture's pixels) with no
    outline, opened over the knee cap ("open": [cx, cy, rx, ry])."""
    w, h = pen.w, pen.h
    skin = a["colour"]
    y0, y1 = a.get("shade_box", [0, h])
    pen.rect(0, 0, w, h)
    pen.fill(skin, line=False, box=(0, y0, w, y1))
    if a.get("open"):
        cx, cy, rx, ry = a["open"]
        # the lifted skin throws a shadow round the opening
        soft_spot(pen, cx, cy, rx + w * 0.2, ry + h * 0.1, darker(skin, 0.6), 0.45)
        clear_ellipse(pen, cx, cy, rx, ry)
        opening_rim(pen, cx, cy, rx, ry, skin)
        # the opened cut, and its lips (a band round its edge), which the
        # tongs hold: one polygon round the outer edge and back round the inner
        pen.region_ellipse("opening", cx, cy, rx, ry)
        n, out, inn = 24, 12, min(12, rx * 0.6)
        ring_out = [(cx + (rx + out) * math.cos(2 * math.pi * k / n),
                     cy + (ry + out) * math.sin(2 * math.pi * k / n)) for k in range(n + 1)]
        ring_in = [(cx + (rx - inn) * math.cos(2 * math.pi * k / n),
                    cy + (ry - inn) * math.sin(2 * math.pi * k / n)) for k in range(n, -1, -1)]
        pen.region("lips", ring_out + ring_in)


@kind("knee_cap")
def knee_cap(pen, a):
    """A knee cap: round, bony, cracked when "broken"."""
    w, h = pen.w, pen.h
    lw = pen.line
    colour = a.get("bone", "bone")
    pen.smooth([(w * 0.5, lw * 1.5), (w * 0.85, h * 0.15), (w - lw * 1.5, h * 0.5), (w * 0.8, h * 0.86),
                (w * 0.5, h - lw * 1.5), (w * 0.2, h * 0.86), (lw * 1.5, h * 0.5), (w * 0.15, h * 0.15)])
    pen.fill(colour)
    soft_spot(pen, w * 0.55, h * 0.6, w * 0.28, h * 0.25, darker(colour, 0.8), 0.4)
    pen.gloss(w * 0.28, h * 0.18, w * 0.3, h * 0.1, 0.7)
    if a.get("broken"):
        crack = [(w * 0.3, lw * 2), (w * 0.45, h * 0.3), (w * 0.35, h * 0.45), (w * 0.55, h * 0.62),
                 (w * 0.48, h * 0.78), (w * 0.62, h - lw * 2)]
        pen.line_to(crack, "ink", lw * 1.8)
        pen.line_to([(w * 0.55, h * 0.62), (w * 0.78, h * 0.58)], "ink", lw * 1.1)
        pen.circle(w * 0.22, h * 0.7, w * 0.07)
        pen.fill(darker(colour, 0.75))
    else:
        for sx, sy in ((0.8, 0.25), (0.75, 0.75)):
            pen.circle(w * sx, h * sy, w * 0.035)
            pen.fill("white", line=False, shine=False)


@kind("bone_end")
def bone_end(pen, a):
    """The top of the shin bone under the knee cap: a broad head with the
    two shallow cups the thigh bone rests in, narrowing into the shaft that
    runs on down out of the picture."""
    w, h = pen.w, pen.h
    lw = pen.line
    colour = a.get("bone", "bone")
    top = lw * 1.5
    pts = [(w * 0.04, h * 0.3), (w * 0.08, top + h * 0.02), (w * 0.28, top + h * 0.1), (w * 0.5, top),
           (w * 0.72, top + h * 0.1), (w * 0.92, top + h * 0.02), (w * 0.96, h * 0.3), (w * 0.8, h * 0.52),
           (w * 0.68, h * 0.7), (w * 0.66, h + lw * 2), (w * 0.34, h + lw * 2), (w * 0.32, h * 0.7),
           (w * 0.2, h * 0.52)]
    pen.smooth(pts)
    pen.fill(colour)
    soft_spot(pen, w * 0.5, h * 0.75, w * 0.14, h * 0.3, darker(colour, 0.8), 0.45)
    # the little bump in the middle of the top, between the two cups
    pen.ctx.move_to(w * 0.42, top + h * 0.06)
    pen.ctx.curve_to(w * 0.46, top - h * 0.04, w * 0.54, top - h * 0.04, w * 0.58, top + h * 0.06)
    pen.stroke(pen.line * 0.7, darker(colour, 0.6))
    pen.gloss(w * 0.14, h * 0.16, w * 0.26, h * 0.08, 0.6)
    pen.gloss(w * 0.6, h * 0.16, w * 0.26, h * 0.08, 0.6)


@kind("held_knee_cap")
def held_knee_cap(pen, a):
    """The knee-cap plucker ("tool", another picture of the pack) with a
    knee cap ("cap") between its jaws, at the picture's centre where the
    level takes the plucker's working point."""
    w, h = pen.w, pen.h
    pen.picture(a["tool"]["picture"], (0, 0, w, h))
    r = a.get("cap_size", 0.38) * w
    cx, cy = w / 2, h / 2
    pen.picture(a["cap"]["picture"], (cx - r, cy - r, 2 * r, 2 * r))
    pen.point("jaws", cx, cy)
