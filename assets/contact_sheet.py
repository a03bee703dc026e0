#!/usr/bin/env python3
"""Draws the pack's contact sheet: every tool and every patient mood at a glance.

    contact_sheet.py --pack BUILD/assets --out docs/images/pack.png

The top part shows every picture drawn by a tool recipe (the kinds of
assets/art/tools*.py), one cell each with the picture's name under it. The
bottom part shows each patient skeleton once per mood, posed a quarter into
the first animation of that mood, with the attachments its slots switch to (the face of each mood).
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


def straight(img):
    """The pack stores premultiplied colour; the sheet shows straight colour."""
    rgba = img.convert("RGBA")
    return Image.frombytes("RGBa", rgba.size, rgba.tobytes()).convert("RGBA")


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


def draw_skeleton(pack, name, anim_name, size):
    with open(os.path.join(pack, name + ".json"), encoding="utf-8") as fh:
        doc = json.load(fh)
    regions = read_atlas(os.path.join(pack, name + ".atlas"))
    page = straight(Image.open(os.path.join(pack, name + ".png")))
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


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--pack", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--columns", type=int, default=16)
    a = ap.parse_args()
    manifest = generate.load_manifest(generate.MANIFEST_DIR)
    tools = tool_pictures(manifest)
    cols = a.columns
    small = font(10)
    big = font(18)
    tool_rows = math.ceil(len(tools) / cols)
    moods = {}  # patient: [(mood, the first animation of that mood)]
    for p in PATIENTS:
        seen = {}
        for anim_name, anim in sorted(manifest["skeletons"][p]["animations"].items()):
            seen.setdefault(anim.get("mood", "idle"), anim_name)
        moods[p] = sorted(seen.items())
    mood_cols = max(len(v) for v in moods.values())
    pw, ph = 150, 250
    width = max(cols * CELL, mood_cols * pw) + 20
    height = 40 + tool_rows * (CELL + LABEL_H) + 40 + len(PATIENTS) * (ph + LABEL_H) + 20
    sheet = Image.new("RGBA", (width, height), BACKGROUND)
    d = ImageDraw.Draw(sheet)
    d.text((10, 10), "Tools (%d pictures)" % len(tools), font=big, fill=(40, 40, 40, 255))
    for i, name in enumerate(tools):
        x, y = 10 + (i % cols) * CELL, 40 + (i // cols) * (CELL + LABEL_H)
        img = fit(straight(Image.open(os.path.join(a.pack, name))), CELL - 8, CELL - 8)
        sheet.alpha_composite(img, (x + (CELL - img.width) // 2, y + (CELL - img.height) // 2))
        label = os.path.splitext(name)[0][-18:]
        d.text((x + 2, y + CELL), label, font=small, fill=(60, 60, 60, 255))
    top = 40 + tool_rows * (CELL + LABEL_H) + 10
    d.text((10, top), "Patients, one per mood", font=big, fill=(40, 40, 40, 255))
    top += 30
    for r, p in enumerate(PATIENTS):
        for c, (mood, anim) in enumerate(moods[p]):
            x, y = 10 + c * pw, top + r * (ph + LABEL_H)
            img = draw_skeleton(a.pack, p, anim, (pw - 6, ph - 6))
            sheet.alpha_composite(img, (x + (pw - img.width) // 2, y + (ph - img.height)))
            d.text((x + 2, y + ph), "%s %s" % (p, mood), font=small, fill=(60, 60, 60, 255))
    sheet.convert("RGB").save(a.out, optimize=True)
    print("contact sheet: %d tools, %d patients -> %s" % (len(tools), len(PATIENTS), a.out))


if __name__ == "__main__":
    main()
