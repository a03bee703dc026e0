#!/usr/bin/env python3
"""Draws a pack's contact sheet: every tool and every patient mood at a glance.

    contact_sheet.py --pack DIR [--pack DIR...] --out SHEET.png [--changed] [--scale S]

A pack is read as the game reads it: each file from the packs given (the
last first), then from the default pack (build/assets, or --default DIR);
--alone leaves the default pack out. The top part shows every picture drawn
by a tool recipe (the kinds of assets/art/tools*.py) at its true size (times
--scale, the same for all), its name under it and a red ring on each point a
level works at (tests/assets/points: where the level's rule puts it on a
picture of the default size). With --changed it shows only the pictures the
given packs replace, each beside the default one, so a resized tool shows
as one. The bottom part shows each patient skeleton once per mood, posed a
quarter into the first animation of that mood, with the attachments its
slots switch to (the face of each mood).
"""

import argparse
import inspect
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import art  # noqa: E402
import check_pack  # noqa: E402  (the game's lookup over layered packs)
import generate  # noqa: E402
from PIL import Image, ImageDraw, ImageFont  # noqa: E402

CELL = 112
LABEL_H = 14
BACKGROUND = (246, 241, 232, 255)
PATIENTS = ("Boy_1", "Boy_2", "girl_1", "girl_2")


def font(size):
    for path in generate.LABEL_FONTS:
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    return ImageFont.load_default()


def tool_pictures(manifest):
    kinds = art.load_kinds()
    out = []
    for name, r in manifest["images"].items():
        k = r.get("art", {}).get("kind")
        if k in kinds and os.path.basename(inspect.getsourcefile(kinds[k])).startswith("tools"):
            out.append((k, name))
    return [n for _, n in sorted(out)]


def fit(img, w, h):
    s = min(w / img.width, h / img.height, 1.0)
    return img.resize((max(1, round(img.width * s)), max(1, round(img.height * s))), Image.LANCZOS)


def picture(path):
    """A picture of a pack in straight colour: one that says it is
    premultiplied is undone, any other is shown as it is."""
    img = Image.open(path).convert("RGBA")
    if check_pack.says_premultiplied(path):
        return Image.frombytes("RGBa", img.size, img.tobytes()).convert("RGBA")
    return img


# ------------------------------------------------------------ skeletons


def read_atlas(path):
    regions, cur = {}, None
    with open(path, encoding="utf-8") as fh:
        lines = [l.rstrip("\n") for l in fh]
    for line in lines[5:]:
        if not line.startswith(" "):
            cur = regions.setdefault(line.strip(), {})
        elif cur is not None and ":" in line:
            k, v = line.strip().split(":", 1)
            cur[k] = [int(x) for x in v.split(",")] if k in ("xy", "size") else v.strip()
    return regions


def sample(keys, t, field):
    """A bone timeline's value at time t, linear between keys."""
    if not keys:
        return None
    if t <= keys[0]["time"]:
        return [keys[0].get(f, 0) for f in field]
    for a, b in zip(keys, keys[1:]):
        if a["time"] <= t <= b["time"]:
            u = (t - a["time"]) / max(1e-6, b["time"] - a["time"])
            return [a.get(f, 0) + (b.get(f, 0) - a.get(f, 0)) * u for f in field]
    return [keys[-1].get(f, 0) for f in field]


def pose(doc, anim, t):
    """World transforms (2x3, y up) of every bone at time t of an animation."""
    bones = {}
    timelines = anim.get("bones", {}) if anim else {}
    for b in doc["bones"]:
        tl = timelines.get(b["name"], {})
        rot = b.get("rotation", 0) + (sample(tl.get("rotate"), t, ["angle"]) or [0])[0]
        dx, dy = sample(tl.get("translate"), t, ["x", "y"]) or [0, 0]
        sx, sy = b.get("scaleX", 1), b.get("scaleY", 1)
        x, y = b.get("x", 0) + dx, b.get("y", 0) + dy
        c, s = math.cos(math.radians(rot)), math.sin(math.radians(rot))
        local = (c * sx, -s * sy, x, s * sx, c * sy, y)
        if "parent" in b:
            p = bones[b["parent"]]
            local = (p[0] * local[0] + p[1] * local[3], p[0] * local[1] + p[1] * local[4], p[0] * local[2] + p[1] * local[5] + p[2],
                     p[3] * local[0] + p[4] * local[3], p[3] * local[1] + p[4] * local[4], p[3] * local[2] + p[4] * local[5] + p[5])
        bones[b["name"]] = local
    return bones


def draw_skeleton(source, name, anim_name, size):
    with open(source(name + ".json")[1], encoding="utf-8") as fh:
        doc = json.load(fh)
    regions = read_atlas(source(name + ".atlas")[1])
    page = picture(source(name + ".png")[1])
    anim = doc.get("animations", {}).get(anim_name)
    t = 0.25 * max((k["time"] for tl in (anim or {}).get("bones", {}).values() for keys in tl.values() for k in keys),
                   default=0)
    world = pose(doc, anim, t)
    sk = doc["skeleton"]
    margin = 80  # hair and hands may reach past the skeleton's bounds
    w, h = int(sk["width"]) + 2 * margin, int(sk["height"]) + 2 * margin
    canvas = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    skin = doc["skins"]["default"]
    for slot in doc["slots"]:
        att = slot.get("attachment")
        keys = (anim or {}).get("slots", {}).get(slot["name"], {}).get("attachment", [])
        for k in keys:
            if k["time"] <= t:
                att = k.get("name")
        if not att or att not in skin.get(slot["name"], {}) or att not in regions:
            continue
        a = skin[slot["name"]][att]
        reg = regions[att]
        (rx, ry), (rw, rh) = reg["xy"], reg["size"]
        piece = page.crop((rx, ry, rx + rw, ry + rh)).resize((max(1, int(a["width"])), max(1, int(a["height"]))))
        m = world[slot["bone"]]
        cx = m[0] * a["x"] + m[1] * a["y"] + m[2]
        cy = m[3] * a["x"] + m[4] * a["y"] + m[5]
        angle = math.degrees(math.atan2(m[3], m[0])) + a.get("rotation", 0)
        piece = piece.rotate(angle, expand=True, resample=Image.BICUBIC)
        px = int(cx - sk["x"] + margin - piece.width / 2)
        py = int(h - margin - (cy - sk["y"]) - piece.height / 2)
        canvas.alpha_composite(piece, (max(0, px), max(0, py)), (max(0, -px), max(0, -py)))
    return fit(canvas, *size)


def shelves(sizes, width):
    """Places boxes of the given sizes left to right in rows no wider than
    `width`: their top-left corners and the total height."""
    at, x, y, row = [], 0, 0, 0
    for w, h in sizes:
        if x and x + w > width:
            x, y, row = 0, y + row, 0
        at.append((x, y))
        x += w
        row = max(row, h)
    return at, y + row


def short_name(name, width):
    """The picture's name, its end kept, cut to about `width` pixels."""
    stem, most = os.path.splitext(name)[0], max(12, int(width / 6.8))
    return stem if len(stem) <= most else ".." + stem[-(most - 2):]


def mark(d, x, y, r=6):
    d.ellipse((x - r, y - r, x + r, y + r), outline=(220, 30, 30, 255), width=2)
    d.line((x - r - 3, y, x + r + 3, y), fill=(220, 30, 30, 255), width=1)
    d.line((x, y - r - 3, x, y + r + 3), fill=(220, 30, 30, 255), width=1)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--pack", action="append", required=True,
                    help="a pack folder; repeat to lay packs over each other (the last on top)")
    ap.add_argument("--default", default=check_pack.DEFAULT_PACK, help="the default pack (default: build/assets)")
    ap.add_argument("--alone", action="store_true", help="no default pack beneath the packs")
    ap.add_argument("--out", required=True)
    ap.add_argument("--changed", action="store_true",
                    help="only the pictures the packs replace, each beside the default one")
    ap.add_argument("--points", action="store_true", help="only the pictures a level computes working points from")
    ap.add_argument("--scale", type=float, default=1.0, help="one scale for every picture (default 1)")
    ap.add_argument("--width", type=int, default=1800, help="the sheet's width in pixels")
    ap.add_argument("--fit", type=int, default=0, metavar="PIXELS",
                    help="an overview: each picture shrunk to fit a square of this size (sizes no longer true)")
    a = ap.parse_args()

    def scale_of(img):
        return min(a.scale, a.fit / img.width, a.fit / img.height) if a.fit else a.scale
    try:
        source, layers = check_pack.layered(a.pack, a.default, a.alone)
    except check_pack.PackError as e:
        sys.exit("contact sheet: %s" % e)
    manifest = generate.load_manifest(generate.MANIFEST_DIR)
    rows = check_pack.point_rows()
    small = font(11)
    big = font(18)
    names = tool_pictures(manifest)
    if a.changed:
        names = sorted(n for n in manifest["images"] if source(n)[0] is not None)
    if a.points:
        names = sorted(n for n in (names if a.changed else manifest["images"]) if n in rows)
    # Each cell: the picture (and, with --changed, the default one beside it).
    cells, missing = [], []
    for name in names:
        folder, path = source(name)
        if path is None:
            missing.append(name)
            continue
        try:
            shown = [(picture(path), folder)]
        except Exception as e:  # a file the game cannot read either
            missing.append("%s (%s)" % (name, e))
            continue
        if a.changed and not a.alone:
            shown.insert(0, (picture(os.path.join(os.path.abspath(a.default), name)), None))
        cells.append((name, shown))
    pad = 12
    sizes = []
    for name, shown in cells:
        w = sum(max(round(img.width * scale_of(img)), 105) + pad for img, _ in shown)
        h = max(max(1, round(img.height * scale_of(img))) for img, _ in shown)
        sizes.append((max(w, 110) + pad, h + 2 * (LABEL_H + 2) + pad))
    at, tools_h = shelves(sizes, a.width - 20)

    moods = {}  # patient: [(mood, the first animation of that mood)]
    patients = PATIENTS
    if a.points:
        patients = ()
    elif a.changed:
        patients = tuple(p for p in PATIENTS if any(source(p + ext)[0] is not None for ext in (".json", ".atlas", ".png")))
    lacking = [p for p in patients if any(source(p + ext)[1] is None for ext in (".json", ".atlas", ".png"))]
    missing += ["%s (its skeleton, atlas or page)" % p for p in lacking]
    patients = tuple(p for p in patients if p not in lacking)
    for p in patients:
        seen = {}
        for anim_name, anim in sorted(manifest["skeletons"][p]["animations"].items()):
            seen.setdefault(anim.get("mood", "idle"), anim_name)
        moods[p] = sorted(seen.items())
    pw, ph = 150, 250
    height = 40 + tools_h + 20 + (40 + len(patients) * (ph + LABEL_H) if patients else 0) + \
        (20 + 14 * len(missing) if missing else 0) + 20
    sheet = Image.new("RGBA", (a.width, height), BACKGROUND)
    d = ImageDraw.Draw(sheet)
    over = ", ".join(os.path.basename(f) for f, _ in layers)
    title = "%s (%d pictures%s, %s; red rings: where the levels work)" % (
        "Pictures the packs replace, the default one first" if a.changed else
        "Pictures a level computes working points from" if a.points else "Tools",
        len(cells), ", over the default pack: " + over if over else "",
        "each fit to %d px" % a.fit if a.fit else "scale %g" % a.scale)
    d.text((10, 10), title, font=big, fill=(40, 40, 40, 255))
    for (name, shown), (x0, y0), (cell_w, _) in zip(cells, at, sizes):
        x, y = 10 + x0, 40 + y0
        for img, folder in shown:
            k = scale_of(img)
            w, h = max(1, round(img.width * k)), max(1, round(img.height * k))
            scaled = img.resize((w, h), Image.LANCZOS) if (w, h) != img.size else img
            sheet.alpha_composite(scaled, (x, y))
            d.rectangle((x, y, x + w - 1, y + h - 1), outline=(200, 190, 175, 255))
            for row in rows.get(name, []):
                mark(d, x + row["at"][0] * k, y + row["at"][1] * k, 6 if k >= 0.5 else 3)
            label = "%d x %d%s" % (img.width, img.height,
                                   "" if not a.changed else (" default" if folder is None else " studio"))
            d.text((x, y + h + 2), label, font=small, fill=(90, 90, 90, 255))
            x += max(w, 105) + pad
        d.text((10 + x0, 40 + y0 + max(round(i.height * scale_of(i)) for i, _ in shown) + LABEL_H + 4),
               short_name(name, cell_w - pad), font=small, fill=(40, 40, 40, 255))
    top = 40 + tools_h + 20
    if patients:
        d.text((10, top), "Patients, one per mood", font=big, fill=(40, 40, 40, 255))
        top += 30
        for r, p in enumerate(patients):
            for c, (mood, anim) in enumerate(moods[p]):
                x, y = 10 + c * pw, top + r * (ph + LABEL_H)
                img = draw_skeleton(source, p, anim, (pw - 6, ph - 6))
                sheet.alpha_composite(img, (x + (pw - img.width) // 2, y + (ph - img.height)))
                d.text((x + 2, y + ph), "%s %s" % (p, mood), font=small, fill=(60, 60, 60, 255))
        top += len(patients) * (ph + LABEL_H) + 10
    if missing:
        d.text((10, top), "Not shown (missing or unreadable):", font=small, fill=(180, 30, 30, 255))
        for i, m in enumerate(missing):
            d.text((10, top + 14 * (i + 1)), m, font=small, fill=(180, 30, 30, 255))
    sheet.convert("RGB").save(a.out, optimize=True)
    print("contact sheet: %d pictures, %d patients -> %s" % (len(cells), len(patients), a.out))


if __name__ == "__main__":
    main()
