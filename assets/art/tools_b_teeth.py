"""The dentist's tools, the hair trimmer and the tissues: drills, the
watering can, suction pipes and their bubbles, the tooth cleaner and tonsil
machine with their spinning heads, the puller and plier, drill holes and
filler, the dentist's lamp, tissues, and the steel dishes tools drop into.

The long tools stand in from the bottom of the screen; only their tops are
seen, so the working end is drawn with care and the rest is a plain handle."""

import math

from . import kind
from .tools_b import fitted, framed, pliers_arm
from .tools_b_shapes import bar, glow, grip, ring, toothed_wheel, tube, wedge


# ---------------------------------------------------------------- drills
@kind("drill")
def drill(pen, a):
    """Drills: the bone drill, a chunky power drill with its bit pointing left
    ("style": "hand"), and the dentist's drill, a slim handpiece bending to a
    small head with its bit at the lower left ("style": "dental")."""
    st = a.get("style", "hand")
    if st == "hand":
        if a.get("panel"):
            with fitted(pen, 200, 140):
                _hand_drill(pen, a)
            return
        _hand_drill(pen, a)
        pen.point("bit", 1, 40)
        return
    if a.get("panel"):
        with fitted(pen, *a.get("frame", (480, 1700)), pad=0.02):
            _dental_drill(pen, a)
        return
    _dental_drill(pen, a)
    pen.point("bit", 24, 1683)


def _hand_drill(pen, a):
    col = a.get("colour", "yellow")
    pen.poly([(118, 58), (162, 58), (178, 134), (134, 134)])
    pen.fill(col)
    pen.rect(126, 100, 58, 36, 12)
    pen.fill("navy")
    pen.rect(62, 16, 132, 54, 24)
    pen.fill(col)
    pen.gloss(78, 22, 96, 8)
    pen.rect(108, 62, 14, 20, 5)
    pen.fill("red")
    for k in range(3):
        pen.line_to([(160 + k * 9, 28), (160 + k * 9, 58)], "ink_soft", 3)
    pen.rect(38, 26, 28, 28, 6)
    pen.fill("steel_dark")
    wedge(pen, (40, 40), (1, 40), 9, 2, "chrome")


def _dental_drill(pen, a):
    col = a.get("colour", "sky")
    # "top": where the handpiece begins (a short one, ending in its cap)
    top = a.get("top", 10)
    bar(pen, (300, top), (300, 1150), 90, col)
    if top > 10:
        grip(pen, 262, top + 20, 76, 1100 - top - 20, "navy", 4, 30)
        pen.rect(268, top - 40, 64, 36, 12)
        pen.fill("steel_dark")
    else:
        grip(pen, 262, 500, 76, 560, "navy", 8, 30)
    bar(pen, (300, 1150), (160, 1600), 64, "chrome")
    pen.circle(140, 1625, 62)
    pen.fill("chrome")
    wedge(pen, (120, 1650), (24, 1683), 22, 6, "steel_dark")
    pen.circle(140, 1625, 26)
    pen.fill("steel_dark")


# ---------------------------------------------------------------- spinning heads
@kind("spinning_head")
def spinning_head(pen, a):
    """The spinning head of a tool, one picture per frame of its turn: the
    cleaner's bristle brush ("style": "brush") or a toothed burr ("burr")."""
    n = a.get("frames", 8)
    frame = a.get("frame", 1) - 1
    cx, cy = pen.w / 2, pen.h / 2
    r = min(pen.w, pen.h) * a.get("size", 0.46)
    if a.get("style", "burr") == "brush":
        turn = frame * 360.0 / n / 6
        pen.circle(cx, cy, r)
        pen.fill(a.get("colour", "yellow"))
        for k in range(6):
            ang = math.radians(turn + k * 60)
            pen.circle(cx + r * 0.55 * math.cos(ang), cy + r * 0.55 * math.sin(ang), r * 0.2)
            pen.fill("white", line=False)
        pen.circle(cx, cy, r * 0.22)
        pen.fill("steel_dark")
        return
    teeth = 9
    toothed_wheel(pen, cx, cy, r, teeth, frame * 360.0 / n / teeth, a.get("colour", "chrome"), "orange")


# ---------------------------------------------------------------- water and suction
@kind("watering_can")
def watering_can(pen, a):
    """The watering can on its long handle: a round-bellied can with its
    spout rising to a sprinkler head at the top right, where the water comes
    out."""
    col = a.get("colour", "blue")
    if a.get("compact"):
        # the whole can in the picture's top corner, below its sprinkler
        # (where it waits on the tray only that much of it shows)
        c = pen.ctx
        c.move_to(150, 70)
        c.curve_to(156, 26, 216, 26, 222, 70)
        pen.stroke(14, "navy")
        bar(pen, (232, 92), (262, 34), 20, col)
        pen.rect(136, 64, 112, 94, 32)
        pen.fill(col)
        pen.gloss(152, 74, 76, 10)
        with pen.rotated(-35, 280, 22):
            pen.rect(248, 4, 64, 34, 12)
            pen.fill(a.get("rose", "yellow"))
            for k in range(4):
                pen.circle(260 + k * 13, 10, 3)
                pen.fill("navy", line=False)
        pen.point("spout", 280, 10)
        return
    bar(pen, (160, 400), (160, pen.h - 12), 44, col)
    grip(pen, 132, 520, 56, 420, "navy", 8, 24)
    bar(pen, (150, 240), (258, 40), 26, col)
    pen.rect(30, 170, 230, 240, 70)
    pen.fill(col)
    pen.gloss(60, 186, 150, 14)
    pen.rect(80, 150, 130, 34, 14)
    pen.fill("navy")
    with pen.rotated(-35, 280, 22):
        pen.rect(248, 4, 64, 34, 12)
        pen.fill(a.get("rose", "yellow"))
        for k in range(4):
            pen.circle(260 + k * 13, 10, 3)
            pen.fill("navy", line=False)
    pen.point("spout", 280, 10)


@kind("suction")
def suction(pen, a):
    """The suction pipe: a steel mouthpiece with a grip, and its hose (with
    "plug", a short hose curled inside the picture, ending in its plug).
    "part": "hose" draws only the clear stream inside the hose, laid over the
    pipe so its bubbles show through."""
    path = a["hose"]
    mouth = a["mouth"]
    neck = a["neck"]
    col = a.get("colour", "steel")
    if a.get("part") == "hose":
        tube(pen, path, a.get("width", 24), a.get("colour", "mint"), alpha=0.45)
        return
    tube(pen, path, a.get("width", 36), a.get("hose_colour", "grey"))
    if a.get("plug"):
        # a short hose ends in the plug that clicks onto the machine
        (ex, ey), (px, py) = path[-1], path[-2]
        d = math.hypot(ex - px, ey - py) or 1
        ux, uy = (ex - px) / d, (ey - py) / d
        w = a.get("width", 36)
        bar(pen, (ex - ux * w * 0.2, ey - uy * w * 0.2), (ex + ux * w * 0.45, ey + uy * w * 0.45),
            w * 1.25, a.get("plug_colour", "steel_dark"))
    pipe = a.get("pipe", 40)
    tip = a.get("tip_width")
    if tip:
        # a nozzle that narrows to a round tip "tip_width" across, so nothing
        # of the pipe lies above or left of the tip
        q = (mouth[0] + (neck[0] - mouth[0]) * 0.4, mouth[1] + (neck[1] - mouth[1]) * 0.4)
        bar(pen, q, neck, pipe, col)
        wedge(pen, mouth, q, tip, pipe, col)
        pen.circle(mouth[0], mouth[1], tip / 2)
        pen.fill(col)
    else:
        bar(pen, mouth, neck, pipe, col)
    gx = mouth[0] + (neck[0] - mouth[0]) * 0.55
    gy = mouth[1] + (neck[1] - mouth[1]) * 0.55
    bar(pen, (gx, gy), neck, pipe * 1.4, a.get("grip", "teal"))
    pen.circle(mouth[0], mouth[1], (tip or pipe) * 0.32)
    pen.fill("ink_soft", line=False, shine=False)
    pen.point("mouth", *a.get("point", mouth))


@kind("hose_bubble")
def hose_bubble(pen, a):
    """A bubble in the hose; "at" puts it away from the picture's middle
    (where the level sets it) onto the hose's line, "r" is its size."""
    cx, cy = a.get("at", (pen.w / 2, pen.h / 2))
    r = a.get("r", min(pen.w, pen.h) / 2 - 1.5)
    pen.circle(cx, cy, r)
    pen.fill(a.get("colour", "sky"), 0.55, width=1.5)
    pen.circle(cx - r * 0.27, cy - r * 0.32, r * 0.3)
    pen.ctx.set_source_rgba(1, 1, 1, 0.9)
    pen.ctx.fill()


# ---------------------------------------------------------------- cleaner, tonsil machine
@kind("head_tool")
def head_tool(pen, a):
    """A long tool with a spinning head (another picture, turning behind the
    head's open ring): the tooth cleaner and the tonsil machine. "tip" is
    the working point, "head" the ring's middle, "body" the handle's line."""
    col = a.get("colour", "white")
    hx, hy = a["head"]
    hr = a.get("ring", 28)
    body = a["body"]
    tube(pen, body, a.get("width", 50), col)
    gy = body[1][1]
    gtop, glen = a.get("grip_at", [gy + 80, 300])
    grip(pen, body[1][0] - a.get("width", 50) * 0.55 + 4, gtop, a.get("width", 50) * 1.1 - 8, glen,
         a.get("grip", "teal"), a.get("ridges", 6))
    def rim(to):
        d = math.hypot(to[0] - hx, to[1] - hy) or 1
        return (hx + (to[0] - hx) / d * hr * 0.8, hy + (to[1] - hy) / d * hr * 0.8)

    bar(pen, rim(body[0]), tuple(body[0]), hr * 0.8, "steel")
    wedge(pen, rim(a["tip"]), tuple(a["tip"]), hr * 0.55, hr * 0.2, "chrome")
    ring(pen, hx, hy, hr, hr * 0.32, "steel")
    pen.point("head", *a["tip"])


# ---------------------------------------------------------------- puller and plier
@kind("dental_pliers")
def dental_pliers(pen, a):
    """The tooth puller and the plier: long-handled forceps with curved beaks.
    The plier's two arms are separate pictures ("part": "front"/"back")."""
    arms = a.get("arms", {})
    ctx = framed(pen, a)
    if ctx:
        ctx.__enter__()
    piv, tip, hand = a["pivot"], a["tip"], a["handle"]
    opts = dict(a, **arms)
    parts = ["back", "front"] if a.get("part", "both") == "both" else [a["part"]]
    for part in parts:
        side = -1 if part == "back" else 1
        jt = pliers_arm(pen, piv, tip, hand, side, opts)
        pen.circle(jt[0], jt[1], opts.get("jaw_width", 20) * 0.55)
        pen.fill("steel_dark")
    if "front" in parts:
        pen.circle(piv[0], piv[1], opts.get("jaw_width", 20) * 0.8)
        pen.fill("steel_dark")
    if ctx:
        ctx.__exit__()
    elif "point" in a:
        pen.point("jaws", *a["point"])


# ---------------------------------------------------------------- holes and filler
@kind("tooth_hole")
def tooth_hole(pen, a):
    """A drilled hole in a tooth, the rim drawn over its front edge, or the
    silver filler that closes it ("style": hole, rim, filler)."""
    w, h = pen.w, pen.h
    st = a.get("style", "hole")
    if st == "hole":
        pen.ellipse(w / 2, h / 2, w * 0.42, h * 0.38)
        pen.fill("#3b2a26")
        pen.ellipse(w / 2, h * 0.58, w * 0.25, h * 0.18)
        pen.fill("#1d1413", line=False, shine=False)
    elif st == "rim":
        import cairo
        c = pen.ctx
        c.save()
        c.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
        pen.ellipse(w / 2, h / 2, w * 0.48, h * 0.46)
        pen.ellipse(w / 2, h * 0.46, w * 0.4, h * 0.36)
        pen.fill("tooth")
        c.restore()
    else:
        pen.smooth([(w * 0.12, h * 0.5), (w * 0.3, h * 0.16), (w * 0.62, h * 0.12), (w * 0.9, h * 0.42),
                    (w * 0.78, h * 0.84), (w * 0.4, h * 0.9)])
        pen.fill("steel")
        pen.gloss(w * 0.3, h * 0.28, w * 0.34, h * 0.1)


# ---------------------------------------------------------------- lamp
@kind("dentist_lamp")
def dentist_lamp(pen, a):
    """The lamp over the dentist's chair, seen from below: a round head on
    its arm, dark when off, glowing when on."""
    w, h = pen.w, pen.h
    on = a.get("on", False)
    bar(pen, (w / 2, 2), (w / 2, h * 0.3), 16, "steel")
    pen.ellipse(w / 2, h * 0.58, w * 0.46, h * 0.32)
    pen.fill(a.get("colour", "grey"))
    if on:
        glow(pen, w / 2, h * 0.6, w * 0.46, "yellow")
    pen.ellipse(w / 2, h * 0.62, w * 0.32, h * 0.2)
    pen.fill("yellow" if on else "steel_dark")
    pen.gloss(w * 0.26, h * 0.34, w * 0.48, h * 0.06)


# ---------------------------------------------------------------- tissues
@kind("tissue")
def tissue(pen, a):
    """Tissues: the box with a sheet peeping out, a sheet standing in the
    box's slot, a sheet held open, a crushed one, and the dirt it wipes off
    ("form": box, in_box, sheet, crushed, dirt)."""
    form = a.get("form", "box")
    w, h = pen.w, pen.h
    col = a.get("colour", "blue")
    if form == "box":
        # a box seen from the front and a little above, the slot on its top
        t0, t1 = a.get("top", [0.22, 0.36])
        sx = a.get("slot_x", 0.55)
        pen.rect(w * 0.06, h * t1, w * 0.88, h * (0.94 - t1), 10)
        pen.fill(col)
        pen.poly([(w * 0.06, h * t1), (w * 0.16, h * t0), (w * 0.94, h * t0), (w * 0.94, h * t1)])
        pen.fill(col)
        pen.ellipse(w * sx, h * (t0 + t1) / 2, w * 0.22, h * (t1 - t0) * 0.3)
        pen.fill("navy", line=False)
        for k in range(3):
            pen.circle(w * (0.25 + 0.25 * k), h * (t1 + 0.94) / 2, min(w, h) * 0.07)
            pen.fill("white", 0.8, line=False)
        if a.get("sheet", True):
            _sheet_up(pen, w * sx, h * (t0 + t1) / 2, w * 0.2, h * 0.26)
        return
    if form == "in_box":
        cx, base, hw, tall = a.get("at", [0.5, 0.96, 0.34, 0.9])
        _sheet_up(pen, w * cx, h * base, w * hw, h * tall)
        return
    if form == "sheet":
        pen.smooth([(w * 0.08, h * 0.2), (w * 0.5, h * 0.08), (w * 0.92, h * 0.18), (w * 0.86, h * 0.86),
                    (w * 0.5, h * 0.94), (w * 0.12, h * 0.82)])
        pen.fill("white")
        pen.line_to([(w * 0.3, h * 0.3), (w * 0.34, h * 0.7)], "sky", 2, 0.8)
        pen.line_to([(w * 0.62, h * 0.28), (w * 0.66, h * 0.72)], "sky", 2, 0.8)
        return
    if form == "crushed":
        pts = []
        for k in range(14):
            ang = math.radians(k * 360 / 14)
            r = (0.45 if k % 2 == 0 else 0.34) * min(w, h)
            pts.append((w / 2 + r * math.cos(ang) * w / min(w, h) * 0.9, h / 2 + r * math.sin(ang)))
        pen.poly(pts)
        pen.fill("white")
        pen.line_to([(w * 0.35, h * 0.4), (w * 0.55, h * 0.55), (w * 0.45, h * 0.7)], "grey", 2)
        if a.get("dirty"):
            pen.circle(w * 0.58, h * 0.42, min(w, h) * 0.12)
            pen.fill("dirt", 0.6, line=False)
        return
    # dirt: a soft smear
    pen.smooth([(w * 0.08, h * 0.5), (w * 0.3, h * 0.2), (w * 0.7, h * 0.16), (w * 0.94, h * 0.46),
                (w * 0.72, h * 0.84), (w * 0.3, h * 0.82)])
    pen.fill(a.get("colour", "dirt"), 0.75, line=False)
    for (x, y) in ((0.3, 0.45), (0.6, 0.6), (0.7, 0.35)):
        pen.circle(w * x, h * y, min(w, h) * 0.1)
        pen.fill("brown", 0.6, line=False)


def _sheet_up(pen, cx, base, hw, tall):
    pen.smooth([(cx - hw, base), (cx - hw * 0.8, base - tall * 0.6), (cx - hw * 0.2, base - tall),
                (cx + hw * 0.5, base - tall * 0.8), (cx + hw, base - tall * 0.3), (cx + hw * 0.7, base)])
    pen.fill("white")
    pen.line_to([(cx - hw * 0.1, base - tall * 0.85), (cx, base - tall * 0.2)], "grey", 1.5, 0.8)


# ---------------------------------------------------------------- trimmer
@kind("trimmer")
def trimmer(pen, a):
    """The hair clipper: a rounded body with a switch and a toothed steel
    head on top."""
    if a.get("panel"):
        with fitted(pen, 150, 260):
            _trimmer(pen, a)
        return
    _trimmer(pen, a)
    pen.point("head", 96, 8)


def _trimmer(pen, a):
    col = a.get("colour", "navy")
    pen.rect(50, 20, 92, 24, 6)
    pen.fill("chrome")
    for k in range(8):
        x = 54 + k * 11
        pen.poly([(x, 20), (x + 8, 20), (x + 4, 6)])
        pen.fill("steel")
    pen.smooth([(48, 44), (144, 44), (132, 160), (118, 252), (74, 252), (60, 160)])
    pen.fill(col)
    pen.gloss(70, 56, 12, 150)
    pen.rect(84, 90, 28, 50, 12)
    pen.fill("steel_dark")
    pen.circle(98, 104, 9)
    pen.fill("green")


# ---------------------------------------------------------------- dishes
@kind("kidney_dish")
def kidney_dish(pen, a):
    """A steel kidney dish for what comes out of a patient; "hand" holds it
    from the left (the head room's plate)."""
    w, h = pen.w, pen.h
    if a.get("hand"):
        x0, y0, x1, y1 = 70, 110, 298, 250
    elif a.get("box"):
        # the dish in a part of its picture: [x0, y0, x1, y1] in pixels
        x0, y0, x1, y1 = a["box"]
    else:
        x0, y0, x1, y1 = 4, 8, w - 4, h - 6
    dw, dh = x1 - x0, y1 - y0
    pts = [(x0 + dw * 0.05, y0 + dh * 0.5), (x0 + dw * 0.2, y0 + dh * 0.08), (x0 + dw * 0.5, y0 + dh * 0.22),
           (x0 + dw * 0.8, y0 + dh * 0.06), (x0 + dw * 0.97, y0 + dh * 0.5), (x0 + dw * 0.8, y0 + dh * 0.94),
           (x0 + dw * 0.5, y0 + dh * 0.82), (x0 + dw * 0.2, y0 + dh * 0.94)]
    pen.smooth(pts)
    pen.fill(a.get("colour", "steel"))
    inner = [(x0 + (x - x0) * 0.84 + dw * 0.08, y0 + (y - y0) * 0.76 + dh * 0.12) for x, y in pts]
    pen.smooth(inner)
    pen.fill("chrome", width=pen.line * 0.6)
    pen.gloss(x0 + dw * 0.22, y0 + dh * 0.2, dw * 0.2, dh * 0.07)
    if a.get("hand") and a.get("gloved"):
        # a gloved hand holding the dish by its left rim, its cuff inside the
        # picture (where the plate waits only its left part is off the screen)
        glove = a.get("glove", "#dfe9f5")
        bar(pen, (74, 252), (84, 214), 40, a.get("cuff", "#c8d6e8"), gloss=False)
        pen.smooth([(60, 196), (86, 150), (112, 160), (112, 214), (84, 232), (62, 222)])
        pen.fill(glove)
        bar(pen, (92, 166), (128, 138), 18, glove, gloss=False)
    elif a.get("hand"):
        skin = a.get("skin", "skin_light")
        bar(pen, (-20, 250), (40, 200), 60, a.get("sleeve", "teal"), gloss=False)
        pen.smooth([(30, 170), (78, 150), (104, 168), (96, 224), (50, 236), (24, 210)])
        pen.fill(skin)
        bar(pen, (70, 166), (112, 140), 18, skin, gloss=False)
