"""The patients' clothes: T-shirts with a picture on the chest, the torso,
neck and arms with hands, trousers, shorts and skirts, the doctor's coat,
cap and stethoscope, and the teeth level's shoulders under the big face."""

import math

from . import kind, style
from .body_shapes import darker

INK = "ink"


def _motif(pen, kind_, cx, cy, r, colour):
    if kind_ == "star":
        pts = []
        for i in range(10):
            t = -math.pi / 2 + i * math.pi / 5
            rr = r if i % 2 == 0 else r * 0.45
            pts.append((cx + rr * math.cos(t), cy + rr * math.sin(t)))
        pen.poly(pts)
        pen.fill(colour)
    elif kind_ == "heart":
        c = pen.ctx
        c.move_to(cx, cy + r * 0.9)
        c.curve_to(cx - r * 1.4, cy - r * 0.1, cx - r * 0.7, cy - r * 1.1, cx, cy - r * 0.45)
        c.curve_to(cx + r * 0.7, cy - r * 1.1, cx + r * 1.4, cy - r * 0.1, cx, cy + r * 0.9)
        c.close_path()
        pen.fill(colour)
    elif kind_ == "stripes":
        for i in (-1, 0, 1):
            pen.rect(cx - r * 3, cy + i * r * 0.8 - r * 0.18, r * 6, r * 0.36, r * 0.18)
            pen.fill(colour, line=False)
    elif kind_ == "flower":
        for i in range(5):
            t = i * 2 * math.pi / 5
            pen.circle(cx + r * 0.55 * math.cos(t), cy + r * 0.55 * math.sin(t), r * 0.42)
            pen.fill(colour)
        pen.circle(cx, cy, r * 0.35)
        pen.fill("yellow")
    elif kind_ == "bolt":
        pen.poly([(cx + r * 0.2, cy - r), (cx - r * 0.6, cy + r * 0.15), (cx - r * 0.05, cy + r * 0.15),
                  (cx - r * 0.25, cy + r), (cx + r * 0.6, cy - r * 0.2), (cx + r * 0.05, cy - r * 0.2)])
        pen.fill(colour)


@kind("patient_shirt")
def shirt(pen, a):
    """The top of a T-shirt: round shoulders, a collar round the neck and a
    picture on the chest ("motif" star, heart, stripes, flower, bolt). Its
    lower edge is open, the torso below goes on in the same colour."""
    pen.line = a.get("line", pen.line)
    w, h, m = pen.w, pen.h, pen.line
    col = a["colour"]
    c = pen.ctx
    r = w * 0.2
    taper = a.get("taper", 0.045) * w  # down to the torso's width
    c.move_to(m + taper, h + m)
    c.line_to(m, r + m)
    c.curve_to(m, m * 2, w * 0.15, m, w * 0.32, m)
    c.line_to(w * 0.68, m)
    c.curve_to(w * 0.85, m, w - m, m * 2, w - m, r + m)
    c.line_to(w - m - taper, h + m)
    c.close_path()
    pen.fill(col, box=(0, 0, w, h * 1.6))
    # collar
    pen.smooth([(w * 0.34, m), (w * 0.5, h * 0.2), (w * 0.66, m)], close=False)
    c.set_line_width(h * 0.07)
    c.set_source_rgba(*style.shade(style.colour(col), 0.75))
    c.stroke_preserve()
    pen.stroke()
    motif = a.get("motif")
    if motif:
        stripes = motif == "stripes"
        _motif(pen, motif, w * 0.5, h * (0.72 if stripes else 0.6), h * (0.12 if stripes else 0.18), a.get("motif_colour", "white"))
    # a fold under each arm
    for sx in (0.12, 0.88):
        pen.line_to([(w * sx, h * 0.5), (w * sx + (w * 0.03 if sx < 0.5 else -w * 0.03), h * 0.95)], "ink_soft", m * 0.7, 0.6)


@kind("patient_torso")
def torso(pen, a):
    """A child's body under the shirt: the shirt goes on down to a hem
    ("shirt" colour), the picture's own colour being the skin."""
    pen.line = a.get("line", pen.line)
    w, h, m = pen.w, pen.h, pen.line
    col = a.get("shirt", "red")
    pen.rect(m, m, w - 2 * m, h - 2 * m, w * 0.12)
    pen.fill(col)
    pen.line_to([(w * 0.1, h * 0.86), (w * 0.9, h * 0.86)], "ink_soft", m * 0.8, 0.7)


@kind("patient_neck")
def neck(pen, a):
    pen.line = a.get("line", pen.line)
    w, h, m = pen.w, pen.h, pen.line
    pen.rect(w * 0.16, -m * 4, w * 0.68, h * 0.88 + m * 4, w * 0.25)
    pen.fill(a["colour"])
    pen.ellipse(w / 2, h * 0.08, w * 0.34, h * 0.14)
    pen.fill(INK, alpha=0.16, line=False, shine=False)


@kind("patient_arm")
def arm(pen, a):
    """An arm hanging from the shoulder at the top of the box: a sleeve
    ("sleeve" colour, "sleeve_len" of the box), the arm, and a hand with
    four fingers and a thumb towards the body ("thumb" left or right)."""
    pen.line = a.get("line", pen.line)
    w, h, m = pen.w, pen.h, pen.line
    skin = a.get("skin", a["colour"])
    sleeve = a.get("sleeve", skin)
    sl = a.get("sleeve_len", 0.3) * h
    hand_r = w * a.get("hand", 0.38)
    hy = h - hand_r - m - w * 0.12
    tx = 1 if a.get("thumb", "right") == "right" else -1
    aw = a.get("arm", 0.58) * w
    pen.rect(w * 0.5 - aw / 2, sl * 0.5, aw, hy - sl * 0.5, aw / 2)
    pen.fill(skin)
    # hand: fingers first, then the palm over their roots, then the thumb
    for i in range(4):
        fx = w * 0.5 + (i - 1.5) * hand_r * 0.5
        pen.rect(fx - hand_r * 0.24, hy, hand_r * 0.48, hand_r * (1.05 if i in (1, 2) else 0.9) + w * 0.05, hand_r * 0.24)
        pen.fill(skin)
    pen.ellipse(w * 0.5, hy, hand_r, hand_r * 0.9)
    pen.fill(skin)
    with pen.rotated(-30 * tx, w * 0.5 + tx * hand_r * 0.7, hy):
        pen.rect(w * 0.5 + tx * hand_r * 0.7 - hand_r * 0.22, hy - hand_r * 0.2, hand_r * 0.44, hand_r * 0.9, hand_r * 0.22)
        pen.fill(skin)
    c = pen.ctx
    c.move_to(m, m + w * 0.3)
    c.curve_to(m, m, w - m, m, w - m, m + w * 0.3)
    c.line_to(w - m - w * 0.04, sl)
    c.curve_to(w * 0.7, sl + w * 0.06, w * 0.3, sl + w * 0.06, m + w * 0.04, sl)
    c.close_path()
    pen.fill(sleeve)
    if a.get("cuff"):
        pen.rect(m * 1.5, sl - h * 0.05, w - 3 * m, h * 0.06, h * 0.03)
        pen.fill(a["cuff"])


@kind("patient_legs")
def legs(pen, a):
    """A seated child's lap and legs with shoes: "style" trousers, shorts
    (bare knees, "skin") or skirt (a pleated skirt over the knees);
    "top" is where the legs begin (the torso hides what is above)."""
    pen.line = a.get("line", pen.line)
    w, h, m = pen.w, pen.h, pen.line
    col = a["colour"]
    style_ = a.get("style", "trousers")
    top = a.get("top", 0.0) * h
    shoe = a.get("shoes", "navy")
    skin = a.get("skin", "skin_light")
    sh = h * 0.13
    leg_w = w * 0.36
    for sx in (-1, 1):
        lx = w / 2 + sx * w * 0.2 - leg_w / 2
        bare = style_ in ("shorts", "skirt")
        if bare:
            pen.rect(lx + leg_w * 0.12, top + h * 0.3, leg_w * 0.76, h - sh - top - h * 0.3, leg_w * 0.3)
            pen.fill(skin)
            if a.get("socks"):
                pen.rect(lx + leg_w * 0.12, h - sh * 2.2, leg_w * 0.76, sh * 1.4, leg_w * 0.1)
                pen.fill(a["socks"])
        if style_ != "skirt":
            length = (h * 0.55 - top) if style_ == "shorts" else (h - sh * 0.9 - top)
            pen.rect(lx, top, leg_w, length, leg_w * 0.3)
            pen.fill(col, box=(0, 0, w, h))
            if style_ == "trousers":
                pen.line_to([(lx + leg_w * 0.5, top + length * 0.45), (lx + leg_w * 0.5, top + length * 0.9)], "ink_soft", m * 0.7, 0.6)
        pen.ellipse(lx + leg_w / 2, h - sh * 0.75, leg_w * 0.6, sh * 0.7)
        pen.fill(shoe)
        pen.gloss(lx + leg_w * 0.15, h - sh * 1.2, leg_w * 0.35, sh * 0.22, 0.5)
    if style_ == "skirt":
        hem = a.get("hem", 0.62) * h
        pen.poly([(w * 0.14, 0), (w * 0.86, 0), (w - m, hem), (m, hem)])
        pen.fill(col, box=(0, 0, w, h))
        for f in (0.3, 0.5, 0.7):
            pen.line_to([(w * (0.2 + (f - 0.2) * 0.9), hem * 0.35), (w * f, hem - m)], "ink_soft", m * 0.8, 0.6)
    else:
        pen.rect(w * 0.1, top, w * 0.8, h * 0.28, w * 0.08)
        pen.fill(col, box=(0, 0, w, h))
        pen.line_to([(w / 2, top + h * 0.12), (w / 2, top + h * 0.28)], "ink_soft", m * 0.8, 0.7)


@kind("patient_skirt")
def skirt(pen, a):
    """A flared skirt from the waist at the top to a frilled hem at "hem"."""
    pen.line = a.get("line", pen.line)
    w, h, m = pen.w, pen.h, pen.line
    hem = a.get("hem", 0.8) * h
    pts = [(w * 0.22, m), (w * 0.78, m), (w - m, hem)]
    for i in range(1, 8):
        f = i / 8
        pts.append((w - m - (w - 2 * m) * f, hem + (h * 0.05 if i % 2 else 0)))
    pts.append((m, hem))
    pen.poly(pts)
    pen.fill(a["colour"])
    pen.rect(w * 0.2, m, w * 0.6, h * 0.1, h * 0.05)
    pen.fill(a.get("band", "pink"))
    for f in (0.3, 0.5, 0.7):
        pen.line_to([(w * (0.5 + (f - 0.5) * 0.6), h * 0.15), (w * f, hem - m)], "ink_soft", m * 0.8, 0.6)


# ---------------------------------------------------------------- the doctor


@kind("patient_coat")
def coat(pen, a):
    """The doctor's white coat: lapels over a blue shirt and tie, buttons
    and a pocket with a pen."""
    pen.line = a.get("line", pen.line)
    w, h, m = pen.w, pen.h, pen.line
    pen.rect(m, m, w - 2 * m, h - 2 * m, w * 0.18)
    pen.fill(a["colour"])
    pen.poly([(w * 0.36, m), (w * 0.64, m), (w * 0.5, h * 0.42)])
    pen.fill(a.get("shirt", "sky"))
    pen.poly([(w * 0.46, h * 0.05), (w * 0.54, h * 0.05), (w * 0.56, h * 0.3), (w * 0.5, h * 0.38), (w * 0.44, h * 0.3)])
    pen.fill(a.get("tie", "red"))
    for sx in (-1, 1):
        pen.poly([(w * 0.5 + sx * w * 0.15, m), (w * 0.5 + sx * w * 0.3, m), (w * 0.5 + sx * w * 0.12, h * 0.32),
                  (w * 0.5 + sx * w * 0.02, h * 0.46)])
        pen.fill(a["colour"])
    pen.line_to([(w * 0.5, h * 0.46), (w * 0.5, h - m)], INK, m)
    for i in range(3):
        pen.circle(w * 0.56, h * (0.56 + 0.13 * i), w * 0.03)
        pen.fill("steel_dark")
    pen.rect(w * 0.14, h * 0.62, w * 0.22, h * 0.16, w * 0.03)
    pen.fill(a["colour"])
    pen.rect(w * 0.2, h * 0.54, w * 0.035, h * 0.12, w * 0.015)
    pen.fill("blue")


@kind("patient_stethoscope")
def stethoscope(pen, a):
    """Tubes round the neck and the round chest piece hanging on the coat."""
    pen.line = a.get("line", pen.line)
    w, h, m = pen.w, pen.h, pen.line
    col = a["colour"]
    for width, c in ((w * 0.09 + 2 * m, INK), (w * 0.09, col)):
        pen.smooth([(w * 0.2, m * 2), (w * 0.22, h * 0.45), (w * 0.5, h * 0.6), (w * 0.78, h * 0.45), (w * 0.8, m * 2)], close=False)
        pen.ctx.set_line_width(width)
        pen.ctx.set_source_rgba(*style.colour(c))
        pen.ctx.stroke()
    pen.line_to([(w * 0.5, h * 0.6), (w * 0.5, h * 0.72)], INK, w * 0.05)
    pen.circle(w * 0.5, h * 0.8, w * 0.15)
    pen.fill("steel")
    pen.circle(w * 0.5, h * 0.8, w * 0.08)
    pen.fill("chrome")


@kind("patient_cap")
def cap(pen, a):
    """A doctor's round cap with a band and a red cross."""
    pen.line = a.get("line", pen.line)
    w, h = pen.w, pen.h
    c = pen.ctx
    c.move_to(w * 0.08, h * 0.8)
    c.curve_to(w * 0.1, -h * 0.1, w * 0.9, -h * 0.1, w * 0.92, h * 0.8)
    c.close_path()
    pen.fill(a["colour"])
    pen.rect(w * 0.05, h * 0.62, w * 0.9, h * 0.34, h * 0.15)
    pen.fill(a.get("band", "white"))
    cx, cy, r = w * 0.5, h * 0.36, h * 0.2
    pen.poly([(cx - r * 0.35, cy - r), (cx + r * 0.35, cy - r), (cx + r * 0.35, cy - r * 0.35), (cx + r, cy - r * 0.35),
              (cx + r, cy + r * 0.35), (cx + r * 0.35, cy + r * 0.35), (cx + r * 0.35, cy + r), (cx - r * 0.35, cy + r),
              (cx - r * 0.35, cy + r * 0.35), (cx - r, cy + r * 0.35), (cx - r, cy - r * 0.35), (cx - r * 0.35, cy - r * 0.35)])
    pen.fill("red", line=False)


@kind("patient_shoulders")
def shoulders(pen, a):
    """The patient's shoulders and chest under the big face: a T-shirt with
    a collar and a star; with "bib", the dentist's gown over the clothes and
    a paper bib clipped on the chest, so one picture serves every child
    (their own shirts show once the gown is off at the end). "drawn_h": the
    height the drawing is made for, in the middle of a taller picture whose
    extra rows below carry the chest on down (the tall layout's floor)."""
    w, h = pen.w, pen.h
    if a.get("drawn_h"):
        h = float(a["drawn_h"])
        pen.ctx.translate(0, (pen.h - h) / 2)
    pen.line = a.get("line", pen.line)
    col = a.get("gown", "#86bcd9") if a.get("bib") else a["colour"]
    pen.rect(pen.line, h * 0.12, w - 2 * pen.line, h * 1.2, w * 0.22)
    pen.fill(col)
    # a round collar just under the chin: the shirt's inside shows, never skin,
    # so one picture serves every child
    pen.ellipse(w / 2, h * 0.1, w * 0.25, h * 0.14)
    pen.fill(style.shade(style.colour(col), 0.7), line=False, shine=False)
    pen.ellipse(w / 2, h * 0.1, w * 0.25, h * 0.14)
    pen.stroke(h * 0.08, "white")
    pen.ellipse(w / 2, h * 0.1, w * 0.25 + h * 0.04, h * 0.18)
    pen.stroke()
    if not a.get("bib"):
        _motif(pen, "star", w * 0.7, h * 0.62, h * 0.16, "yellow")
        return
    # the gown's folds over the shoulders
    for sx in (-1, 1):
        x = w / 2 + sx * w * 0.36
        pen.ctx.move_to(x, h * 0.3)
        pen.ctx.curve_to(x + sx * w * 0.02, h * 0.55, x - sx * w * 0.01, h * 0.8, x + sx * w * 0.01, h)
        pen.stroke(pen.line * 0.8, darker(col, 0.75), 0.8)
    # the paper bib, hung from the collar on two chains
    paper = a.get("paper", "#eef7fb")
    bx0, bx1, by0 = w * 0.27, w * 0.73, h * 0.33
    for x in (bx0 + w * 0.03, bx1 - w * 0.03):
        pen.line_to([(x, by0 + h * 0.03), (w / 2 + (x - w / 2) * 0.62, h * 0.2)], "steel_dark", pen.line * 0.9)
        pen.circle(x, by0 + h * 0.04, h * 0.025)
        pen.fill("steel")
    pen.rect(bx0, by0, bx1 - bx0, h * 0.8, w * 0.02)
    pen.fill(paper)
    for k in range(3):  # the paper's soft ribs
        y = by0 + h * (0.12 + 0.07 * k)
        pen.line_to([(bx0 + w * 0.02, y), (bx1 - w * 0.02, y)], "#c9e2ee", pen.line * 0.6)
    # a tooth printed on the bib
    tx, ty, tr = w / 2, by0 + h * 0.45, h * 0.11
    c = pen.ctx
    c.move_to(tx - tr, ty - tr * 0.5)
    c.curve_to(tx - tr, ty - tr * 1.3, tx - tr * 0.2, ty - tr * 1.1, tx, ty - tr * 0.8)
    c.curve_to(tx + tr * 0.2, ty - tr * 1.1, tx + tr, ty - tr * 1.3, tx + tr, ty - tr * 0.5)
    c.curve_to(tx + tr, ty + tr * 0.4, tx + tr * 0.6, ty + tr * 1.2, tx + tr * 0.35, ty + tr * 1.2)
    c.curve_to(tx + tr * 0.1, ty + tr * 1.2, tx + tr * 0.15, ty + tr * 0.3, tx, ty + tr * 0.3)
    c.curve_to(tx - tr * 0.15, ty + tr * 0.3, tx - tr * 0.1, ty + tr * 1.2, tx - tr * 0.35, ty + tr * 1.2)
    c.curve_to(tx - tr * 0.6, ty + tr * 1.2, tx - tr, ty + tr * 0.4, tx - tr, ty - tr * 0.5)
    c.close_path()
    pen.fill("white", width=pen.line * 0.7)
