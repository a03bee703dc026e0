"""The soft care things of the tray: cotton buds and balls with their box
and bottle, tubes of gel and cream, the spray bottle, the liquid bottle, the
magnifier, ice, the roller, and the wet layers and stains they leave."""

import math
import random

from . import kind, style
from .tools_a_shapes import along, band, blob, darker, lighter, ring, soft_blob, taper, to_picture


def _xy(a, key, default):
    v = a.get(key, default)
    return (float(v[0]), float(v[1]))


# ------------------------------------------------------------------ cotton
def _cotton(pen, cx, cy, rx, ry, dirt=None, seed=1):
    blob(pen, cx, cy, rx, ry, seed, bumps=8, wobble=0.08)
    pen.fill("white")
    if dirt:
        blob(pen, cx, cy + ry * 0.1, rx * 0.72, ry * 0.62, seed + 7, bumps=7, wobble=0.2)
        pen.fill(dirt, 0.85, line=False)
    pen.ellipse(cx - rx * 0.3, cy - ry * 0.35, rx * 0.25, ry * 0.18)
    pen.ctx.set_source_rgba(1, 1, 1, 0.9)
    pen.ctx.fill()


@kind("cotton_bud")
def cotton_bud(pen, a):
    """A stick with a cotton head at "tip" (and at "end" when "ends" is 2).
    "dirt" colours the heads: one colour, or a list per head (null = clean).
    "keep": [y0, y1] draws only that part of the picture (a bud standing in
    its box)."""
    tip, end = _xy(a, "tip", (pen.w / 2, 2)), _xy(a, "end", (pen.w / 2, pen.h - 2))
    w = float(a.get("width", min(pen.w, pen.h) * 0.5))
    ends = int(a.get("ends", 2))
    dirt = a.get("dirt")
    dirt = dirt if isinstance(dirt, list) else [dirt, dirt]
    c = pen.ctx
    if "keep" in a:
        y0, y1 = a["keep"]
        c.save()
        c.rectangle(0, y0, pen.w, y1 - y0)
        c.clip()
    pointed = a.get("pointed", False)
    hf = float(a.get("head", 1.5))  # the cotton head's length, in widths
    with along(pen, tip, end) as L:
        head = w * hf
        band(pen, head * 0.6, L - (head * 0.6 if ends == 2 else 0), w * 0.3, w * 0.1)
        pen.fill(a.get("stick", "sky"), width=min(pen.line, w * 0.09))
        if pointed:  # a swab wound to a point, its point at the tip
            pen.smooth([(0, 0), (w * 0.3, head * 0.3), (w * 0.5, head * 0.75), (0, head * 1.05),
                        (-w * 0.5, head * 0.75), (-w * 0.3, head * 0.3)])
            pen.fill("white")
            if dirt[0]:
                pen.smooth([(0, w * 0.1), (w * 0.22, head * 0.35), (w * 0.3, head * 0.7), (-w * 0.3, head * 0.7),
                            (-w * 0.22, head * 0.35)])
                pen.fill(dirt[0], 0.85, line=False)
        else:
            _cotton(pen, 0, head * 0.5, w * 0.5, head * 0.5, dirt[0], 3)
        if ends == 2:
            _cotton(pen, 0, L - head * 0.5, w * 0.5, head * 0.5, dirt[1], 5)
    if "keep" in a:
        c.restore()
    pen.point("tip", *tip)
    pen.point("tip_head", *to_picture(tip, end, 0, w * hf / 2))
    if ends == 2:
        pen.point("end", *end)
        pen.point("end_head", *to_picture(tip, end, 0, math.hypot(end[0] - tip[0], end[1] - tip[1]) - w * hf / 2))


@kind("cotton_ball")
def cotton_ball(pen, a):
    """A fluffy ball of cotton wool, a cloud of round puffs."""
    rnd = random.Random(int(a.get("seed", 4)))
    cx, cy, r = pen.w / 2, pen.h / 2, min(pen.w, pen.h) * 0.46
    puffs = [(cx + math.cos(t) * r * 0.55, cy + math.sin(t) * r * 0.5, r * rnd.uniform(0.4, 0.5))
             for t in [i * 2 * math.pi / 7 for i in range(7)]]
    for x, y, pr in puffs + [(cx, cy, r * 0.55)]:
        pen.circle(x, y, pr)
        pen.fill("white", line=False)
    for x, y, pr in puffs:
        pen.circle(x, y, pr)
    pen.circle(cx, cy, r * 0.55)
    pen.ctx.set_source_rgba(1, 1, 1, 1)
    pen.ctx.fill_preserve()
    pen.ctx.new_path()
    for x, y, pr in puffs:
        pen.ctx.arc(x, y, pr, 0, 2 * math.pi)
        pen.ctx.new_sub_path()
    pen.stroke(pen.line * 0.8, "ink_soft")
    for x, y, pr in puffs + [(cx, cy, r * 0.55)]:
        pen.circle(x, y, pr * 0.93)
        pen.fill("white", line=False)
    for x, y, pr in puffs[:4]:
        pen.ellipse(x - pr * 0.2, y - pr * 0.3, pr * 0.35, pr * 0.2)
        pen.ctx.set_source_rgba(0.85, 0.92, 0.98, 0.9)
        pen.ctx.fill()


@kind("bud_box")
def bud_box(pen, a):
    """The cotton buds' box and its pieces, which a level lays over each
    other centred: "part" "box" (open box), "lid", "buds" (their heads
    peeking over the front), "jar", "jar_cap" and "jar_buds" (a bud jar)."""
    part = a.get("part", "box")
    colour = a.get("colour", "blue")
    w, h, lw = pen.w, pen.h, pen.line
    if part == "box":
        front = float(a.get("front", 0.44)) * h
        pen.rect(w * 0.06, h * 0.26, w * 0.88, front - h * 0.2, 6)
        pen.fill(darker(colour, 0.55))
        pen.rect(w * 0.03, front, w * 0.94, h * 0.97 - front, 8)
        pen.fill(colour)
        pen.circle(w * 0.5, (front + h) / 2, min(w, h - front) * 0.22)
        pen.fill("white")
        for dx, dy, ww, hh in ((0, 0, 0.28, 0.08), (0, 0, 0.08, 0.28)):
            s = min(w, h - front)
            pen.rect(w * 0.5 - s * ww / 2, (front + h) / 2 - s * hh / 2, s * ww, s * hh, 1)
            pen.fill("red", line=False)
        pen.gloss(w * 0.08, front + h * 0.06, w * 0.3, h * 0.06, 0.5)
    elif part == "lid":
        pen.rect(lw, lw, w - 2 * lw, h - 2 * lw, h * 0.3)
        pen.fill(colour)
        pen.gloss(w * 0.06, h * 0.2, w * 0.6, h * 0.16, 0.55)
    elif part in ("buds", "jar_buds"):
        pen.ctx.save()
        pen.ctx.rectangle(0, 0, w, h * float(a.get("clip", 1.0)))
        pen.ctx.clip()
        n = int(a.get("count", 5))
        rnd = random.Random(int(a.get("seed", 2)))
        top, bottom = _xy(a, "rows", (0.1, 0.5))
        for i in range(n):
            x = w * (0.12 + 0.76 * i / max(1, n - 1)) if part == "buds" else w * (0.3 + 0.4 * i / max(1, n - 1))
            if part == "buds":
                y0, y1 = h * top + rnd.uniform(-2, 2), h * 1.2
                lean = 0
            else:
                y0 = h * top + rnd.uniform(0, h * 0.05)
                y1 = h * bottom
                lean = (i - (n - 1) / 2) * w * 0.12
            tw = min(w * 0.12, h * 0.2) if part == "buds" else w * 0.16
            with along(pen, (x + lean, y0), (x - lean * 0.2, y1)) as L:
                band(pen, tw * 0.6, L, tw * 0.3, tw * 0.1)
                pen.fill("sky", width=lw * 0.7)
                _cotton(pen, 0, tw * 0.75, tw * 0.55, tw * 0.75, None, 10 + i)
        pen.ctx.restore()
    elif part == "jar":
        mouth = float(a.get("mouth", 0.45)) * h
        pen.rect(w * 0.08, mouth + h * 0.04, w * 0.84, h * 0.96 - mouth - h * 0.04, w * 0.2)
        pen.fill("glass", 0.75)
        pen.rect(w * 0.2, mouth - h * 0.02, w * 0.6, h * 0.1, 3)
        pen.fill("glass", 0.9)
        pen.rect(w * 0.08, mouth + (h - mouth) * 0.4, w * 0.84, (h - mouth) * 0.25, 2)
        pen.fill(colour, line=False)
        pen.gloss(w * 0.16, mouth + h * 0.1, w * 0.1, (h - mouth) * 0.6, 0.6)
    elif part == "jar_cap":
        pen.rect(w * 0.05, h * 0.18, w * 0.9, h * 0.72, h * 0.2)
        pen.fill(colour)
        for k in range(1, 8):
            x = w * (0.05 + 0.9 * k / 8)
            pen.line_to([(x, h * 0.3), (x, h * 0.8)], darker(colour, 0.75), max(1, lw * 0.6))
        pen.gloss(w * 0.1, h * 0.26, w * 0.5, h * 0.14, 0.5)


# ------------------------------------------------------------------ tubes
@kind("tube")
def tube(pen, a):
    """A squeeze tube of gel, cream, ointment or paste with its nozzle at
    "tip" and the crimped end at "end". "cap" screws a cap on the nozzle;
    "squeezed" pinches the body and a blob of "paste" comes out."""
    tip, end = _xy(a, "tip", (pen.w / 2, 2)), _xy(a, "end", (pen.w / 2, pen.h - 2))
    w = float(a.get("width", min(pen.w, pen.h) * 0.7))
    colour = a.get("colour", "green")
    paste = a.get("paste", "white")
    capped = a.get("cap", False)
    squeezed = float(a.get("squeezed", 0))
    with along(pen, tip, end) as L:
        nz = w * float(a.get("nozzle", 0.32))  # nozzle length (a long one is an applicator)
        sh = nz + w * 0.35  # shoulder end
        mid = (sh + L) / 2
        pinch = 1 - 0.28 * squeezed
        pen.poly([(-w * 0.45, sh), (w * 0.45, sh), (w * 0.5 * pinch, mid), (w * 0.56, L - w * 0.2),
                  (-w * 0.56, L - w * 0.2), (-w * 0.5 * pinch, mid)])
        pen.fill(a.get("body", "white"))
        band(pen, sh + (L - sh) * 0.2, sh + (L - sh) * 0.55, w * 0.94 * (1 - 0.15 * squeezed), 2)
        pen.fill(colour, width=pen.line * 0.7)
        pen.circle(0, sh + (L - sh) * 0.375, w * 0.14)
        pen.fill("white", width=pen.line * 0.6)
        band(pen, L - w * 0.24, L, w * 1.16, 2)
        pen.fill(darker(colour, 0.85))
        for k in range(1, 6):
            x = -w * 0.58 + w * 1.16 * k / 6
            pen.line_to([(x, L - w * 0.2), (x, L - w * 0.04)], "ink_soft", max(1, pen.line * 0.5))
        taper(pen, nz, sh, w * 0.3, w * 0.9)
        pen.fill(a.get("body", "white"))
        pen.gloss(w * 0.18, sh + w * 0.1, w * 0.12, (L - sh) * 0.55, 0.55)
        if capped:
            band(pen, -w * 0.02, nz + w * 0.2, w * 0.5, w * 0.1)
            pen.fill(colour)
            for k in (-1, 0, 1):
                pen.line_to([(k * w * 0.12, w * 0.06), (k * w * 0.12, nz + w * 0.12)], darker(colour, 0.7),
                            max(1, pen.line * 0.5))
        else:
            taper(pen, 0, nz, w * 0.18, w * (0.26 if nz < w * 0.5 else 0.3))
            pen.fill("chrome", width=pen.line * 0.8)
            if squeezed:
                pen.ellipse(0, -w * 0.02, w * 0.16, w * 0.1)
                pen.fill(paste, width=pen.line * 0.6)
    pen.point("nozzle", *tip)


@kind("paste_dab")
def paste_dab(pen, a):
    """A swirled dollop of cream or paste; "layers" stacked rolls. "style":
    "smear" is ointment spread thin on the skin: one flat, glossy, wavy-edged
    layer with the streaks of the finger through it."""
    colour = a.get("colour", "white")
    n = int(a.get("layers", 3))
    w, h = pen.w, pen.h
    if a.get("style") == "smear":
        alpha = float(a.get("alpha", 0.92))
        rnd = random.Random(int(a.get("seed", 5)))
        pts = []
        k = 16
        for i in range(k):
            t = 2 * math.pi * i / k
            r = 1 + rnd.uniform(-0.08, 0.06)
            pts.append((w / 2 + math.cos(t) * w * 0.44 * r, h / 2 + math.sin(t) * h * 0.42 * r))
        pen.smooth(pts)
        pen.fill(colour, alpha, width=pen.line * 0.7)
        for j in range(3):
            y = h * (0.32 + 0.18 * j)
            pen.smooth([(w * 0.18, y + h * 0.03), (w * 0.4, y - h * 0.02), (w * 0.62, y + h * 0.02),
                        (w * 0.82, y - h * 0.02)], close=False)
            pen.stroke(pen.line * 0.7, "ink_soft", 0.35)
        pen.ellipse(w * 0.36, h * 0.3, w * 0.16, h * 0.07)
        pen.ctx.set_source_rgba(1, 1, 1, 0.75)
        pen.ctx.fill()
        return
    for i in range(n):
        f = 1 - i / (n + 0.6)
        cy = h * (0.85 - 0.62 * i / max(1, n))
        pen.ellipse(w / 2, cy, w * 0.46 * f, h * 0.22 * (0.9 + 0.1 * f))
        pen.fill(colour, float(a.get("alpha", 1.0)), width=pen.line * 0.8)
    pen.smooth([(w * 0.5, h * 0.06), (w * 0.58, h * 0.2), (w * 0.42, h * 0.24)], close=True)
    pen.fill(colour, float(a.get("alpha", 1.0)), width=pen.line * 0.8)
    pen.ellipse(w * 0.36, h * 0.62, w * 0.12, h * 0.06)
    pen.ctx.set_source_rgba(1, 1, 1, 0.7)
    pen.ctx.fill()


# ------------------------------------------------------------------ bottles
@kind("spray_bottle")
def spray_bottle(pen, a):
    """A trigger spray bottle: body, neck, trigger head with its nozzle
    mouth at "nozzle", pointing at "aim"."""
    w, h = pen.w, pen.h
    colour = a.get("colour", "teal")
    liquid = a.get("liquid", "sky")
    nozzle = _xy(a, "nozzle", (w * 0.08, h * 0.22))
    aim = _xy(a, "aim", (nozzle[0] - 20, nozzle[1]))
    bx0, bx1 = float(a.get("body_x", 0.2)) * w, w * 0.96
    neck_y = h * float(a.get("neck", 0.42))
    cx = (bx0 + bx1) / 2
    bw = bx1 - bx0
    # body with the liquid seen through it
    pen.rect(bx0, neck_y + h * 0.06, bw, h * 0.97 - neck_y - h * 0.06, bw * 0.25)
    pen.fill("glass", 0.8)
    pen.rect(bx0 + pen.line, neck_y + (h - neck_y) * 0.35, bw - 2 * pen.line, (h - neck_y) * 0.6, bw * 0.22)
    pen.fill(liquid, 0.8, line=False)
    pen.rect(bx0, neck_y + (h - neck_y) * 0.45, bw, (h - neck_y) * 0.22, 2)
    pen.fill(colour, width=pen.line * 0.8)
    pen.circle(cx, neck_y + (h - neck_y) * 0.56, min(bw, h) * 0.08)
    pen.fill("white", width=pen.line * 0.6)
    pen.gloss(bx0 + bw * 0.12, neck_y + h * 0.1, bw * 0.1, (h - neck_y) * 0.7, 0.55)
    # neck and head
    pen.rect(cx - bw * 0.22, neck_y - h * 0.04, bw * 0.44, h * 0.12, 3)
    pen.fill(colour)
    head_top = nozzle[1] - h * 0.12
    pen.smooth([(nozzle[0] + w * 0.12, nozzle[1] - h * 0.07), (cx, head_top), (bx1 - bw * 0.08, head_top + h * 0.04),
                (bx1 - bw * 0.1, neck_y - h * 0.03), (cx - bw * 0.3, neck_y - h * 0.03),
                (nozzle[0] + w * 0.12, nozzle[1] + h * 0.06)])
    pen.fill(colour)
    # trigger
    tx = nozzle[0] + w * 0.16
    pen.smooth([(tx, nozzle[1] + h * 0.05), (tx + w * 0.14, nozzle[1] + h * 0.06), (tx + w * 0.1, neck_y + h * 0.04),
                (tx - w * 0.02, neck_y - h * 0.02)])
    pen.fill(darker(colour, 0.8))
    # nozzle: a short tube whose mouth is at `nozzle`, along the aim
    dx, dy = aim[0] - nozzle[0], aim[1] - nozzle[1]
    d = math.hypot(dx, dy) or 1
    ux, uy = dx / d, dy / d
    ln = w * 0.16
    nw = min(w, h) * 0.09
    back = (nozzle[0] - ux * ln, nozzle[1] - uy * ln)
    px, py = -uy * nw / 2, ux * nw / 2
    pen.poly([(nozzle[0] + px, nozzle[1] + py), (nozzle[0] - px, nozzle[1] - py),
              (back[0] - px * 1.3, back[1] - py * 1.3), (back[0] + px * 1.3, back[1] + py * 1.3)])
    pen.fill("white")
    pen.circle(nozzle[0], nozzle[1], nw * 0.22)
    pen.fill("ink", line=False)
    pen.point("nozzle", *nozzle)
    pen.point("aim", nozzle[0] + ux * d, nozzle[1] + uy * d)


@kind("spray_mist")
def spray_mist(pen, a):
    """A puff of spray: soft droplets spreading from one corner; "frame"
    moves them on."""
    rnd = random.Random(int(a.get("seed", 1)) * 31 + int(a.get("frame", 1)))
    colour = a.get("colour", "sky")
    w, h = pen.w, pen.h
    ox, oy = _xy(a, "from", (w, h))
    for i in range(int(a.get("count", 26))):
        t = rnd.uniform(0.15, 1.0)
        ang = math.atan2(h / 2 - oy, w / 2 - ox) + rnd.uniform(-0.7, 0.7)
        dist = t * math.hypot(w, h) * 0.8
        x, y = ox + math.cos(ang) * dist, oy + math.sin(ang) * dist
        r = min(w, h) * (0.02 + 0.07 * t) * rnd.uniform(0.7, 1.2)
        if not (r < x < w - r and r < y < h - r):
            continue
        import cairo

        rgba = style.colour(colour)
        g = cairo.RadialGradient(x, y, 0, x, y, r)
        a0 = 0.45 + 0.45 * (1 - t)
        g.add_color_stop_rgba(0, 1, 1, 1, a0)
        g.add_color_stop_rgba(0.6, rgba[0], rgba[1], rgba[2], a0 * 0.8)
        g.add_color_stop_rgba(1, rgba[0], rgba[1], rgba[2], 0)
        pen.circle(x, y, r)
        pen.ctx.set_source(g)
        pen.ctx.fill()


@kind("liquid_bottle")
def liquid_bottle(pen, a):
    """A bottle of disinfectant: round shoulders, a band, the liquid level
    seen through, a pointed dropper cap."""
    w, h = pen.w, pen.h
    colour = a.get("colour", "purple")
    cap = a.get("cap", "white")
    neck = h * float(a.get("neck", 0.3))
    x0, x1 = w * 0.1, w * 0.9
    pen.smooth([(w * 0.36, neck), (w * 0.64, neck), (x1, neck + h * 0.12), (x1, h * 0.9), (w * 0.5, h * 0.97),
                (x0, h * 0.9), (x0, neck + h * 0.12)])
    pen.fill("glass", 0.8)
    level = neck + (h - neck) * float(a.get("level", 0.3))
    pen.ctx.save()
    pen.smooth([(w * 0.36, neck), (w * 0.64, neck), (x1, neck + h * 0.12), (x1, h * 0.9), (w * 0.5, h * 0.97),
                (x0, h * 0.9), (x0, neck + h * 0.12)])
    pen.ctx.clip()
    pen.rect(0, level, w, h, 0)
    pen.fill(colour, 0.85, line=False)
    pen.ctx.restore()
    pen.rect(x0, neck + (h - neck) * 0.4, x1 - x0, (h - neck) * 0.25, 2)
    pen.fill("white", width=pen.line * 0.8)
    cx, cy, s = w / 2, neck + (h - neck) * 0.525, min(w, h) * 0.09
    pen.rect(cx - s * 1.2, cy - s * 0.35, s * 2.4, s * 0.7, 1)
    pen.fill("red", line=False)
    pen.rect(cx - s * 0.35, cy - s * 1.2, s * 0.7, s * 2.4, 1)
    pen.fill("red", line=False)
    pen.gloss(x0 + w * 0.08, neck + h * 0.14, w * 0.08, (h - neck) * 0.5, 0.6)
    pen.rect(w * 0.3, neck - h * 0.07, w * 0.4, h * 0.1, 3)
    pen.fill(cap)
    pen.poly([(w * 0.34, neck - h * 0.06), (w * 0.66, neck - h * 0.06), (w * 0.54, h * 0.03), (w * 0.46, h * 0.03)])
    pen.fill(cap)
    pen.point("mouth", w / 2, h * 0.03)


# ------------------------------------------------------------------ magnifier
@kind("magnifier")
def magnifier(pen, a):
    """A round lens in a thick rim with a handle; the lens centre ("lens",
    picture pixels) is where a level looks through it."""
    cx, cy = _xy(a, "lens", (pen.w * 0.4, pen.h * 0.4))
    r = float(a.get("r", min(pen.w, pen.h) * 0.3))
    colour = a.get("colour", "gold")
    hend = _xy(a, "handle", (pen.w - 4, pen.h - 4))
    dx, dy = hend[0] - cx, hend[1] - cy
    d = math.hypot(dx, dy) or 1
    ux, uy = dx / d, dy / d
    start = (cx + ux * r * 1.05, cy + uy * r * 1.05)
    with along(pen, hend, start) as L:
        band(pen, 0, L * 0.72, r * 0.42, r * 0.2)
        pen.fill(a.get("grip", "wood"))
        band(pen, L * 0.68, L, r * 0.28, 2)
        pen.fill("steel")
        pen.gloss(r * 0.04, L * 0.08, r * 0.08, L * 0.5, 0.45)
    pen.circle(cx, cy, r)
    pen.fill("glass", 0.45, line=False)
    ring(pen, cx, cy, r + r * 0.09, r + r * 0.09, r * 0.2, colour)
    pen.ctx.new_path()
    pen.ctx.arc(cx, cy, r * 0.72, math.radians(200), math.radians(260))
    pen.ctx.set_source_rgba(1, 1, 1, 0.8)
    pen.ctx.set_line_width(max(2, r * 0.1))
    pen.ctx.stroke()
    pen.circle(cx + r * 0.35, cy + r * 0.35, r * 0.07)
    pen.ctx.set_source_rgba(1, 1, 1, 0.7)
    pen.ctx.fill()
    pen.point("lens", cx, cy)


@kind("lit_glass")
def lit_glass(pen, a):
    """The round patch of light a lens throws: bright middle, soft edge."""
    import cairo

    cx, cy, r = pen.w / 2, pen.h / 2, min(pen.w, pen.h) / 2
    g = cairo.RadialGradient(cx, cy, r * 0.2, cx, cy, r)
    rgba = style.colour(a.get("colour", "yellow"))
    g.add_color_stop_rgba(0, rgba[0], rgba[1], rgba[2], 0.55)
    g.add_color_stop_rgba(0.8, rgba[0], rgba[1], rgba[2], 0.35)
    g.add_color_stop_rgba(1, rgba[0], rgba[1], rgba[2], 0)
    pen.circle(cx, cy, r)
    pen.ctx.set_source(g)
    pen.ctx.fill()


# ------------------------------------------------------------------ ice
def _cube(pen, x, y, s, colour, seed=0, turn=0):
    with pen.rotated(turn, x + s / 2, y + s / 2):
        pen.rect(x, y + s * 0.18, s * 0.82, s * 0.82, s * 0.16)
        pen.fill(colour, 0.9)
        pen.poly([(x + s * 0.06, y + s * 0.2), (x + s * 0.2, y + s * 0.02), (x + s * 0.98, y + s * 0.02),
                  (x + s * 0.84, y + s * 0.2)])
        pen.fill(lighter(colour, 1.5), 0.95, width=pen.line * 0.8)
        pen.poly([(x + s * 0.84, y + s * 0.2), (x + s * 0.98, y + s * 0.02), (x + s * 0.98, y + s * 0.8),
                  (x + s * 0.82, y + s * 0.98)])
        pen.fill(darker(colour, 0.88), 0.95, width=pen.line * 0.8)
        pen.gloss(x + s * 0.12, y + s * 0.3, s * 0.12, s * 0.45, 0.75)
        pen.gloss(x + s * 0.3, y + s * 0.3, s * 0.08, s * 0.12, 0.6)


@kind("ice")
def ice(pen, a):
    """Ice: "cube" (one big cube), "plate" (a dish with small cubes, room
    left at the top for the big cube a level sets on it) or "tray" (an ice
    cube tray)."""
    form = a.get("form", "cube")
    colour = a.get("colour", "sky")
    w, h = pen.w, pen.h
    if form == "cube":
        s = min(w, h) * 0.92
        _cube(pen, (w - s) / 2, (h - s) / 2, s, colour, 0, float(a.get("turn", 0)))
        for k, (fx, fy) in enumerate(((0.12, 0.2), (0.85, 0.15), (0.9, 0.85))):
            _sparkle(pen, w * fx, h * fy, min(w, h) * 0.07)
    elif form == "plate":
        # the dish reaches up to the big cube a level stands on its top
        pen.ellipse(w / 2, h * 0.52, w * 0.48, h * 0.44)
        pen.fill(a.get("dish", "white"))
        pen.ellipse(w / 2, h * 0.5, w * 0.36, h * 0.3)
        pen.fill(lighter(colour, 1.6), width=pen.line * 0.7)
        for x, y, s, t in ((0.12, 0.42, 0.22, -12), (0.66, 0.44, 0.21, 10), (0.4, 0.56, 0.2, 4)):
            _cube(pen, w * x, h * y, min(w, h) * s * 1.3, colour, 0, t)
    else:  # tray
        # the tray's top edge meets the big cube a level stands on it
        pen.rect(w * 0.03, h * 0.1, w * 0.94, h * 0.84, h * 0.12)
        pen.fill(a.get("dish", "blue"))
        cols = 4
        for i in range(cols):
            for j in range(2):
                x = w * (0.08 + 0.86 * i / cols)
                y = h * (0.28 + 0.33 * j)
                pen.rect(x, y, w * 0.86 / cols - w * 0.03, h * 0.28, 3)
                pen.fill(lighter(colour, 1.3), width=pen.line * 0.7)
        pen.gloss(w * 0.08, h * 0.14, w * 0.5, h * 0.05, 0.5)


def _sparkle(pen, x, y, s):
    pen.poly([(x, y - s), (x + s * 0.25, y - s * 0.25), (x + s, y), (x + s * 0.25, y + s * 0.25), (x, y + s),
              (x - s * 0.25, y + s * 0.25), (x - s, y), (x - s * 0.25, y - s * 0.25)])
    pen.fill("white", line=False)


# ------------------------------------------------------------------ roller
@kind("gel_roller")
def roller(pen, a):
    """A spreading roller: a soft drum whose rolling face is at "face"
    (picture pixels, the drum's outer side) on a bent handle."""
    w, h = pen.w, pen.h
    fx, fy = _xy(a, "face", (1, h / 2))
    colour = a.get("colour", "mint")
    dw, dh = w * 0.26, h * 0.56
    x0 = fx
    # handle frame: from the drum's axle round to a grip at the bottom right
    axle = (x0 + dw / 2, fy)
    pen.line_to([axle, (x0 + dw * 1.5, fy), (w * 0.62, h * 0.72)], "ink", w * 0.07 + pen.line * 2)
    pen.line_to([axle, (x0 + dw * 1.5, fy), (w * 0.62, h * 0.72)], "steel", w * 0.07)
    with along(pen, (w * 0.6, h * 0.7), (w * 0.94, h * 0.98)) as L:
        band(pen, 0, L, w * 0.16, w * 0.08)
        pen.fill(a.get("grip", "orange"))
        pen.gloss(w * 0.01, L * 0.15, w * 0.04, L * 0.6, 0.5)
    pen.rect(x0, fy - dh / 2, dw, dh, dw * 0.4)
    pen.fill(colour)
    for k in range(1, 6):
        y = fy - dh / 2 + dh * k / 6
        pen.line_to([(x0 + dw * 0.2, y), (x0 + dw * 0.8, y)], darker(colour, 0.8), max(1, pen.line * 0.5))
    pen.gloss(x0 + dw * 0.15, fy - dh * 0.42, dw * 0.18, dh * 0.8, 0.5)
    pen.ellipse(x0 + dw / 2, fy, dw * 0.12, dw * 0.12)
    pen.fill("steel")
    pen.point("face", fx, fy)


# ------------------------------------------------------------------ wet layers and stains
@kind("liquid_layer")
def liquid_layer(pen, a):
    """A soft translucent layer of liquid, gel or cream on the skin. "form":
    "pool" (a round spill), "film" (a band down the picture), "drop" (one
    falling drop, point up) or "dab" (a small stain). "grow" 0..1 for the
    frames of a spreading spill."""
    form = a.get("form", "pool")
    colour = a.get("colour", "green")
    alpha = float(a.get("alpha", 0.6))
    seed = int(a.get("seed", 1))
    w, h = pen.w, pen.h
    g = float(a.get("grow", 1.0))
    if form == "drop":
        pen.smooth([(w / 2, h * 0.04), (w * 0.78, h * 0.5), (w * 0.86, h * 0.7), (w / 2, h * 0.96), (w * 0.14, h * 0.7),
                    (w * 0.22, h * 0.5)])
        pen.fill(colour, alpha)
        pen.gloss(w * 0.3, h * 0.5, w * 0.12, h * 0.2, 0.7)
        return
    if form == "column":  # liquid standing in a barrel
        pen.rect(w * 0.06, h * 0.02, w * 0.88, h * 0.96, w * 0.2)
        pen.fill(colour, alpha, line=False)
        pen.gloss(w * 0.62, h * 0.08, w * 0.14, h * 0.8, 0.5)
        return
    if form == "film":
        rnd = random.Random(seed)
        n = 7
        left = [(w * (0.08 + rnd.uniform(-0.04, 0.04)), h * (0.03 + 0.94 * i / (n - 1))) for i in range(n)]
        right = [(w * (0.92 + rnd.uniform(-0.04, 0.04)), h * (0.97 - 0.94 * i / (n - 1))) for i in range(n)]
        pen.smooth(left + right)
        pen.fill(colour, alpha, width=max(1.0, pen.line * 0.6), ink=darker(colour, 0.7))
        for i in range(3):
            pen.gloss(w * (0.25 + 0.2 * i), h * (0.15 + 0.25 * i), w * 0.07, h * 0.16, 0.35)
        return
    rx, ry = w * 0.46 * g, h * 0.45 * g
    soft_blob(pen, colour, w / 2, h / 2, rx, ry, seed, alpha, rim=form != "dab", bumps=11 if form == "pool" else 7,
              wobble=0.1)
    if form == "pool":  # a lighter wet middle and a second glint
        blob(pen, w / 2, h / 2, rx * 0.7, ry * 0.62, seed + 1, bumps=9, wobble=0.12)
        pen.fill(lighter(colour, 1.25), alpha * 0.5, line=False)
        pen.ellipse(w / 2 + rx * 0.35, h / 2 + ry * 0.3, rx * 0.1, ry * 0.06)
        pen.ctx.set_source_rgba(1, 1, 1, 0.5)
        pen.ctx.fill()
    if form == "pool" and a.get("drops", True):
        rnd = random.Random(seed + 5)
        for _ in range(3):
            t = rnd.uniform(0, 2 * math.pi)
            x, y = w / 2 + math.cos(t) * rx * 1.0, h / 2 + math.sin(t) * ry * 1.0
            r = min(w, h) * 0.035 * g
            if r < x < w - r and r < y < h - r:
                pen.circle(x, y, r)
                pen.fill(colour, alpha, line=False)


@kind("cut_skin_flap")
def cut_skin_flap(pen, a):
    """A flap of skin folded back from a cut: the skin side, a rolled edge
    along the cut and a strip of the pink underside. "side" -1 mirrors it."""
    w, h = pen.w, pen.h
    colour = a.get("colour", "skin_light")
    c = pen.ctx
    c.save()
    # "reach": the part of the width the flap takes from the left, for a
    # flap that slides right and must stay on the screen
    c.scale(float(a.get("reach", 1)), 1)
    if float(a.get("side", 1)) < 0:
        c.translate(w, 0)
        c.scale(-1, 1)
    outline = [(w * 0.03, h * 0.62), (w * 0.2, h * 0.22), (w * 0.55, h * 0.08), (w * 0.92, h * 0.2),
               (w * 0.97, h * 0.55), (w * 0.8, h * 0.9), (w * 0.4, h * 0.95), (w * 0.12, h * 0.86)]
    pen.smooth(outline)
    pen.fill(colour)
    # the underside shows along the cut, curling over
    pen.smooth([(w * 0.06, h * 0.66), (w * 0.3, h * 0.58), (w * 0.62, h * 0.6), (w * 0.9, h * 0.68),
                (w * 0.78, h * 0.88), (w * 0.4, h * 0.92), (w * 0.14, h * 0.84)])
    pen.fill("gum", width=pen.line * 0.8)
    pen.line_to([(w * 0.12, h * 0.64), (w * 0.35, h * 0.57), (w * 0.62, h * 0.59), (w * 0.88, h * 0.67)],
                lighter(colour, 1.35), max(2, h * 0.05), 0.9)
    for x in (0.3, 0.5, 0.7):
        pen.line_to([(w * x, h * 0.7), (w * (x + 0.02), h * 0.8)], "blood", max(1, pen.line * 0.5), 0.4)
    pen.gloss(w * 0.3, h * 0.2, w * 0.35, h * 0.08, 0.35)
    c.restore()
