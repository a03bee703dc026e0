"""What the player taps and follows: round buttons with a sign on them
(play, gear, home, sound, music, share, next, back, done, close, language),
the hint cards that show the tool a step needs, the pointing hand, the
arrows, the tap ring and the popup cards."""

import math

from . import kind
from .scenes import cross, darker, lighter, paint, soft_ellipse, star_points


def disc(pen, colour, cx=None, cy=None, r=None):
    """A round, glossy button face with a rim; returns its centre and radius."""
    cx = pen.w / 2 if cx is None else cx
    cy = pen.h / 2 if cy is None else cy
    r = min(pen.w, pen.h) / 2 - pen.line if r is None else r
    pen.circle(cx, cy + r * 0.06, r)
    paint(pen, darker(colour, 0.65))
    pen.circle(cx, cy, r * 0.97)
    pen.fill(colour)
    pen.circle(cx, cy, r * 0.8)
    pen.fill(lighter(colour, 1.12), line=False)
    pen.gloss(cx - r * 0.45, cy - r * 0.72, r * 0.9, r * 0.22, 0.5)
    return cx, cy, r


def sign(pen, draw, ink="white"):
    """Draws a white sign with a dark rim: draw(pen) makes the path."""
    draw()
    pen.fill(ink, width=pen.line * 0.9)


def speaker(pen, cx, cy, r):
    pen.poly([(cx - r * 0.55, cy - r * 0.18), (cx - r * 0.3, cy - r * 0.18), (cx + r * 0.05, cy - r * 0.48),
              (cx + r * 0.05, cy + r * 0.48), (cx - r * 0.3, cy + r * 0.18), (cx - r * 0.55, cy + r * 0.18)])
    pen.fill("white", width=pen.line * 0.9)


def note(pen, cx, cy, r):
    pen.ellipse(cx - r * 0.28, cy + r * 0.32, r * 0.2, r * 0.15)
    pen.ellipse(cx + r * 0.3, cy + r * 0.22, r * 0.2, r * 0.15)
    pen.fill("white", width=pen.line * 0.8)
    for x0, y0 in ((cx - r * 0.1, cy + r * 0.3), (cx + r * 0.48, cy + r * 0.2)):
        pen.line_to([(x0, y0), (x0, y0 - r * 0.62)], "ink", r * 0.16)
        pen.line_to([(x0, y0), (x0, y0 - r * 0.62)], "white", r * 0.08)
    pen.poly([(cx - r * 0.14, cy - r * 0.38), (cx + r * 0.52, cy - r * 0.5), (cx + r * 0.52, cy - r * 0.32),
              (cx - r * 0.14, cy - r * 0.2)])
    pen.fill("white", width=pen.line * 0.8)


def slash(pen, cx, cy, r):
    pen.line_to([(cx - r * 0.55, cy + r * 0.55), (cx + r * 0.55, cy - r * 0.55)], "ink", r * 0.24)
    pen.line_to([(cx - r * 0.55, cy + r * 0.55), (cx + r * 0.55, cy - r * 0.55)], "red", r * 0.13)


def arrow_path(pen, cx, cy, r, direction):
    """A chunky arrow pointing right (1) or left (-1)."""
    d = direction
    pts = [(-0.5, -0.16), (0.05, -0.16), (0.05, -0.42), (0.55, 0), (0.05, 0.42), (0.05, 0.16), (-0.5, 0.16)]
    pen.poly([(cx + d * x * r, cy + y * r) for x, y in pts])


def gear(pen, cx, cy, r):
    c = pen.ctx
    teeth = 8
    pts = []
    for i in range(teeth * 4):
        ang = 2 * math.pi * i / (teeth * 4)
        rr = r * (0.62 if (i // 2) % 2 == 0 else 0.46)
        pts.append((cx + rr * math.cos(ang), cy + rr * math.sin(ang)))
    pen.poly(pts)
    c.new_sub_path()
    c.arc_negative(cx, cy, r * 0.2, 0, -2 * math.pi)
    pen.fill("white", width=pen.line * 0.9)


@kind("button")
def button(pen, a):
    """A round button with a sign: play, gear, home, sound, sound_off,
    music, music_off, share, next, prev, done, close, language."""
    what = a["sign"]
    cx, cy, r = disc(pen, a.get("colour", "orange"))
    if what == "play":
        sign(pen, lambda: pen.poly([(cx - r * 0.3, cy - r * 0.45), (cx + r * 0.5, cy), (cx - r * 0.3, cy + r * 0.45)]))
    elif what == "gear":
        gear(pen, cx, cy, r)
    elif what == "home":
        sign(pen, lambda: pen.poly([(cx, cy - r * 0.55), (cx + r * 0.55, cy - r * 0.02), (cx + r * 0.36, cy - r * 0.02),
                                    (cx + r * 0.36, cy + r * 0.48), (cx + r * 0.1, cy + r * 0.48), (cx + r * 0.1, cy + r * 0.16),
                                    (cx - r * 0.1, cy + r * 0.16), (cx - r * 0.1, cy + r * 0.48), (cx - r * 0.36, cy + r * 0.48),
                                    (cx - r * 0.36, cy - r * 0.02), (cx - r * 0.55, cy - r * 0.02)]))
    elif what in ("sound", "sound_off"):
        speaker(pen, cx - r * 0.08, cy, r)
        if what == "sound":
            for k in (0.3, 0.5):
                pen.ctx.arc(cx + r * 0.05, cy, r * k + r * 0.12, -0.8, 0.8)
                pen.stroke(width=r * 0.14)
                pen.ctx.arc(cx + r * 0.05, cy, r * k + r * 0.12, -0.8, 0.8)
                pen.stroke(width=r * 0.07, ink="white")
        else:
            slash(pen, cx, cy, r)
    elif what in ("music", "music_off"):
        note(pen, cx - r * 0.06, cy, r)
        if what == "music_off":
            slash(pen, cx, cy, r)
    elif what == "share":
        dots = [(cx + r * 0.32, cy - r * 0.34), (cx - r * 0.34, cy), (cx + r * 0.32, cy + r * 0.34)]
        pen.line_to([dots[0], dots[1], dots[2]], "ink", r * 0.2)
        pen.line_to([dots[0], dots[1], dots[2]], "white", r * 0.1)
        for x, y in dots:
            pen.circle(x, y, r * 0.17)
            pen.fill("white", width=pen.line * 0.8)
    elif what in ("next", "prev"):
        sign(pen, lambda: arrow_path(pen, cx, cy, r, 1 if what == "next" else -1))
    elif what == "done":
        pts = [(cx - r * 0.42, cy + r * 0.02), (cx - r * 0.12, cy + r * 0.34), (cx + r * 0.46, cy - r * 0.32)]
        pen.line_to(pts, "ink", r * 0.34)
        pen.line_to(pts, "white", r * 0.2)
    elif what == "close":
        for p, q in (((-1, -1), (1, 1)), ((-1, 1), (1, -1))):
            seg = [(cx + p[0] * r * 0.33, cy + p[1] * r * 0.33), (cx + q[0] * r * 0.33, cy + q[1] * r * 0.33)]
            pen.line_to(seg, "ink", r * 0.34)
        for p, q in (((-1, -1), (1, 1)), ((-1, 1), (1, -1))):
            seg = [(cx + p[0] * r * 0.33, cy + p[1] * r * 0.33), (cx + q[0] * r * 0.33, cy + q[1] * r * 0.33)]
            pen.line_to(seg, "white", r * 0.2)
    elif what == "language":
        pen.circle(cx, cy, r * 0.5)
        pen.fill("sky", width=pen.line * 0.9)
        c = pen.ctx
        c.save()
        pen.circle(cx, cy, r * 0.5)
        c.clip()
        for blob in ([(-0.35, -0.2), (-0.05, -0.35), (0.05, -0.05), (-0.2, 0.15)],
                     [(0.1, 0.1), (0.35, 0.0), (0.45, 0.3), (0.2, 0.4)]):
            pen.smooth([(cx + x * r, cy + y * r) for x, y in blob])
            paint(pen, "green")
        c.restore()
        pen.ellipse(cx, cy, r * 0.2, r * 0.5)
        pen.stroke(width=pen.line * 0.6)
        pen.line_to([(cx - r * 0.5, cy), (cx + r * 0.5, cy)], "ink", pen.line * 0.6)
        # a small speech bubble
        pen.rect(cx + r * 0.18, cy - r * 0.72, r * 0.52, r * 0.34, r * 0.12)
        pen.poly([(cx + r * 0.26, cy - r * 0.4), (cx + r * 0.36, cy - r * 0.4), (cx + r * 0.22, cy - r * 0.28)])
        pen.fill("white", width=pen.line * 0.7)
    else:
        raise ValueError("unknown button sign %s" % what)


# ---------------------------------------------------------------- hint cards


def show(pen, a, box):
    """The tool's picture on a card, fitted into box. A long tool that
    reaches up from below the screen shows only its working end: "crop"
    [x0, y0, x1, y1] (fractions) of the picture, whose size is "of"."""
    x, y, w, h = box
    if "crop" not in a:
        pen.picture(a["picture"], box)
        return
    iw, ih = a["of"]
    x0, y0, x1, y1 = a["crop"]
    cw, ch = (x1 - x0) * iw, (y1 - y0) * ih
    s = min(w / cw, h / ch)
    left = x + (w - cw * s) / 2 - x0 * iw * s
    top = y + (h - ch * s) / 2 - y0 * ih * s
    c = pen.ctx
    c.save()
    pen.rect(x - 6, y - 6, w + 12, h + 12, 12)
    c.clip()
    pen.picture(a["picture"], (left, top, iw * s, ih * s))
    c.restore()


@kind("hint_card")
def hint_card(pen, a):
    """A card that shows the tool the step needs. style "tag": a paper tag
    hanging from a pin in its top-left corner (it swings down from there);
    "bubble": a speech bubble whose tail points down-left; "square": a
    small framed tile."""
    w, h = pen.w, pen.h
    lw = pen.line
    style_ = a.get("style", "tag")
    col = a.get("colour", "cream")
    rim = a.get("rim", "gold")
    if style_ == "tag":
        pen.rect(lw * 2, lw * 2, w - lw * 4, h - lw * 4, 26)
        pen.fill(rim)
        pen.rect(lw * 2 + 10, lw * 2 + 10, w - lw * 4 - 20, h - lw * 4 - 20, 18)
        pen.fill(col, shine=False)
        pen.circle(22, 22, 9)
        pen.fill("red")
        pen.gloss(30, 14, w * 0.5, 8, 0.4)
        box = (34, 26, w - 60, h - 52)
    elif style_ == "bubble":
        tail = h * 0.18
        pen.rect(lw, lw, w - 2 * lw, h - tail - lw, 40)
        pen.fill(col, width=lw * 1.3)
        pen.poly([(w * 0.16, h - tail - lw * 2), (w * 0.36, h - tail - lw * 2), (w * 0.1, h - lw)])
        pen.fill(col, width=lw * 1.3, shine=False)
        pen.rect(w * 0.15, h - tail - lw * 3.2, w * 0.22, lw * 2.4)
        paint(pen, col)
        pen.gloss(34, 14, w * 0.5, 9, 0.5)
        box = (28, 18, w - 56, h - tail - 40)
    else:
        pen.rect(lw, lw, w - 2 * lw, h - 2 * lw, 20)
        pen.fill(rim)
        pen.rect(lw + 9, lw + 9, w - 2 * lw - 18, h - 2 * lw - 18, 14)
        pen.fill(col, shine=False)
        pen.gloss(22, 14, w * 0.45, 6, 0.45)
        box = (18, 16, w - 36, h - 32)
    soft_ellipse(pen, box[0] + box[2] / 2, box[1] + box[3] * 0.92, box[2] * 0.4, box[3] * 0.1, "ink", 0.25)
    show(pen, a, box)


# ---------------------------------------------------------------- pointers


@kind("pointing_hand")
def pointing_hand(pen, a):
    """A soft hand whose first finger points up and to the left, the very
    end of its tapered tip exactly at "tip" (picture pixels)."""
    w, h = pen.w, pen.h
    tx, ty = a.get("tip", [1, 1])
    lw = pen.line
    skin = a.get("colour", "cream")
    kx, ky = w * 0.42, h * 0.42  # the first finger's knuckle
    ang = math.atan2(ky - ty, kx - tx)
    ux, uy = math.cos(ang), math.sin(ang)
    nx, ny = -uy, ux
    rt, rb = 7.0, w * 0.12  # half widths at the tip and at the knuckle
    # the rounded end's centre, so that its far point along the finger is the tip
    ex, ey = tx + ux * rt, ty + uy * rt
    # cuff, behind the hand
    with pen.rotated(-35, w * 0.8, h * 0.92):
        pen.rect(w * 0.54, h * 0.84, w * 0.5, h * 0.18, 6)
        pen.fill(a.get("cuff", "blue"), width=lw)
    # palm with the folded fingers
    pen.rect(w * 0.3, h * 0.44, w * 0.62, h * 0.46, w * 0.2)
    pen.fill(skin, width=lw)
    for k in range(3):
        pen.rect(w * (0.52 + k * 0.13), h * (0.46 + k * 0.03), w * 0.15, h * 0.2, w * 0.07)
        pen.fill(skin, width=lw * 0.8)
    # thumb across the palm
    pen.smooth([(w * 0.32, h * 0.6), (w * 0.22, h * 0.74), (w * 0.3, h * 0.84), (w * 0.5, h * 0.72)])
    pen.fill(skin, width=lw * 0.9)
    # the pointing finger, tapering to its tip
    c = pen.ctx
    c.move_to(ex + nx * rt, ey + ny * rt)
    c.arc(ex, ey, rt, math.atan2(ny, nx), math.atan2(-ny, -nx))
    c.line_to(kx - nx * rb, ky - ny * rb)
    c.arc(kx, ky, rb, math.atan2(-ny, -nx), math.atan2(ny, nx))
    c.close_path()
    pen.fill(skin, width=lw)
    pen.line_to([(tx + ux * 16 + nx * 3, ty + uy * 16 + ny * 3), (tx + ux * 26 + nx * 4, ty + uy * 26 + ny * 4)],
                "white", lw, 0.8)
    pen.point("tip", tx, ty)


@kind("pointer_arrow")
def pointer_arrow(pen, a):
    """A fat arrow pointing up, its tip exactly at "tip" (picture pixels)."""
    w, h = pen.w, pen.h
    tx, ty = a.get("tip", [w / 2, 1])
    lw = pen.line
    head = h * 0.5
    pen.poly([(tx, ty), (w - lw, ty + head), (tx + w * 0.22, ty + head), (tx + w * 0.22, h - lw - 6),
              (tx - w * 0.22, h - lw - 6), (tx - w * 0.22, ty + head), (lw, ty + head)])
    pen.fill(a.get("colour", "red"), width=lw)
    pen.gloss(tx - w * 0.14, ty + head + 6, w * 0.1, h * 0.3, 0.5)
    pen.point("tip", tx, ty)


@kind("corner_arrow")
def corner_arrow(pen, a):
    """A fat arrow pointing up and to the left, its tip exactly at "tip"
    (picture pixels): it is placed by its top-left corner on the spot to
    work on."""
    w, h = pen.w, pen.h
    tx, ty = a.get("tip", [1, 1])
    s = min(w, h)
    lw = pen.line
    if a.get("towards"):
        # placed by its top-left corner up and to the left of the thing to
        # work on ("towards", picture pixels): a slimmer arrow from the
        # corner points down at it and stops short, so the thing shows
        gx, gy = a["towards"]
        ang = math.degrees(math.atan2(gy, gx))
        d = math.hypot(gx, gy)
        ox, oy = lw * 1.2, lw * 1.2
        length = d * a.get("reach", 0.66)
        with pen.rotated(ang - 90, ox, oy):
            # drawn pointing down from the tail at (ox, oy), then turned
            head = s * 0.3
            half = s * 0.17
            shaft = half * 0.45
            tipy = oy + length
            pen.poly([(ox, tipy), (ox + half, tipy - head), (ox + shaft, tipy - head), (ox + shaft, oy + lw),
                      (ox - shaft, oy + lw), (ox - shaft, tipy - head), (ox - half, tipy - head)])
            pen.fill(a.get("colour", "red"), width=lw)
            pen.gloss(ox - shaft * 0.4, oy + lw * 2, shaft * 0.5, length - head - lw * 2, 0.5)
        tpx = ox + math.cos(math.radians(ang)) * length
        tpy = oy + math.sin(math.radians(ang)) * length
        pen.point("tip", tpx, tpy)
        return
    with pen.rotated(-45, tx, ty):
        # drawn pointing up from the tip, then turned
        head = s * 0.5
        half = s * 0.34
        pen.poly([(tx, ty), (tx + half, ty + head), (tx + half * 0.45, ty + head), (tx + half * 0.45, ty + s * 1.2),
                  (tx - half * 0.45, ty + s * 1.2), (tx - half * 0.45, ty + head), (tx - half, ty + head)])
        pen.fill(a.get("colour", "red"), width=lw)
        pen.gloss(tx - half * 0.3, ty + head + 4, half * 0.25, s * 0.45, 0.5)
    pen.point("tip", tx, ty)


@kind("tap_ring")
def tap_ring(pen, a):
    """The ring that pulses where to tap: a bright ring with a soft glow."""
    w, h = pen.w, pen.h
    cx, cy = w / 2, h / 2
    r = min(w, h) / 2
    soft_ellipse(pen, cx, cy, r, r, a.get("colour", "yellow"), 0.35)
    pen.circle(cx, cy, r * 0.78)
    pen.stroke(width=r * 0.22)
    pen.circle(cx, cy, r * 0.78)
    pen.stroke(width=r * 0.14, ink=a.get("colour", "yellow"))
    pen.circle(cx, cy, r * 0.78)
    pen.stroke(width=r * 0.04, ink="white")


@kind("sparkle")
def sparkle(pen, a):
    """A little glowing star (a particle's picture)."""
    w, h = pen.w, pen.h
    soft_ellipse(pen, w / 2, h / 2, w / 2, h / 2, "white", 0.5)
    pen.poly(star_points(w / 2, h / 2, min(w, h) * 0.45, 0.45))
    pen.fill(a.get("colour", "yellow"), width=max(1.0, pen.line * 0.7))


# ---------------------------------------------------------------- popups


@kind("popup")
def popup(pen, a):
    """A big rounded card for messages and choosers: a gold rim, a cream
    face, confetti stars at its corners ("stars": false for none, "top" for
    the two upper ones only, so the lower corners stay clear for text), and
    an optional header badge showing a button sign ("badge": {"picture":
    NAME}). "top_inset" leaves a clear band of that many pixels above the
    card, so a card placed by its middle reaches further down than up."""
    w, h = pen.w, pen.h
    lw = pen.line
    rim = a.get("rim", "gold")
    col = a.get("colour", "cream")
    top = a.get("top_inset", 0)
    if a.get("badge"):
        top = h * 0.08
    pen.rect(lw, lw + top, w - 2 * lw, h - 2 * lw - top, 60)
    pen.fill(rim, width=lw * 1.2)
    pen.rect(lw + 22, lw + 22 + top, w - 2 * lw - 44, h - 2 * lw - 44 - top, 44)
    pen.fill(col, shine=False)
    pen.gloss(lw + 60, lw + 8 + top, w * 0.5, 10, 0.45)
    stars = a.get("stars", True)
    if stars:
        corners = ((0.1, 0.1, 0.05), (0.9, 0.12, 0.04), (0.08, 0.9, 0.035), (0.92, 0.88, 0.05))
        for x, y, s in corners[:2] if stars == "top" else corners:
            pen.poly(star_points(x * w, y * h + top * (1 - y), s * min(w, h), 0.45))
            pen.fill("yellow", width=lw * 0.6)
    if a.get("badge"):
        r = h * 0.1
        pen.picture(a["badge"]["picture"], (w / 2 - r, 0, 2 * r, 2 * r))
    if a.get("cross"):
        cross(pen, w / 2, h * 0.12 + top, h * 0.08, "red")
