#!/usr/bin/env python3
"""Builds the default asset pack of Merry Mend from the manifest.

    python3 assets/generate.py --out BUILD/assets [--jobs N] [--force]

Every file the game loads is declared in assets/manifest/*.json together
with its recipe: placeholder drawings (size, shape, colour, outline, label),
spoken prompts, synthesized effects and music loops, particle emitters,
skeletons with their atlas, fonts and the translation table. A file is only
rebuilt when the hash of its recipe (and of the generator version) differs
from the stamp kept in OUT/.stamps/. Files that a previous run wrote but the
manifest no longer lists are removed. Pictures are stored with premultiplied
colour, which each picture says itself (a private "mmPA" chunk that paint
programs drop when they change the picture). Nothing is written outside
OUT.
"""

import argparse
import copy
import hashlib
import itertools
import json
import math
import multiprocessing
import os
import shutil
import subprocess
import sys
import time

GENERATOR_VERSION = "9"
HERE = os.path.dirname(os.path.abspath(__file__))
MANIFEST_DIR = os.path.join(HERE, "manifest")
sys.path.insert(0, HERE)
import art  # noqa: E402  (the drawing recipes live beside this file)
LABEL_FONTS = [
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
]
SAMPLE_RATE = "22050"


class PackError(Exception):
    pass


# ---------------------------------------------------------------- manifest


def expand_pattern(entry):
    """Yields (name, substitutions) for a printf-style pattern entry."""
    ranges = entry["ranges"]
    values = []
    for r in ranges:
        if isinstance(r, list) and len(r) == 2 and all(isinstance(v, int) for v in r):
            values.append(list(range(r[0], r[1] + 1)))
        elif isinstance(r, dict) and "values" in r:
            values.append(list(r["values"]))
        else:
            raise PackError("bad range %r in pattern %s" % (r, entry["pattern"]))
    for combo in itertools.product(*values):
        yield entry["pattern"] % combo, combo


def substitute(value, combo):
    """Fills %d placeholders of strings inside a recipe."""
    if isinstance(value, str) and "%" in value:
        try:
            return value % combo
        except TypeError:
            return value % combo[: value.count("%d")]
    if isinstance(value, list):
        return [substitute(v, combo) for v in value]
    if isinstance(value, dict):
        return {k: substitute(v, combo) for k, v in value.items()}
    return value


def per_value(recipe, combo):
    """A recipe may override fields per pattern value ("by_value": {"3": {...}})."""
    recipe = dict(recipe)
    overrides = recipe.pop("by_value", {})
    key = "-".join(str(c) for c in combo)
    if key in overrides:
        recipe.update(overrides[key])
    return recipe


def load_manifest(manifest_dir):
    """Returns {"images": {name: recipe}, ...} merged over every group file."""
    groups = sorted(f for f in os.listdir(manifest_dir) if f.endswith(".json"))
    if not groups:
        raise PackError("no manifest files in " + manifest_dir)
    kinds = ("images", "sounds", "particles", "skeletons", "fonts", "plists")
    merged = {k: {} for k in kinds}
    templates = {}
    raw = []
    for g in groups:
        with open(os.path.join(manifest_dir, g), encoding="utf-8") as fh:
            try:
                data = json.load(fh)
            except json.JSONDecodeError as e:
                raise PackError("%s: %s" % (g, e))
        raw.append((g, data))
        templates.update(data.get("skeleton_templates", {}))
    for g, data in raw:
        for kind in kinds:
            for name, recipe in data.get(kind, {}).items():
                if name in merged[kind]:
                    raise PackError("%s: %s declared twice" % (g, name))
                merged[kind][name] = dict(recipe, group=g)
            for entry in data.get(kind[:-1] + "_patterns", []):
                for name, combo in expand_pattern(entry):
                    if name in merged[kind]:
                        raise PackError("%s: %s declared twice" % (g, name))
                    r = substitute(per_value(entry["recipe"], combo), combo)
                    merged[kind][name] = dict(r, group=g)
    tables = load_art_tables(manifest_dir)
    apply_art_tables(tables, merged, templates, ("images", "templates"))
    for name, rec in merged["skeletons"].items():
        if "template" in rec:
            if rec["template"] not in templates:
                raise PackError("%s: unknown skeleton template %s" % (name, rec["template"]))
            merged["skeletons"][name] = apply_template(templates[rec["template"]], rec)
    apply_art_tables(tables, merged, templates, ("skeletons",))
    return merged


def with_art(recipe, entry, where):
    """The drawing recipe gets its art; the art's colour defaults to the
    recipe's own, so a skeleton's recolour still reaches the drawing."""
    if recipe is None:
        raise PackError("%s: no such picture" % where)
    if "art" in recipe:
        raise PackError("%s: art given twice" % where)
    entry = dict(entry)
    if "colour" not in entry and "colour" in recipe:
        entry["colour"] = recipe["colour"]
    recipe["art"] = entry


def load_art_tables(manifest_dir):
    art_dir = os.path.join(manifest_dir, "art")
    if not os.path.isdir(art_dir):
        return []
    tables = []
    for t in sorted(f for f in os.listdir(art_dir) if f.endswith(".json")):
        with open(os.path.join(art_dir, t), encoding="utf-8") as fh:
            try:
                tables.append((t, json.load(fh)))
            except json.JSONDecodeError as e:
                raise PackError("art/%s: %s" % (t, e))
    return tables


def apply_art_tables(tables, merged, templates, sections):
    """Fills in the "art" of pictures from the tables in manifest/art/.

    A table gives "images" {name: art}, "patterns" [{pattern, ranges, art,
    by_value}], and for skeleton attachments "templates" (before a template
    is used) and "skeletons" (after) {skeleton: {slot: art}}. A picture may
    get its art from one table only."""
    for t, table in tables:
        if "images" in sections:
            for name, entry in table.get("images", {}).items():
                with_art(merged["images"].get(name), entry, "art/%s: %s" % (t, name))
            for p in table.get("patterns", []):
                for name, combo in expand_pattern(p):
                    entry = substitute(per_value(dict(p["art"], by_value=p.get("by_value", {})), combo), combo)
                    with_art(merged["images"].get(name), entry, "art/%s: %s" % (t, name))
        for section, owners in (("skeletons", merged["skeletons"]), ("templates", templates)):
            if section not in sections:
                continue
            for owner, slots in table.get(section, {}).items():
                if owner not in owners:
                    raise PackError("art/%s: no skeleton %s %s" % (t, section[:-1], owner))
                by_name = {s["name"]: s for s in owners[owner].get("slots", [])}
                for slot, entry in slots.items():
                    if slot not in by_name or by_name[slot].get("draw") is None:
                        raise PackError("art/%s: %s has no drawn slot %s" % (t, owner, slot))
                    draw = by_name[slot]["draw"] = dict(by_name[slot]["draw"])
                    if section == "skeletons" and "art" in draw:
                        # one patient's own change to the art its template gives
                        draw["art"] = dict(draw["art"], **entry)
                    else:
                        with_art(draw, entry, "art/%s: %s/%s" % (t, owner, slot))


def apply_template(template, rec):
    """A skeleton made from a shared template with its own colours and parts.

    rec may give: "who" (replaces {who} in labels), "recolour" {slot: colour},
    "drop_slots" [names], "extra_slots" [slot, optionally "before": name],
    "bone_overrides" {bone: {field: value}}, "slot_overrides" {slot: {field:
    value}} (fields of the slot's drawing: "at", "size"), and any top-level field.
    """
    base = copy.deepcopy(template)
    skip = ("template", "who", "recolour", "drop_slots", "extra_slots", "bone_overrides", "slot_overrides")
    for b in base["bones"]:
        b.update(rec.get("bone_overrides", {}).get(b["name"], {}))
    slots = [s for s in base["slots"] if s["name"] not in rec.get("drop_slots", [])]
    for extra in rec.get("extra_slots", []):
        extra = dict(extra)
        before = extra.pop("before", None)
        names = [s["name"] for s in slots]
        slots.insert(names.index(before) if before in names else len(slots), extra)
    who = rec.get("who", "")
    for s in slots:
        d = s.get("draw")
        if d is None:
            continue
        d.update(rec.get("slot_overrides", {}).get(s["name"], {}))
        if s["name"] in rec.get("recolour", {}):
            d["colour"] = rec["recolour"][s["name"]]
            if "art" in d:
                d["art"]["colour"] = rec["recolour"][s["name"]]
        if "label" in d:
            d["label"] = d["label"].replace("{who}", who)
    base["slots"] = slots
    base.update({k: v for k, v in rec.items() if k not in skip})
    return base


# ---------------------------------------------------------------- drawing


_font_cache = {}


def label_font(size):
    from PIL import ImageFont

    size = max(6, int(size))
    if size not in _font_cache:
        for path in LABEL_FONTS:
            if os.path.exists(path):
                _font_cache[size] = ImageFont.truetype(path, size)
                break
        else:
            raise PackError("no label font found (install fonts-dejavu-core)")
    return _font_cache[size]


def parse_colour(text, alpha=255):
    text = text.lstrip("#")
    if len(text) == 6:
        return (int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16), alpha)
    if len(text) == 8:
        return tuple(int(text[i : i + 2], 16) for i in (0, 2, 4, 6))
    raise PackError("bad colour " + text)


def darker(c, f=0.55):
    return (int(c[0] * f), int(c[1] * f), int(c[2] * f), 255)


def text_colour(fill):
    lum = 0.299 * fill[0] + 0.587 * fill[1] + 0.114 * fill[2]
    return (20, 20, 20, 255) if lum > 140 else (255, 255, 255, 255)


def draw_label(draw, box, text, fill, colour=None):
    """Centres a short label inside box, wrapping words and shrinking to fit."""
    if not text:
        return
    x0, y0, x1, y1 = box
    w, h = max(4, x1 - x0), max(4, y1 - y0)
    words = text.split()
    best = None
    for size in range(min(int(h * 0.45), 48), 5, -1):
        font = label_font(size)
        lines, cur = [], ""
        for word in words:
            trial = (cur + " " + word).strip()
            if draw.textlength(trial, font=font) <= w * 0.92 or not cur:
                cur = trial
            else:
                lines.append(cur)
                cur = word
        lines.append(cur)
        lh = size * 1.15
        if lh * len(lines) <= h * 0.92 and all(draw.textlength(l, font=font) <= w * 0.95 for l in lines):
            best = (font, lines, lh)
            break
    if best is None:
        best = (label_font(6), [text], 7)
    font, lines, lh = best
    ink = colour or text_colour(fill)
    top = y0 + (h - lh * len(lines)) / 2
    for i, line in enumerate(lines):
        tw = draw.textlength(line, font=font)
        draw.text((x0 + (w - tw) / 2, top + i * lh), line, font=font, fill=ink)


def shape_polygon(shape, x0, y0, x1, y1):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    rx, ry = (x1 - x0) / 2, (y1 - y0) / 2
    if shape == "triangle":
        return [(cx, y0), (x1, y1), (x0, y1)]
    if shape == "diamond":
        return [(cx, y0), (x1, cy), (cx, y1), (x0, cy)]
    if shape == "star":
        pts = []
        for i in range(10):
            a = -math.pi / 2 + i * math.pi / 5
            r = 1.0 if i % 2 == 0 else 0.45
            pts.append((cx + rx * r * math.cos(a), cy + ry * r * math.sin(a)))
        return pts
    if shape == "arrow":  # points up; the tip is the middle of the top edge
        return [(cx, y0), (x1, y0 + ry), (cx + rx * 0.4, y0 + ry), (cx + rx * 0.4, y1),
                (cx - rx * 0.4, y1), (cx - rx * 0.4, y0 + ry), (x0, y0 + ry)]
    if shape == "hand":  # a pointing finger: tip at the top-left corner
        return [(x0, y0), (x0 + rx * 0.5, y0), (x0 + rx * 0.6, y0 + ry * 0.8), (x1, y0 + ry * 0.9),
                (x1, y1), (x0 + rx * 0.3, y1), (x0, y0 + ry * 0.9)]
    return None


def draw_image(recipe):
    from PIL import Image, ImageDraw

    w, h = recipe["size"]
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    fill = parse_colour(recipe.get("colour", "#c0c0c0"), recipe.get("alpha", 255))
    outline = parse_colour(recipe["outline"]) if "outline" in recipe else darker(fill)
    ow = recipe.get("outline_width", max(1, min(w, h) // 40 + 1))
    shape = recipe.get("shape", "rect")
    box = (ow // 2, ow // 2, w - 1 - ow // 2, h - 1 - ow // 2)
    if shape == "rect":
        d.rectangle(box, fill=fill, outline=outline, width=ow)
    elif shape == "round":
        d.rounded_rectangle(box, radius=max(2, min(w, h) // 5), fill=fill, outline=outline, width=ow)
    elif shape in ("circle", "ellipse"):
        d.ellipse(box, fill=fill, outline=outline, width=ow)
    elif shape == "ring":
        d.ellipse(box, outline=fill, width=max(3, min(w, h) // 8))
    elif shape == "line":
        pts = [tuple(p) for p in recipe["points"]]
        d.line(pts, fill=outline, width=recipe.get("line_width", 10) + 4, joint="curve")
        d.line(pts, fill=fill, width=recipe.get("line_width", 10), joint="curve")
    elif shape == "none":
        pass
    else:
        poly = shape_polygon(shape, *box)
        if poly is None:
            raise PackError("unknown shape " + shape)
        d.polygon(poly, fill=fill, outline=outline)
        d.line(poly + [poly[0]], fill=outline, width=ow)
    if "hole" in recipe:  # a transparent opening, [cx, cy, rx, ry] in pixels
        cx, cy, rx, ry = recipe["hole"]
        mask = Image.new("L", (w, h), 0)
        ImageDraw.Draw(mask).ellipse((cx - rx, cy - ry, cx + rx, cy + ry), fill=255)
        img.paste((0, 0, 0, 0), (0, 0), mask)
        d = ImageDraw.Draw(img)
        d.ellipse((cx - rx, cy - ry, cx + rx, cy + ry), outline=outline, width=2)
    for m in recipe.get("marks", []):  # small dots that show a tool's working point
        mx, my = m["at"]
        r = m.get("r", 6)
        c = parse_colour(m.get("colour", "#ff0000"))
        if m.get("shape") == "ring":
            d.ellipse((mx - r, my - r, mx + r, my + r), outline=c, width=3)
        else:
            d.ellipse((mx - r, my - r, mx + r, my + r), fill=c, outline=darker(c))
    if recipe.get("label", "") and shape != "none":
        lb = recipe.get("label_box")
        if lb:
            lbox = (lb[0] * w, lb[1] * h, lb[2] * w, lb[3] * h)
        else:
            inset = 0.18 if shape in ("circle", "ellipse", "star", "diamond", "triangle", "ring") else 0.06
            lbox = (w * inset, h * inset, w * (1 - inset), h * (1 - inset))
        draw_label(d, lbox, recipe["label"], fill,
                   parse_colour(recipe["label_colour"]) if "label_colour" in recipe else None)
    return img


# The pack's pictures hold premultiplied colour, and each says so itself with
# this chunk, so the game need not premultiply them when it loads them, while
# a studio's straight-colour picture dropped into a copy of the pack (which
# lacks it) is premultiplied by the game. The name makes it a private chunk
# that is unsafe to copy: a program that changes the pixels drops it.
PREMULTIPLIED_CHUNK = b"mmPA"
# The file that said so for a whole pack before; removed from an old pack.
OLD_PACK_MARKER = ".premultiplied"


def premultiplied(img):
    """The picture with its colour scaled by its alpha, rounded to nearest:
    (c * a + 127) // 255, exactly what the game does for a picture without
    the chunk (Pillow's RGBa conversion rounds the same way for every c and a)."""
    from PIL import Image

    rgba = img.convert("RGBA")
    return Image.frombytes("RGBA", rgba.size, rgba.convert("RGBa").tobytes())


def save_picture(img, out):
    """Writes the picture premultiplied, marked as such, to a path or file."""
    from PIL import PngImagePlugin

    info = PngImagePlugin.PngInfo()
    info.add(PREMULTIPLIED_CHUNK, b"premultiplied")
    premultiplied(img).save(out, format="PNG", optimize=False, pnginfo=info)


def picture(recipe):
    """Draws a picture by its art recipe, or (while a picture has none) as
    the plain labelled shape. Returns the image and the points it recorded."""
    if "art" in recipe:
        pictures = recipe.get("_pictures", {})
        try:
            return art.draw(recipe, pictures.get, draw_image)
        except (ValueError, KeyError, TypeError) as e:
            raise PackError("%s: %s" % (recipe["art"].get("kind"), e))
    return draw_image(recipe), {}


def write_image(path, recipe):
    img, points = picture(recipe)
    save_picture(img, path)
    return points


# ---------------------------------------------------------------- sounds

# Every spoken line is read by festival's HTS voice of an American woman (a
# statistical voice: smooth, natural pitch and timing, full bandwidth). The
# game's other speakers are made from that same voice by changing the voice
# model before it speaks, not the finished sound, so a child sounds like a
# child rather than a sped-up tape:
#   semitones  raises every state's pitch (the log-F0 means);
#   melody     widens the pitch movement around the voice's mean, as a lively
#              child's does;
#   tract      the frequency-warping constant of the voice's timbre (its own
#              is 0.45): a smaller one moves the formants up, as a child's
#              shorter vocal tract does;
#   pace       the voice's speaking rate (a recipe's "speed" multiplies it).
SPEECH_VOICE_FILE = "/usr/share/festival/voices/us/cmu_us_slt_arctic_hts/hts/cmu_us_slt_arctic_hts.htsvoice"
SPEECH_VOICES = {
    # the one who tells the doctor what to do next, and the story cards
    "narrator": {"semitones": 0, "melody": 1.0, "tract": 0.45, "pace": 1.0},
    # the patients' own cries and words: a boy, a girl, and for the lines any
    # patient says a young child in between
    "boy": {"semitones": 5, "melody": 1.25, "tract": 0.40, "pace": 1.0},
    "girl": {"semitones": 10, "melody": 1.35, "tract": 0.36, "pace": 1.0},
    "child": {"semitones": 7.5, "melody": 1.3, "tract": 0.38, "pace": 1.0},
}
SPEECH_ENGINE = "festival-hts-7"  # changes when the way lines are spoken changes
SPEECH_PEAK_DB = -3  # spoken lines peak here, above the effects, with room for the encoder
SPEECH_LEAD, SPEECH_TAIL = 0.04, 0.12  # seconds of quiet before and after the words
# A line its level cuts off after "fit" seconds ends its words this long before
# (the player's decoder delay and a breath).
SPEECH_FIT_MARGIN = 0.1
# A child of four to six follows about 130 to 150 words a minute: every line is
# spoken at about SPEECH_WPM, never faster than SPEECH_WPM_MAX, counted over the
# voice itself (first to last sound louder than SPEECH_VOICE_GATE of the peak).
# A line too long for its level's span at that pace must be said in fewer words.
SPEECH_WPM, SPEECH_WPM_MAX, SPEECH_VOICE_GATE = 150, 160, 0.05
# Bounds of the voice's speaking rate (one word alone may be drawn out more),
# and the longest pause put between two words.
SPEECH_SLOWEST, SPEECH_SLOWEST_WORD, SPEECH_FASTEST, SPEECH_LONGEST_PAUSE = 0.75, 0.55, 1.6, 0.45


def spoken_words(text):
    """The words of a line as a listener counts them ("X-ray" is one)."""
    return len([w for w in text.split() if any(c.isalnum() for c in w)])


def speech_voice(recipe):
    name = recipe.get("voice", "narrator")
    if name not in SPEECH_VOICES:
        raise PackError("unknown voice %s (voices: %s)" % (name, ", ".join(sorted(SPEECH_VOICES))))
    return dict(SPEECH_VOICES[name], name=name)


def voice_model(voice):
    """The voice model's bytes for one speaker: the woman's model with its
    pitch means moved and its warping constant changed. The header is text and
    keeps its length, so the data offsets it lists still hold."""
    import re
    import struct

    with open(SPEECH_VOICE_FILE, "rb") as fh:
        data = bytearray(fh.read())
    start = data.find(b"[DATA]\n")
    if start < 0:
        raise PackError(SPEECH_VOICE_FILE + ": not a voice model")
    start += len(b"[DATA]\n")
    head = data[:start].decode("ascii")
    pdf = re.search(r"STREAM_PDF\[LF0\]:(\d+)-(\d+)", head)
    states = re.search(r"NUM_STATES:(\d+)", head)
    alpha = re.search(r"ALPHA=[0-9.]+", head)
    if not (pdf and states and alpha):
        raise PackError(SPEECH_VOICE_FILE + ": no pitch model or warping constant")
    lo, hi, ns = int(pdf.group(1)) + start, int(pdf.group(2)) + start + 1, int(states.group(1))
    counts = struct.unpack_from("<%di" % ns, data, lo)
    # Each pitch entry: means of pitch and its two slopes, their variances and
    # the voicing weight (seven floats); the first is the log-F0 mean.
    record = 7 * 4
    first = lo + 4 * ns
    if first + sum(counts) * record != hi:
        raise PackError(SPEECH_VOICE_FILE + ": pitch model of unexpected layout")
    means = [struct.unpack_from("<f", data, first + i * record)[0] for i in range(sum(counts))]
    centre = sum(means) / len(means)
    shift = voice["semitones"] * math.log(2) / 12
    for i, m in enumerate(means):
        struct.pack_into("<f", data, first + i * record, centre + (m - centre) * voice["melody"] + shift)
    new = "ALPHA=%.*f" % (len(alpha.group(0)) - len("ALPHA=0."), voice["tract"])
    if len(new) != len(alpha.group(0)):
        raise PackError("warping constant %r does not fit the voice model" % voice["tract"])
    data[:start] = (head[: alpha.start()] + new + head[alpha.end() :]).encode("ascii")
    return bytes(data)


def voice_model_path(voice, shared_dir):
    """Writes a speaker's voice model once per run into the pack's scratch
    folder (the same bytes whichever job gets there first)."""
    if voice["semitones"] == 0 and voice["melody"] == 1.0 and voice["tract"] == 0.45:
        return SPEECH_VOICE_FILE
    key = hashlib.sha1(json.dumps(voice, sort_keys=True).encode()).hexdigest()[:12]
    path = os.path.join(shared_dir, "voice-%s-%s.htsvoice" % (voice["name"], key))
    if not os.path.exists(path):
        os.makedirs(shared_dir, exist_ok=True)
        tmp = "%s.%d" % (path, os.getpid())
        with open(tmp, "wb") as fh:
            fh.write(voice_model(voice))
        os.replace(tmp, path)
    return path


def scheme_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def speak(text, voice, speed, wav, tmpdir):
    """Festival reads one line into wav (32 kHz, as the voice model is made).
    Returns for each word where it ends (seconds into wav), whether
    punctuation follows it, and the word."""
    model = voice_model_path(voice, os.path.join(os.path.dirname(tmpdir), "voices"))
    script = os.path.join(tmpdir, "speak.scm")
    with open(script, "w", encoding="utf-8") as fh:
        fh.write("(voice_cmu_us_slt_arctic_hts)\n")
        fh.write("(set! hts_engine_params (list (list \"-m\" %s) '(\"-g\" 0.0) '(\"-b\" 0.0) '(\"-u\" 0.5) "
                 "'(\"-r\" %.4f)))\n" % (scheme_string(model), voice["pace"] * speed))
        fh.write("(set! utt (utt.synth (Utterance Text %s)))\n" % scheme_string(text))
        fh.write("(utt.save.wave utt %s 'riff)\n" % scheme_string(wav))
        fh.write("(mapcar (lambda (w) (format t \"WORD %f %s %s\\n\" (item.feat w \"word_end\") "
                 "(item.feat w \"R:Token.parent.punc\") (item.name w))) (utt.relation.items utt 'Word))\n")
    # A small heap starts festival three times faster than its default one.
    res = subprocess.run(["festival", "--heap", "2000000", "-b", script], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if res.returncode != 0:
        raise PackError("festival failed (%d): %s" % (res.returncode, res.stderr.decode(errors="replace").strip()))
    if not os.path.exists(wav) or os.path.getsize(wav) <= 44:
        raise PackError("festival wrote no speech for %r" % text)
    words = []
    for line in res.stdout.decode(errors="replace").splitlines():
        parts = line.split()
        if len(parts) >= 2 and parts[0] == "WORD":
            punc = len(parts) > 2 and parts[2] not in ("0", "")
            words.append((float(parts[1]), punc, parts[3].lower() if len(parts) > 3 else ""))
    return words


def speech_inputs(recipe, name):
    """A spoken line's recipe with everything its sound depends on: the text
    (the file's name when the manifest gives none) and the speaker's voice,
    so a change to a voice or to the speech engine remakes its lines."""
    recipe = dict(recipe)
    if "text" not in recipe:
        recipe["text"] = os.path.splitext(name)[0].strip()
    try:
        recipe["_voice"] = dict(speech_voice(recipe), engine=SPEECH_ENGINE)
        recipe["_speech"] = [SPEECH_PEAK_DB, SPEECH_LEAD, SPEECH_TAIL, SPEECH_FIT_MARGIN, SPEECH_WPM, SPEECH_WPM_MAX,
                             SPEECH_VOICE_GATE, SPEECH_SLOWEST, SPEECH_SLOWEST_WORD, SPEECH_FASTEST,
                             SPEECH_LONGEST_PAUSE, sorted(SPEECH_LEANING_WORDS)]
    except PackError as e:
        raise PackError("%s: %s" % (name, e))
    speed = recipe.get("speed", 1.0)
    if not isinstance(speed, (int, float)) or not 0.5 <= speed <= 2.0:
        raise PackError("%s: speed %r is not a pace between 0.5 and 2 (1 is the voice's own)" % (name, speed))
    fit = recipe.get("fit")
    if fit is not None and (not isinstance(fit, (int, float)) or fit <= SPEECH_LEAD + SPEECH_FIT_MARGIN):
        raise PackError("%s: fit %r is not a length in seconds" % (name, fit))
    return recipe


def run(args):
    res = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if res.returncode != 0:
        raise PackError("%s failed (%d): %s" % (args[0], res.returncode, res.stderr.decode(errors="replace").strip()))


def wav_seconds(path):
    import wave

    with wave.open(path, "rb") as w:
        return w.getnframes() / float(w.getframerate())


def voice_span(path):
    """Where the voice of a 16-bit mono WAV starts and ends (seconds): its
    first and last sound louder than SPEECH_VOICE_GATE of its peak."""
    import array
    import wave

    with wave.open(path, "rb") as w:
        rate = w.getframerate()
        samples = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder != "little":
        samples.byteswap()
    peak = max((abs(v) for v in samples), default=0)
    loud = [i for i, v in enumerate(samples) if abs(v) >= SPEECH_VOICE_GATE * peak] if peak else []
    return (loud[0] / float(rate), (loud[-1] + 1) / float(rate)) if loud else (0.0, 0.0)


# Words that stay with the word after them ("the knife", "to make"): no pause
# follows them, so a slow line still sounds like phrases, not a list.
SPEECH_LEANING_WORDS = {"a", "an", "the", "to", "of", "in", "on", "with", "for", "at", "and", "some", "my", "your",
                        "this", "is", "are", "can", "you", "i", "it's", "let's", "what's", "there"}


def speech_pauses(ends, total):
    """Where to put `total` seconds of pause between a line's words: three
    times as much where punctuation follows a word, none after a word that
    leans on the next one (unless the others cannot hold it all) or after the
    last word, at most SPEECH_LONGEST_PAUSE each. [(at, seconds)]"""
    if total <= 0.005 or len(ends) < 2:
        return []
    # Festival's two words of one ("what 's") end together: one gap.
    gaps = []
    for at, punc, word in ends[:-1]:
        if gaps and at < gaps[-1][0] + 0.01:
            gaps[-1] = (gaps[-1][0], punc, word)
        else:
            gaps.append((at, punc, word))
    weights = [3.0 if punc else 0.0 if word in SPEECH_LEANING_WORDS else 1.0 for _, punc, word in gaps]
    given = [0.0] * len(gaps)
    left = total
    for ws in (weights, [1.0] * len(gaps)):  # the leaning words only for what is left
        open_ = [i for i in range(len(gaps)) if ws[i] > 0 and given[i] < SPEECH_LONGEST_PAUSE - 1e-6]
        while left > 0.005 and open_:
            share = sum(ws[i] for i in open_)
            for i in open_:
                given[i] += left * ws[i] / share
            left = sum(max(g - SPEECH_LONGEST_PAUSE, 0.0) for g in given)
            given = [min(g, SPEECH_LONGEST_PAUSE) for g in given]
            open_ = [i for i in open_ if given[i] < SPEECH_LONGEST_PAUSE - 1e-6]
    return [(at, g) for (at, _, _), g in zip(gaps, given) if g > 0.005]


def insert_pauses(src, dst, gaps):
    """Copies a 16-bit mono WAV with silence put in at [(seconds, length)].
    Each cut goes to the quietest few milliseconds near its word's end and
    the voice fades out and back in around it, so a pause never clicks."""
    import array
    import wave

    with wave.open(src, "rb") as w:
        params = w.getparams()
        data = array.array("h", w.readframes(w.getnframes()))
    if params.nchannels != 1 or params.sampwidth != 2:
        raise PackError("festival wrote a sound of unexpected form")
    rate = params.framerate
    fade, near, probe = int(rate * 0.006), int(rate * 0.02), max(1, int(rate * 0.002))
    out, last = array.array("h"), 0
    for at, length in gaps:
        centre = min(max(int(at * rate), last + fade), len(data) - fade)
        best, cut = None, centre
        for c in range(max(last + fade, centre - near), min(len(data) - fade, centre + near) + 1, probe):
            energy = sum(v * v for v in data[c - probe // 2:c + probe // 2 + 1])
            if best is None or energy < best:
                best, cut = energy, c
        piece = data[last:cut]
        for i in range(min(fade, len(piece))):  # out
            piece[len(piece) - 1 - i] = int(piece[len(piece) - 1 - i] * i / fade)
        out.extend(piece)
        out.extend([0] * int(length * rate))
        nxt = data[cut:cut + fade]
        for i in range(len(nxt)):  # and back in
            data[cut + i] = int(nxt[i] * i / fade)
        last = cut
    out.extend(data[last:])
    with wave.open(dst, "wb") as w:
        w.setparams(params)
        w.writeframes(out.tobytes())


def write_speech(wav, recipe, tmpdir):
    """Speaks a line into wav at a child's pace. The line starts at once and
    ends soon after its last word: the voice's own quiet lead-in and tail are
    cut, then a short breath left on each side, at the same loudness for every
    speaker. The voice's rate is set so the line runs at about SPEECH_WPM
    words a minute; a line with a "fit" (the seconds its level plays it before
    cutting it off) must also end its words in time, and fails when it cannot
    do both: such a line needs fewer words, never faster speech."""
    voice = recipe.get("_voice") or speech_voice(recipe)
    speed = float(recipe.get("speed", 1.0))
    fit = recipe.get("fit")
    words = spoken_words(recipe["text"])
    shortest = words * 60.0 / SPEECH_WPM_MAX  # seconds of voice at the fastest allowed pace
    room = fit - SPEECH_LEAD - SPEECH_FIT_MARGIN if fit else None
    if room is not None and shortest > room:
        raise PackError("%r: %d words need %.2f s at %d words a minute, its level gives %.2f s: say it in fewer words"
                        % (recipe["text"], words, shortest, SPEECH_WPM_MAX, room))
    # Aim at the relaxed pace, or as near it as the span allows.
    aim = words * 60.0 / SPEECH_WPM
    if room is not None:
        aim = max(min(aim, room * 0.97), shortest * 1.01)
    said, trimmed = os.path.join(tmpdir, "said.wav"), os.path.join(tmpdir, "words.wav")
    # A slower rate first, then short pauses between the words, as one speaks
    # to a small child: a rate far below the voice's own drawls. Most lines
    # need the slowest rate: start there (one reading of festival per line),
    # and speak up only a line that comes out far slower than aimed.
    own = speed
    speed = own * SPEECH_SLOWEST
    pause, said_at = 0.0, None
    for _ in range(6):
        if said_at != speed:
            ends = speak(recipe["text"], voice, speed, said, tmpdir)
            said_at = speed
        gaps = speech_pauses(ends, pause)
        paused = os.path.join(tmpdir, "paused.wav")
        insert_pauses(said, paused, gaps)
        run(["sox", "-R", paused, "-r", SAMPLE_RATE, "-c", "1", "-b", "16", trimmed,
             "silence", "1", "0.01", "-50d", "reverse", "silence", "1", "0.01", "-50d", "reverse"])
        start, end = voice_span(trimmed)
        span, length = end - start, end  # the words end `end` s into the line
        fast = span < aim * 0.97
        slow = span > aim * 1.3 and pause == 0 and speed < own
        if not fast and not slow and (room is None or length <= room):
            break
        if slow:
            speed = min(speed * span / aim, own)
        elif fast:
            floor = own * (SPEECH_SLOWEST if len(ends) > 1 else SPEECH_SLOWEST_WORD)
            if speed > floor * 1.001:
                speed = max(speed * (span - sum(g for _, g in gaps)) / aim, floor)
            else:
                pause += aim - span
        else:  # too long for its span: fewer pauses first, then a quicker rate
            over = length - room * 0.97
            if pause > over:
                pause -= over
            else:
                pause = 0.0
                speed = min(speed * length / (room * 0.97), SPEECH_FASTEST)
    else:
        raise PackError("%r: no speaking rate gives %d words in %.2f s (fit %s)" % (recipe["text"], words, aim, fit))
    run(["sox", "-R", trimmed, wav, "pad", str(SPEECH_LEAD), str(SPEECH_TAIL), "gain", "-n", str(SPEECH_PEAK_DB)])
    return round(SPEECH_LEAD + end, 3)


# ---------------------------------------------------------------- music

# The music is written as notes in the manifest ("score") and played by
# fluidsynth with Debian's General MIDI sound font: a melody over chords, an
# arpeggio and a bass line made from the chord names, one chord a bar.
#   tempo    beats a minute; beats: beats a bar (4)
#   melody, harmony, bass   General MIDI programs (0 is the piano)
#   phrases  {name: {"chords": "C Am F G", "tune": "e5 g5 c6/2 | ..."}}: a
#            tune's notes are name and octave ("f#5", "bb4", "r" a rest) with
#            "/beats" (one beat when left out); "|" ends a bar
#   form     the phrases in order; "A/73" plays phrase A with melody program 73
# The track is exactly as long as its bars, so it loops on the beat, and is
# mixed to MUSIC_RMS_DB (about 10 dB under the speech).
MUSIC_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
MUSIC_RMS_DB = -27.0
MUSIC_ENGINE = "fluidsynth-1"  # changes when the way scores are played changes
NOTE_STEPS = {"c": 0, "d": 2, "e": 4, "f": 5, "g": 7, "a": 9, "b": 11}
CHORD_KINDS = {"": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "m7": (0, 3, 7, 10), "maj7": (0, 4, 7, 11)}
TICKS = 480  # MIDI ticks a beat


def note_number(name):
    """MIDI note of "c4" (60), "f#5", "bb4"."""
    import re

    m = re.fullmatch(r"([a-g])(#|b)?(-?\d)", name)
    if not m:
        raise PackError("not a note: %r" % name)
    step = NOTE_STEPS[m.group(1)] + {"#": 1, "b": -1, None: 0}[m.group(2)]
    return 12 * (int(m.group(3)) + 1) + step


def chord_notes(name):
    """Root (MIDI, octave 3) and the pitch classes of a chord name ("F#m7")."""
    import re

    m = re.fullmatch(r"([A-G])(#|b)?(m7|maj7|m|7)?", name)
    if not m:
        raise PackError("not a chord: %r" % name)
    root = 48 + NOTE_STEPS[m.group(1).lower()] + {"#": 1, "b": -1, None: 0}[m.group(2)]
    return root, CHORD_KINDS[m.group(3) or ""]


def score_events(score):
    """(tick, channel, kind, a, b) events of a score and its length in beats."""
    beats = score.get("beats", 4)
    events = []  # (tick, order, channel, status, data1, data2)
    programs = {0: score["melody"], 1: score["harmony"], 2: score["bass"]}
    for ch, prog in programs.items():
        events.append((0, 0, ch, 0xC0, prog, None))
    at = 0.0  # beats
    current = score["melody"]
    for entry in score["form"]:
        name, _, prog = entry.partition("/")
        if name not in score["phrases"]:
            raise PackError("form names no phrase %r" % name)
        phrase = score["phrases"][name]
        want = int(prog) if prog else score["melody"]
        if want != current:
            events.append((int(at * TICKS), 0, 0, 0xC0, want, None))
            current = want
        chords = phrase["chords"].split()
        bars = [b.split() for b in phrase["tune"].split("|")]
        if len(bars) != len(chords):
            raise PackError("phrase %s: %d bars of tune, %d chords" % (name, len(bars), len(chords)))
        for bar, chord in zip(bars, chords):
            t = at
            for tok in bar:
                pitch, _, dur = tok.partition("/")
                d = float(dur) if dur else 1.0
                if pitch != "r":
                    n = note_number(pitch)
                    events.append((int(t * TICKS), 1, 0, 0x90, n, 84))
                    events.append((int((t + d * 0.92) * TICKS), 0, 0, 0x80, n, 0))
                t += d
            if abs(t - at - beats) > 1e-6:
                raise PackError("phrase %s: a bar of %g beats, not %d: %s" % (name, t - at, beats, " ".join(bar)))
            root, kind = chord_notes(chord)
            # The harmony: the chord broken in eighths, the bass on the strong beats.
            tones = [root + 12 + kind[i % len(kind)] + 12 * (i // len(kind)) for i in range(4)]
            pattern = [tones[0], tones[1], tones[2], tones[3], tones[2], tones[1], tones[2], tones[1]]
            for i in range(beats * 2):
                tick = int((at + i * 0.5) * TICKS)
                n = pattern[i % len(pattern)]
                events.append((tick, 1, 1, 0x90, n, 46 if i % 2 else 54))
                events.append((tick + TICKS // 2 - 10, 0, 1, 0x80, n, 0))
            for b in range(0, beats, 2):
                tick = int((at + b) * TICKS)
                n = root - 12 if b == 0 else root - 12 + kind[2]
                events.append((tick, 1, 2, 0x90, n, 70))
                events.append((tick + 2 * TICKS - 20, 0, 2, 0x80, n, 0))
            at += beats
    events.sort(key=lambda e: (e[0], e[1], e[2], e[4]))
    return events, at


def write_midi(path, score):
    """A one-track standard MIDI file of the score; returns its seconds."""
    import struct

    def vlq(n):
        out = [n & 0x7F]
        n >>= 7
        while n:
            out.append(0x80 | (n & 0x7F))
            n >>= 7
        return bytes(reversed(out))

    events, beats = score_events(score)
    tempo = int(round(60_000_000 / float(score["tempo"])))
    body = vlq(0) + b"\xff\x51\x03" + tempo.to_bytes(3, "big")
    last = 0
    for tick, _, ch, status, a, b in events:
        data = bytes([status | ch, a]) if b is None else bytes([status | ch, a, b])
        body += vlq(tick - last) + data
        last = tick
    body += vlq(0) + b"\xff\x2f\x00"
    with open(path, "wb") as fh:
        fh.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS) + b"MTrk" + struct.pack(">I", len(body)) + body)
    return beats * 60.0 / float(score["tempo"])


def sox_rms_db(path):
    """RMS level (dB) of a sound, as sox's stats measure it."""
    res = subprocess.run(["sox", path, "-n", "stats"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    for line in res.stderr.decode(errors="replace").splitlines():
        if line.startswith("RMS lev dB"):
            return float(line.split()[3])
    raise PackError("sox measured no level of " + path)


def write_music(wav, recipe, tmpdir):
    mid, played = os.path.join(tmpdir, "score.mid"), os.path.join(tmpdir, "played.wav")
    seconds = write_midi(mid, recipe["score"])
    run(["fluidsynth", "-ni", "-q", "-r", SAMPLE_RATE, "-F", played, MUSIC_FONT, mid])
    mono = os.path.join(tmpdir, "mono.wav")
    # Exactly its bars long (it loops on the beat), a short fade at the seam.
    run(["sox", "-R", played, "-c", "1", mono, "trim", "0", "%.4f" % seconds, "fade", "0.01", "-0", "0.08"])
    target = float(recipe.get("rms_db", MUSIC_RMS_DB))
    run(["sox", "-R", mono, wav, "gain", "%.2f" % (target - sox_rms_db(mono))])


# ---------------------------------------------------------------- effects

# An effect is one sox chain ("sox": the arguments after `sox -n -r 22050 -c 1
# out.wav`) or several mixed ("layers": a list of such chains, each may start
# later with "pad"). "meaning" names what it tells the child: effects of
# different meanings sound different. Every effect is brought to EFFECT_DB of
# gated loudness (the mean power of its 50 ms windows within 20 dB of its
# loudest one), about 8 dB under the speech, never peaking above -1 dB.
EFFECT_DB, EFFECT_PEAK_DB = -24.0, -1.0


def wav_samples(path):
    import array
    import wave

    with wave.open(path, "rb") as w:
        rate, channels = w.getframerate(), w.getnchannels()
        data = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder != "little":
        data.byteswap()
    return rate, [data[i] / 32768.0 for i in range(0, len(data), channels)]


def gated_loudness_db(rate, samples):
    """Mean power (dB) of the 50 ms windows within 20 dB of the loudest."""
    n = max(1, int(rate * 0.05))
    powers = [sum(x * x for x in samples[i:i + n]) / n for i in range(0, max(1, len(samples) - n + 1), n)]
    top = max(powers) if powers else 0
    if top <= 0:
        return -120.0
    kept = [p for p in powers if p >= top / 100]
    return 10 * math.log10(sum(kept) / len(kept))


def write_effect(wav, recipe, tmpdir):
    layers = recipe.get("layers") or [recipe["sox"]]
    made = []
    for i, chain in enumerate(layers):
        out = os.path.join(tmpdir, "layer%d.wav" % i)
        run(["sox", "-R", "-n", "-r", SAMPLE_RATE, "-c", "1", "-b", "16", out] + [str(a) for a in chain])
        made.append(out)
    mixed = os.path.join(tmpdir, "mixed.wav")
    if len(made) == 1:
        shutil.copyfile(made[0], mixed)
    else:
        run(["sox", "-R", "-m"] + made + ["-b", "16", mixed])
    rate, samples = wav_samples(mixed)
    peak = max((abs(x) for x in samples), default=0)
    if peak <= 0:
        raise PackError("the effect is silent")
    gain = min(EFFECT_DB - gated_loudness_db(rate, samples), EFFECT_PEAK_DB - 20 * math.log10(peak))
    run(["sox", "-R", mixed, wav, "gain", "%.2f" % gain])


def write_sound(path, recipe, tmpdir):
    """Writes one sound; returns, for a spoken line, the seconds until its
    words end (the game's audio hears the lines one at a time with it)."""
    wav = os.path.join(tmpdir, "tone.wav")
    kind = recipe["kind"]
    spoken = None
    if kind == "speech":
        spoken = write_speech(wav, recipe, tmpdir)
    elif kind == "music" and "score" in recipe:
        write_music(wav, recipe, tmpdir)
    elif kind == "effect":
        write_effect(wav, recipe, tmpdir)
    elif kind == "music":
        run(["sox", "-R", "-n", "-r", SAMPLE_RATE, "-c", "1", wav] + [str(a) for a in recipe["sox"]])
    else:
        raise PackError("unknown sound kind " + kind)
    run(["lame", "--quiet", "-b", str(recipe.get("bitrate", 64)), wav, path])
    return spoken


# ---------------------------------------------------------------- particles

PARTICLE_DEFAULTS = {
    "maxParticles": 60, "duration": 0.3, "angle": 90, "angleVariance": 180,
    "speed": 200, "speedVariance": 60, "gravityx": 0, "gravityy": -200,
    "emitterType": 0, "particleLifespan": 0.8, "particleLifespanVariance": 0.3,
    "startColorRed": 1, "startColorGreen": 1, "startColorBlue": 1, "startColorAlpha": 1,
    "startColorVarianceRed": 0, "startColorVarianceGreen": 0, "startColorVarianceBlue": 0,
    "startColorVarianceAlpha": 0,
    "finishColorRed": 1, "finishColorGreen": 1, "finishColorBlue": 1, "finishColorAlpha": 0,
    "finishColorVarianceRed": 0, "finishColorVarianceGreen": 0, "finishColorVarianceBlue": 0,
    "finishColorVarianceAlpha": 0,
    "startParticleSize": 24, "startParticleSizeVariance": 8, "finishParticleSize": 8,
    "finishParticleSizeVariance": 0, "rotationStart": 0, "rotationStartVariance": 0,
    "rotationEnd": 180, "rotationEndVariance": 0,
    "sourcePositionx": 0, "sourcePositiony": 0,
    "sourcePositionVariancex": 10, "sourcePositionVariancey": 10,
    "radialAcceleration": 0, "radialAccelVariance": 0,
    "tangentialAcceleration": 0, "tangentialAccelVariance": 0,
    "blendFuncSource": 770, "blendFuncDestination": 1,
    "maxRadius": 100, "maxRadiusVariance": 0, "minRadius": 0, "minRadiusVariance": 0,
    "rotatePerSecond": 0, "rotatePerSecondVariance": 0,
}


def plist_value(v, indent):
    pad = "\t" * indent
    if isinstance(v, bool):
        return pad + ("<true/>" if v else "<false/>")
    if isinstance(v, int):
        return pad + "<integer>%d</integer>" % v
    if isinstance(v, float):
        return pad + "<real>%s</real>" % repr(v)
    if isinstance(v, str):
        return pad + "<string>%s</string>" % xml_escape(v)
    if isinstance(v, list):
        inner = "\n".join(plist_value(x, indent + 1) for x in v)
        return pad + "<array>\n" + inner + "\n" + pad + "</array>"
    if isinstance(v, dict):
        lines = [pad + "<dict>"]
        for k in v:  # insertion order: the manifest's order, stable
            lines.append(pad + "\t<key>%s</key>" % xml_escape(k))
            lines.append(plist_value(v[k], indent + 1))
        lines.append(pad + "</dict>")
        return "\n".join(lines)
    raise PackError("cannot write %r to a plist" % (v,))


def xml_escape(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def plist_document(root):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
            '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
            '<plist version="1.0">\n' + plist_value(root, 0) + "\n</plist>\n")


def write_particle(path, recipe):
    values = dict(PARTICLE_DEFAULTS)
    for k, v in recipe.items():
        if k not in ("group", "note"):
            values[k] = v
    if "textureFileName" not in values:
        raise PackError(os.path.basename(path) + ": particle needs textureFileName")
    ordered = {k: values[k] for k in sorted(values)}
    with open(path, "w", encoding="utf-8") as fh:
        fh.write(plist_document(ordered))


# ---------------------------------------------------------------- translations

# Language codes by language index, as the game maps device languages.
LANGUAGE_CODES = ("ad af ar be bg bn bs ca cs da de el em en eo es et fa fi fr he hi hr hu id it ja "
                  "ka kn ko lt lv mk mr nl no pa pl pt px ro ru sk sl sq sr sv ta te th tr uk ur vi zh").split()


def write_translations(path, recipe):
    count = recipe.get("languages", 55)
    english = recipe.get("english_index", 13)
    table = {}
    for key in recipe["keys"]:
        real = recipe.get("translations", {}).get(key, {})
        row = []
        for i in range(count):
            code = LANGUAGE_CODES[i] if i < len(LANGUAGE_CODES) else str(i)
            if i == english:
                # The key is the text the game asks for; "en" may word it
                # the way the story's voice says it.
                row.append(real.get("en", key))
            elif code in real:
                row.append(real[code])
            else:
                row.append("[%s] %s" % (code, key))
        table[key] = row
    with open(path, "w", encoding="utf-8") as fh:
        fh.write(plist_document(table))


# ---------------------------------------------------------------- skeletons

MOOD_MOTION = {
    # mood: (head rotate amplitude, body bob, speed factor, head tilt bias)
    "idle": (3, 6, 1.0, 0),
    "sad": (4, -10, 0.6, -8),
    "pain": (9, -6, 3.0, 0),
    "happy": (6, 24, 2.0, 4),
    "weird": (14, 4, 1.5, 0),
    "wonder": (5, 16, 1.0, 10),
    "tired": (3, -14, 0.5, -12),
    "tap": (10, 40, 2.0, 0),
    "move": (8, 20, 1.5, 0),
}


def keyframes(duration, values, key):
    n = len(values)
    out = []
    for i, v in enumerate(values):
        t = round(duration * i / (n - 1), 4) if n > 1 else 0
        if key == "rotate":
            out.append({"time": t, "angle": round(v, 3)})
        else:
            out.append({"time": t, "x": round(v[0], 3), "y": round(v[1], 3)})
    return out


def mood_animation(anim, bones, scale, faces=None):
    """Turns a mood shorthand into moving keys on the skeleton's bones, and
    shows each face slot's picture for the mood. faces: {slot: (by_mood
    {mood: face}, {face: attachment}, the set-up face)}; an animation may
    name its own faces with "faces" {slot: face}. Every animation keys its
    faces, so a happy mouth does not stay after the happy animation ends."""
    d = float(anim["duration"])
    mood = anim.get("mood", "idle")
    amp, bob, speed, tilt = MOOD_MOTION[mood]
    look = anim.get("look", [0, 0])
    steps = max(4, int(4 * speed))
    out = {}
    names = {b["name"] for b in bones}
    body = anim.get("body_bone", "body" if "body" in names else None)
    head = anim.get("head_bone", "head" if "head" in names else None)
    if body:
        ys = [0] + [bob * scale * (1 if i % 2 else 0.3) for i in range(1, steps)] + [0]
        out[body] = {"translate": keyframes(d, [(0, y) for y in ys], "translate")}
    if head:
        rs = [0] + [tilt + amp * (1 if i % 2 else -1) - look[0] * 6 for i in range(1, steps)] + [0]
        tr = [(0, 0)] + [(look[0] * 18 * scale, look[1] * 14 * scale)] * (steps - 1) + [(0, 0)]
        out[head] = {"rotate": keyframes(d, rs, "rotate"), "translate": keyframes(d, tr, "translate")}
    for eye in anim.get("eyes", []):
        if eye in names:
            tr = [(0, 0)] + [(look[0] * 8 * scale, look[1] * 8 * scale)] * 2 + [(0, 0)]
            out[eye] = {"translate": keyframes(d, tr, "translate")}
    for arm in anim.get("arms", []):
        if arm in names:
            rs = [0] + [amp * 2 * (1 if i % 2 else -1) for i in range(1, steps)] + [0]
            out[arm] = {"rotate": keyframes(d, rs, "rotate")}
    for bname, keys in anim.get("bones", {}).items():  # explicit keys win
        entry = out.setdefault(bname, {})
        for k, vals in keys.items():
            entry[k] = keyframes(d, vals if k == "rotate" else [tuple(v) for v in vals], k)
    shown = {}
    for slot, (by_mood, names, first) in (faces or {}).items():
        face = anim.get("faces", {}).get(slot, by_mood.get(mood, first))
        if face not in names:
            raise PackError("slot %s has no face %s" % (slot, face))
        shown[slot] = {"attachment": [{"time": 0, "name": names[face]}]}
    if shown:
        return {"bones": out, "slots": shown}
    return {"bones": out}


def skyline_pack(sizes, page_w, page_h, pad=2):
    """Bottom-left skyline packing of the regions on one page; None when they
    do not fit. Each region keeps `pad` clear pixels to its left and above,
    so no two regions touch."""
    order = sorted(range(len(sizes)), key=lambda i: (-sizes[i][1], -sizes[i][0], i))
    sky = [(0, 0, page_w)]  # the top of what is placed: (x, y, width) segments
    pos = {}
    for i in order:
        w, h = sizes[i][0] + pad, sizes[i][1] + pad
        best = None
        for k, (x, _, _) in enumerate(sky):
            if x + w > page_w:
                break
            y, covered = 0, 0
            for sx, sy, sw in sky[k:]:
                y = max(y, sy)
                covered = sx + sw - x
                if covered >= w:
                    break
            if covered < w or y + h > page_h:
                continue
            if best is None or (y, x) < best:
                best = (y, x)
        if best is None:
            return None
        y, x = best
        pos[i] = (x + pad, y + pad)
        rest = []
        for sx, sy, sw in sky:
            if sx + sw <= x or sx >= x + w:
                rest.append((sx, sy, sw))
                continue
            if sx < x:
                rest.append((sx, sy, x - sx))
            if sx + sw > x + w:
                rest.append((x + w, sy, sx + sw - x - w))
        rest.append((x, y + h, w))
        rest.sort()
        sky = []
        for seg in rest:
            if sky and sky[-1][1] == seg[1] and sky[-1][0] + sky[-1][2] == seg[0]:
                sky[-1] = (sky[-1][0], seg[1], sky[-1][2] + seg[2])
            else:
                sky.append(seg)
    return pos


def pack_regions(sizes, pad=2):
    """Places the attachments on the smallest page (powers of two, the
    squarer on a tie) they fit: a page is decoded whole when its skeleton
    loads, so a page twice the size costs the level twice the memory."""
    pages = sorted(((w, h) for w in (64, 128, 256, 512, 1024, 2048, 4096)
                    for h in (64, 128, 256, 512, 1024, 2048, 4096)),
                   key=lambda p: (p[0] * p[1], max(p), p[0]))
    for page_w, page_h in pages:
        if page_w * page_h < sum(w * h for w, h in sizes):
            continue
        pos = skyline_pack(sizes, page_w, page_h, pad)
        if pos is not None:
            return pos, (page_w, page_h)
    raise PackError("attachments do not fit on one atlas page")


def write_skeleton(paths, name, recipe):
    from PIL import Image

    json_path, atlas_path, page_path = paths
    page_name = recipe.get("page", name + ".png")
    scale = recipe.get("motion_scale", 1.0)
    bones = recipe["bones"]
    slots = recipe["slots"]
    # attachments: one region per slot, drawn on the atlas page. A face slot
    # (a mouth, brows) has one picture per face ("faces", the
    # first being the set-up one), drawn by the slot's recipe with the face
    # as its art's "face" (a plain shape stays as it is) and named after the
    # slot and the face: Mouth, Mouth_sad, Mouth_ow.
    regions, slot_of, faces = [], {}, {}
    for s in slots:
        att = s.get("draw")
        if att is None:
            continue
        base = s.get("attachment", s["name"])
        regions.append((base, att))
        slot_of[base] = s["name"]
        if not s.get("faces"):
            continue
        names = {f: base if k == 0 else "%s_%s" % (base, f) for k, f in enumerate(s["faces"])}
        for face in s["faces"][1:]:
            variant = dict(att)
            if "art" in variant:
                variant["art"] = dict(variant["art"], face=face)
            regions.append((names[face], variant))
            slot_of[names[face]] = s["name"]
        if not s.get("empty", False):
            faces[s["name"]] = (s.get("by_mood", {}), names, s["faces"][0])
    sizes = [tuple(a["size"]) for _, a in regions]
    pos, (pw, ph) = pack_regions(sizes)
    page = Image.new("RGBA", (pw, ph), (0, 0, 0, 0))
    atlas_lines = [page_name, "size: %d,%d" % (pw, ph), "format: RGBA8888",
                   "filter: Linear,Linear", "repeat: none"]
    skin = {}
    points = {}
    for i, (att_name, att) in enumerate(regions):
        img, att_points = picture(att)
        if att_points:
            points[att_name] = att_points
        page.paste(img, pos[i])
        w, h = sizes[i]
        atlas_lines += [att_name, "  rotate: false", "  xy: %d, %d" % pos[i], "  size: %d, %d" % (w, h),
                        "  orig: %d, %d" % (w, h), "  offset: 0, 0", "  index: -1"]
    for att_name, att in regions:
        at = att.get("at", [0, 0])
        skin.setdefault(slot_of[att_name], {})[att_name] = {
            "x": at[0], "y": at[1], "rotation": att.get("rotation", 0),
            "width": att["size"][0], "height": att["size"][1]}
    out_bones = []
    for b in bones:
        ob = {"name": b["name"]}
        if "parent" in b:
            ob["parent"] = b["parent"]
        for k in ("x", "y", "rotation", "length", "scaleX", "scaleY"):
            if k in b:
                ob[k] = b[k]
        out_bones.append(ob)
    out_slots = []
    for s in slots:
        os_ = {"name": s["name"], "bone": s["bone"]}
        if s.get("draw") is not None and not s.get("empty", False):
            os_["attachment"] = s.get("attachment", s["name"])
        out_slots.append(os_)
    anims = {}
    for aname, anim in recipe["animations"].items():
        anims[aname] = mood_animation(dict(recipe.get("animation_defaults", {}), **anim), bones, scale, faces)
    w, h = recipe.get("bounds", [400, 600])
    doc = {
        "skeleton": {"hash": hashlib.sha1(name.encode()).hexdigest()[:12],
                     "x": -w / 2, "y": 0, "width": w, "height": h, "images": "", "audio": ""},
        "bones": out_bones,
        "slots": out_slots,
        "skins": {"default": skin},
        "animations": anims,
    }
    with open(json_path, "w", encoding="utf-8") as fh:
        json.dump(doc, fh, separators=(",", ":"))
        fh.write("\n")
    with open(atlas_path, "w", encoding="utf-8") as fh:
        fh.write("\n".join(atlas_lines) + "\n")
    save_picture(page, page_path)
    return points


# ---------------------------------------------------------------- fonts


def write_font(path, recipe):
    for src in recipe["source"]:
        if os.path.exists(src):
            shutil.copyfile(src, path)
            return
    raise PackError("%s: none of the source fonts exist: %s" % (os.path.basename(path), ", ".join(recipe["source"])))


# ---------------------------------------------------------------- jobs


def recipe_hash(kind, recipe):
    body = {k: v for k, v in recipe.items() if k not in ("group", "note")}
    text = json.dumps([GENERATOR_VERSION, kind, body], sort_keys=True)
    return hashlib.sha256(text.encode()).hexdigest()


def with_art_inputs(recipe, images):
    """A copy of a drawing recipe that carries everything its drawing reads:
    the pictures it shows inside itself and the version of each kind's code.
    Both are part of the recipe's hash, so a change to either redraws it."""
    if "art" not in recipe:
        return recipe
    recipe = dict(recipe)
    pictures, versions, todo = {}, {}, [recipe]
    while todo:
        r = todo.pop()
        try:
            versions[r["art"]["kind"]] = art.kind_version(r["art"]["kind"])
        except (ValueError, KeyError) as e:
            raise PackError(str(e))
        for name in art.pictures_used(r["art"]):
            if name not in pictures:
                sub = images.get(name)
                if sub is None:
                    raise PackError("no picture %s to show inside another" % name)
                pictures[name] = {k: v for k, v in sub.items() if k not in ("group", "note")}
                if "art" in sub:
                    todo.append(sub)
    recipe["_pictures"] = pictures
    recipe["_art_versions"] = versions
    return recipe


def build_jobs(manifest):
    """Each job: (kind, outputs, recipe, hash); outputs are pack file names."""
    jobs = []
    images = manifest["images"]
    for name, r in images.items():
        jobs.append(("image", [name], with_art_inputs(r, images)))
    for name, r in manifest["sounds"].items():
        r = dict(r)
        if r.get("kind") == "speech":
            r = speech_inputs(r, name)
        elif "score" in r:
            r["_music"] = [MUSIC_ENGINE, MUSIC_RMS_DB, MUSIC_FONT]
        elif r.get("kind") == "effect":
            r["_effect"] = [EFFECT_DB, EFFECT_PEAK_DB]
        jobs.append(("sound", [name], r))
    for name, r in manifest["particles"].items():
        jobs.append(("particle", [name], r))
    for name, r in manifest["skeletons"].items():
        r = dict(r, slots=[dict(sl, draw=with_art_inputs(sl["draw"], images)) if sl.get("draw") else sl
                           for sl in r["slots"]])
        jobs.append(("skeleton", [name + ".json", name + ".atlas", r.get("page", name + ".png")], r))
    for name, r in manifest["fonts"].items():
        jobs.append(("font", [name], r))
    for name, r in manifest["plists"].items():
        jobs.append(("plist", [name], r))
    out = []
    seen = {}
    for kind, outputs, r in jobs:
        for o in outputs:
            if o in seen:
                raise PackError("%s is produced twice (%s and %s)" % (o, seen[o], kind))
            if "/" in o or o.startswith("."):
                raise PackError("bad pack file name " + o)
            seen[o] = kind
        out.append((kind, outputs, r, recipe_hash(kind, r)))
    return out


def stamp_path(out_dir, name):
    return os.path.join(out_dir, ".stamps", name + ".stamp")


def is_current(out_dir, outputs, h):
    for o in outputs:
        try:
            with open(stamp_path(out_dir, o), encoding="utf-8") as fh:
                if fh.read().strip() != h:
                    return False
        except OSError:
            return False
        if not os.path.exists(os.path.join(out_dir, o)):
            return False
    return True


def run_job(args):
    out_dir, (kind, outputs, recipe, h), index = args
    tmpdir = os.path.join(out_dir, ".tmp", "job%d" % index)
    os.makedirs(tmpdir, exist_ok=True)
    try:
        tmp_outputs = [os.path.join(tmpdir, "out%d%s" % (i, os.path.splitext(o)[1])) for i, o in enumerate(outputs)]
        points = None
        if kind == "image":
            points = write_image(tmp_outputs[0], recipe)
        elif kind == "sound":
            spoken = write_sound(tmp_outputs[0], recipe, tmpdir)
            voice_path = os.path.join(out_dir, ".voices", outputs[0] + ".json")
            if spoken is not None:
                with open(voice_path, "w", encoding="utf-8") as fh:
                    json.dump({"words_end": spoken}, fh)
            elif os.path.exists(voice_path):
                os.remove(voice_path)
        elif kind == "particle":
            write_particle(tmp_outputs[0], recipe)
        elif kind == "skeleton":
            points = write_skeleton(tmp_outputs, outputs[0][:-5], recipe)
        elif kind == "font":
            write_font(tmp_outputs[0], recipe)
        elif kind == "plist":
            if recipe.get("kind") != "translations":
                raise PackError(outputs[0] + ": unknown plist kind")
            write_translations(tmp_outputs[0], recipe)
        # Where each picture drew the parts a level works with (a needle's
        # tip, a nozzle), for the checks that compare them with the levels.
        points_path = os.path.join(out_dir, ".points", outputs[0] + ".json")
        if points:
            with open(points_path, "w", encoding="utf-8") as fh:
                json.dump(points, fh, sort_keys=True)
        elif os.path.exists(points_path):
            os.remove(points_path)
        for tmp, o in zip(tmp_outputs, outputs):
            os.replace(tmp, os.path.join(out_dir, o))
            with open(stamp_path(out_dir, o), "w", encoding="utf-8") as fh:
                fh.write(h + "\n")
        return None
    except Exception as e:  # reported by the parent, which fails the run
        return "%s: %s" % (", ".join(outputs), e)
    finally:
        shutil.rmtree(tmpdir, ignore_errors=True)


VOICE_TABLE = ".voices.json"


def write_voice_table(out_dir, jobs):
    """OUT/.voices.json: every spoken line and the seconds until its words
    end, which the game's audio reads to hear its lines one at a time.
    Rewritten only when it changes."""
    table = {}
    for kind, outputs, r, _ in jobs:
        if kind == "sound" and r.get("kind") == "speech":
            try:
                with open(os.path.join(out_dir, ".voices", outputs[0] + ".json"), encoding="utf-8") as fh:
                    table[outputs[0]] = json.load(fh)["words_end"]
            except (OSError, ValueError, KeyError):
                raise PackError("%s: its length was not recorded (rebuild with --force)" % outputs[0])
    text = json.dumps(table, sort_keys=True, indent=0) + "\n"
    path = os.path.join(out_dir, VOICE_TABLE)
    try:
        with open(path, encoding="utf-8") as fh:
            if fh.read() == text:
                return
    except OSError:
        pass
    with open(path + ".tmp", "w", encoding="utf-8") as fh:
        fh.write(text)
    os.replace(path + ".tmp", path)


def check_tools(jobs):
    need = set()
    speech = scores = False
    for kind, _, r, _ in jobs:
        if kind == "sound":
            need.update(("lame", "sox"))
            if r["kind"] == "speech":
                need.add("festival")
                speech = True
            if "score" in r:
                need.add("fluidsynth")
                scores = True
    missing = sorted(t for t in need if shutil.which(t) is None)
    if missing:
        raise PackError("missing tools: %s (scripts/setup installs festival, fluidsynth, lame and sox)" % ", ".join(missing))
    if scores and not os.path.exists(MUSIC_FONT):
        raise PackError("the General MIDI sound font %s is missing (install fluid-soundfont-gm; scripts/setup does)"
                        % MUSIC_FONT)
    if speech and not os.path.exists(SPEECH_VOICE_FILE):
        raise PackError("festival's voice %s is missing (install festvox-us-slt-hts; scripts/setup does)"
                        % SPEECH_VOICE_FILE)
    try:
        import PIL  # noqa: F401
    except ImportError:
        raise PackError("python3-pil is not installed")
    try:
        import cairo  # noqa: F401
    except ImportError:
        raise PackError("python3-cairo is not installed")


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True, help="pack directory (created)")
    ap.add_argument("--manifest", default=MANIFEST_DIR)
    ap.add_argument("--jobs", type=int, default=0, help="worker processes (default: all cores)")
    ap.add_argument("--force", action="store_true", help="rebuild every file")
    a = ap.parse_args(argv)
    start = time.time()
    try:
        out_dir = os.path.abspath(a.out)
        manifest = load_manifest(a.manifest)
        jobs = build_jobs(manifest)
        check_tools(jobs)
        os.makedirs(os.path.join(out_dir, ".stamps"), exist_ok=True)
        os.makedirs(os.path.join(out_dir, ".points"), exist_ok=True)
        os.makedirs(os.path.join(out_dir, ".voices"), exist_ok=True)
        shutil.rmtree(os.path.join(out_dir, ".tmp"), ignore_errors=True)
        todo = [j for j in jobs if a.force or not is_current(out_dir, j[1], j[3])]
        # Files of an earlier manifest that this one no longer lists.
        wanted = {o for j in jobs for o in j[1]}
        removed = 0
        for st in os.listdir(os.path.join(out_dir, ".stamps")):
            name = st[: -len(".stamp")]
            if st.endswith(".stamp") and name not in wanted:
                for p in (os.path.join(out_dir, name), os.path.join(out_dir, ".stamps", st),
                          os.path.join(out_dir, ".points", name + ".json"),
                          os.path.join(out_dir, ".voices", name + ".json")):
                    if os.path.exists(p):
                        os.remove(p)
                removed += 1
        marker = os.path.join(out_dir, OLD_PACK_MARKER)
        if os.path.exists(marker):
            os.remove(marker)
        # Slow jobs (speech, skeleton pages) first so the pool finishes evenly.
        weight = {"sound": 0, "skeleton": 1, "image": 2, "particle": 3, "font": 3, "plist": 3}
        todo.sort(key=lambda j: (weight[j[0]], j[1][0]))
        errors = []
        if todo:
            procs = a.jobs or len(os.sched_getaffinity(0)) or 2
            args = [(out_dir, j, i) for i, j in enumerate(todo)]
            if procs > 1 and len(todo) > 1:
                with multiprocessing.Pool(min(procs, len(todo))) as pool:
                    for err in pool.imap_unordered(run_job, args, chunksize=4):
                        if err:
                            errors.append(err)
            else:
                for arg in args:
                    err = run_job(arg)
                    if err:
                        errors.append(err)
        shutil.rmtree(os.path.join(out_dir, ".tmp"), ignore_errors=True)
        files = sum(len(j[1]) for j in jobs)
        regenerated = sum(len(j[1]) for j in todo)
        extra = ", %d removed" % removed if removed else ""
        print("assets: %d files, %d regenerated%s (%.1f s)" % (files, regenerated, extra, time.time() - start))
        if errors:
            for e in sorted(errors):
                print("assets: error: " + e, file=sys.stderr)
            return 1
        write_voice_table(out_dir, jobs)
        return 0
    except PackError as e:
        print("assets: error: %s" % e, file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
