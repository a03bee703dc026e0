#!/usr/bin/env python3
"""Checks a studio's pack, or a set of packs laid over the default one, the
way the game will use it.

    check_pack.py [--default DIR] [--alone] PACK [PACK...]

The game looks each file up in the packs given last to first, then in the
default pack (build/assets); so does this check. It lists, one line each:

- files the game loads that are missing, and files it cannot read, with the
  reason (JPEG bytes under a .png name, a cut-off PNG, no MP3, a broken
  property list...);
- pictures whose size differs from the default pack's where a level computes
  a working point from the picture's edges (a tool's tip, a nozzle), with
  the step that would move;
- cut-outs (everything but rooms and panels) without clear corners, which
  show as a box;
- skeleton pages of another size than their atlas cuts them from;
- spoken lines longer than the time slot the level gives them;
- texts that no longer fit their boxes (with the pack's font and text table);
- text-table keys that are missing or have fewer languages than the game's.

It exits 1 when it found any of them, 2 when a folder is no pack, else 0.
Notes that are no fault (a picture of another size where no point is
computed, a file the game never loads) are printed but do not fail it.
--alone checks the packs without the default pack beneath them (a complete
pack of a studio's own).
"""

import argparse
import filecmp
import glob
import json
import os
import plistlib
import subprocess
import sys
import tempfile
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)

import generate  # noqa: E402  (the manifest reader)

DEFAULT_PACK = os.path.join(ROOT, "build", "assets")
POINTS_DIR = os.path.join(ROOT, "tests", "assets", "points")
TEXTS = "MultiLanguage.plist"
LANGUAGES = 55
ENGLISH = 13  # the entry the game shows

# The text boxes of the game: the font, its size and the box a text must fit
# (canvas units), and the text-table keys shown in it.
TEXT_BOXES = [
    {
        "box": "the story card's sentence",
        "where": "Story.cpp: Gabriola.ttf at 54 in a 470 x 240 box",
        "font": "Gabriola.ttf", "size": 54, "width": 470, "height": 240,
        "keys": "stories",  # the table's first 16 keys, level by level, patient by patient
    },
    {
        "box": "a level's sign on the board",
        "where": "LevelScreen.cpp: cars.ttf at 20 in a 95 x 55 box",
        "font": "cars.ttf", "size": 20, "width": 95, "height": 55,
        "keys": ["knee surgery", "arm surgery", "brain surgery", "teeth surgery"],
    },
]
STORIES = 16

MAGIC = [
    (b"\x89PNG\r\n\x1a\n", "PNG"), (b"\xff\xd8\xff", "JPEG"), (b"GIF8", "GIF"), (b"BM", "BMP"),
    (b"ID3", "MP3"), (b"OggS", "Ogg"), (b"fLaC", "FLAC"),
]


def file_kind(head):
    """What a file's first bytes say it is (as the game tells it)."""
    if not head:
        return "empty"
    for magic, kind in MAGIC:
        if head.startswith(magic):
            return kind
    if head[:4] == b"RIFF" and head[8:12] == b"WAVE":
        return "WAV"
    if head[:4] == b"RIFF" and head[8:12] == b"WEBP":
        return "WebP"
    if len(head) >= 4 and head[0] == 0xFF and (head[1] & 0xE0) == 0xE0 and (head[1] & 0x06) and \
            (head[2] >> 4) != 0x0F and ((head[2] >> 2) & 3) != 3:
        return "MP3"
    if head.lstrip(b"\xef\xbb\xbf \r\n\t").startswith(b"<"):
        return "XML"
    return ""


def wrong_kind(head, want):
    kind = file_kind(head)
    if kind == want:
        return None
    if kind == "empty":
        return "empty file"
    return "%s bytes, not %s" % (kind, want) if kind else "not %s bytes" % want


class PackError(Exception):
    pass


def index_pack(folder, default_names):
    """The game's reading of a pack folder: {name: path}, folders inside
    searched, hidden ones left out, one name once."""
    if not os.path.exists(folder):
        raise PackError("the pack folder %s does not exist" % folder)
    if not os.path.isdir(folder):
        raise PackError("%s is no folder (a pack is a folder of the game's files)" % folder)
    files = {}
    for top, dirs, names in os.walk(folder):
        dirs[:] = sorted(d for d in dirs if not d.startswith("."))
        for n in sorted(names):
            if n.startswith("."):
                continue
            path = os.path.join(top, n)
            if n in files:
                raise PackError("the pack %s holds %s twice (%s and %s); a file is known by its name, so keep one"
                                % (folder, n, files[n], path))
            files[n] = path
    if not any(n in default_names for n in files):
        raise PackError("the pack folder %s holds no file of the game's pack" % folder)
    return files


def says_premultiplied(path):
    """Whether a PNG says its colour is premultiplied (the generator's chunk
    before the image data), as the game reads it."""
    try:
        with open(path, "rb") as fh:
            data = fh.read()
    except OSError:
        return False
    at = 8
    while data.startswith(b"\x89PNG\r\n\x1a\n") and at + 12 <= len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        kind = data[at + 4:at + 8]
        if kind == b"mmPA":
            return True
        if kind == b"IDAT":
            return False
        at += 12 + length
    return False


def layered(packs, default, alone=False):
    """The game's lookup over `packs` (the last searched first) and the
    default pack: a function name -> (studio pack or None, path or None).
    Raises PackError for a folder that is no pack."""
    default = os.path.abspath(default)
    default_files = {} if alone else {n: os.path.join(default, n) for n in os.listdir(default)
                                      if not n.startswith(".")}
    names = set(default_files) or set(game_files(generate.load_manifest(generate.MANIFEST_DIR)))
    layers = []
    for folder in reversed(packs):
        folder = os.path.abspath(folder)
        if not alone and os.path.realpath(folder) == os.path.realpath(default):
            continue
        layers.append((folder, index_pack(folder, names)))

    def source(name):
        for folder, files in layers:
            if name in files:
                return folder, files[name]
        return None, default_files.get(name)
    return source, layers


def game_files(manifest):
    """{name: kind} of every file the game loads."""
    out = {}
    for n in manifest["images"]:
        out[n] = "picture"
    for n in manifest["sounds"]:
        out[n] = "sound"
    for n in manifest["particles"]:
        out[n] = "particle"
    for n, r in manifest["skeletons"].items():
        out[n + ".json"] = "skeleton"
        out[n + ".atlas"] = "atlas"
        out[r.get("page", n + ".png")] = "page"
    for n in manifest["fonts"]:
        out[n] = "font"
    for n in manifest["plists"]:
        out[n] = "texts"
    return out


def point_rows():
    rows = {}
    for path in sorted(glob.glob(os.path.join(POINTS_DIR, "*.json"))):
        with open(path, encoding="utf-8") as fh:
            for row in json.load(fh):
                rows.setdefault(row["image"], []).append(row)
    return rows


def mp3_seconds(path):
    """Seconds until the sound's voice ends (its last sound louder than the
    generator's voice gate: the quiet tail after it may be cut), decoded
    with lame (the pack's own encoder); None when it cannot."""
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "s.wav")
        r = subprocess.run(["lame", "--quiet", "--decode", "-m", "m", path, wav],
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if r.returncode != 0 or not os.path.exists(wav):
            return None
        try:
            return generate.voice_span(wav)[1]
        except (wave.Error, EOFError):
            return None


class Font:
    """Text measured the way the game lays it out: advances and kerning
    scaled from the font's own units, one line height per line, words
    wrapped where the next would pass the box's width."""

    BIG = 1000.0

    def __init__(self, path, size):
        from PIL import ImageFont
        self.font = ImageFont.truetype(path, int(self.BIG), layout_engine=ImageFont.Layout.BASIC)
        self.scale = size / self.BIG
        ascent, descent = self.font.getmetrics()
        self.line = getattr(self.font.font, "height", ascent + descent) * self.scale

    def width(self, text):
        return self.font.getlength(text) * self.scale

    def lines(self, text, width):
        out = []
        for para in text.split("\n"):
            line = ""
            for word in para.split(" "):
                candidate = (line + " " + word) if line else word
                if not line or self.width(candidate) <= width:
                    line = candidate
                else:
                    out.append(line)
                    line = word
            out.append(line)
        return out


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("packs", nargs="+", metavar="PACK", help="pack folders, the last searched first")
    ap.add_argument("--default", default=DEFAULT_PACK, help="the default pack (default: build/assets)")
    ap.add_argument("--alone", action="store_true", help="no default pack beneath the packs")
    a = ap.parse_args(argv)

    manifest = generate.load_manifest(generate.MANIFEST_DIR)
    wanted = game_files(manifest)
    default = os.path.abspath(a.default)
    if not a.alone and not os.path.isdir(default):
        print("check-pack: the default pack %s is not there (build the game first, or give --default)" % default,
              file=sys.stderr)
        return 2
    default_files = {} if a.alone else {n: os.path.join(default, n) for n in os.listdir(default)
                                        if not n.startswith(".")}
    layers = []
    try:
        for folder in reversed(a.packs):
            folder = os.path.abspath(folder)
            if not a.alone and os.path.realpath(folder) == os.path.realpath(default):
                continue  # the default pack itself: checked as the base
            layers.append((folder, index_pack(folder, set(wanted))))
    except PackError as e:
        print("check-pack: " + str(e), file=sys.stderr)
        return 2
    checking_all = not layers  # the default pack by itself: every file is checked

    def source(name):
        for folder, files in layers:
            if name in files:
                return folder, files[name]
        if name in default_files:
            return None, default_files[name]
        return None, None

    problems, notes = [], []

    def problem(name, text, folder=None):
        problems.append("%s%s: %s" % (name, " (%s)" % folder if folder else "", text))

    for folder, files in layers:
        for n in sorted(set(files) - set(wanted)):
            notes.append("%s: %s is no file of the game's pack; it is never loaded" % (folder, n))

    rows = point_rows()
    images = manifest["images"]
    fits = {n: r["fit"] for n, r in manifest["sounds"].items() if "fit" in r}
    from PIL import Image

    for name in sorted(wanted):
        kind = wanted[name]
        folder, path = source(name)
        if path is None:
            problem(name, "missing")
            continue
        if folder is None and not checking_all and name not in fits and kind not in ("texts", "font"):
            continue
        try:
            with open(path, "rb") as fh:
                data = fh.read()
        except OSError as e:
            problem(name, "unreadable (%s)" % e.strerror, folder)
            continue
        if kind in ("picture", "page"):
            reason = wrong_kind(data[:16], "PNG")
            if reason:
                problem(name, "unreadable (%s)" % reason, folder)
                continue
            try:
                import io
                img = Image.open(io.BytesIO(data))
                img.load()
            except Exception as e:  # PIL says what is wrong in its own words
                problem(name, "unreadable (a damaged or cut-off PNG: %s)" % e, folder)
                continue
            base = default_files.get(name)
            if folder is not None and base:
                with Image.open(base) as b:
                    want = b.size
                if img.size != want:
                    moved = rows.get(name, [])
                    if moved:
                        steps = "; ".join("%s (%s)" % (r["part"], r["level"]) for r in moved)
                        problem(name, "is %d x %d, the default %d x %d: the level computes %s from the "
                                "picture's edges, so %s: %s"
                                % (img.size + want + (("its working points", "these would move") if len(moved) > 1
                                                      else ("its working point", "it would move")) + (steps,)),
                                folder)
                    elif kind == "page":
                        problem(name, "is %d x %d, but its atlas cuts the parts from a %d x %d page"
                                % (img.size + want), folder)
                    else:
                        notes.append("%s (%s): is %d x %d, the default %d x %d (it shows at its own size)"
                                     % ((name, folder) + img.size + want))
            recipe = images.get(name, {})
            full = bool(recipe.get("art", {}).get("full"))
            blank = recipe.get("art", {}).get("kind") == "blank"
            if kind == "picture" and not full and not blank:
                rgba = img.convert("RGBA")
                if "A" not in img.getbands() and "transparency" not in img.info:
                    problem(name, "a cut-out without alpha: it shows as a box", folder)
                else:
                    w, h = rgba.size
                    alpha = rgba.getchannel("A")
                    if min(alpha.getpixel(p) for p in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1))) > 0:
                        problem(name, "a cut-out whose corners are not clear: it shows in a box", folder)
        elif kind == "sound":
            reason = wrong_kind(data[:16], "MP3")
            if reason:
                problem(name, "unreadable (%s)" % reason, folder)
                continue
            seconds = mp3_seconds(path)
            if seconds is None:
                problem(name, "unreadable (lame cannot decode it)", folder)
                continue
            if name in fits and seconds > fits[name] + 0.05:
                problem(name, "lasts %.2f s; the level gives this line %.2f s and stops it then"
                        % (seconds, fits[name]), folder)
        elif kind in ("particle", "texts"):
            try:
                plistlib.loads(data)
            except Exception as e:
                problem(name, "unreadable (not a property list: %s)" % e, folder)
        elif kind == "skeleton":
            try:
                json.loads(data)
            except ValueError as e:
                problem(name, "unreadable (not JSON: %s)" % e, folder)
        elif kind == "atlas":
            if b"size:" not in data:
                problem(name, "unreadable (not an atlas)", folder)
        elif kind == "font":
            try:
                from PIL import ImageFont
                ImageFont.truetype(path, 20)
            except Exception as e:
                problem(name, "unreadable (not a font: %s)" % e, folder)

    # The text table against the default one, and the texts in their boxes.
    texts_folder, texts_path = source(TEXTS)
    table = None
    if texts_path:
        try:
            with open(texts_path, "rb") as fh:
                table = plistlib.load(fh)
        except Exception:
            table = None  # reported above
    default_table = None
    if default_files.get(TEXTS):
        with open(default_files[TEXTS], "rb") as fh:
            default_table = plistlib.load(fh)
    if isinstance(table, dict):
        keys = list(default_table) if isinstance(default_table, dict) else list(table)
        for key in keys:
            entries = table.get(key)
            if entries is None:
                problem(TEXTS, "text key \"%s\" not found" % key, texts_folder)
            elif not isinstance(entries, list) or len(entries) <= ENGLISH:
                problem(TEXTS, "text key \"%s\" has %d of its %d languages, not the English one (entry %d)"
                        % (key, len(entries) if isinstance(entries, list) else 0, LANGUAGES, ENGLISH + 1),
                        texts_folder)
            elif len(entries) < LANGUAGES:
                problem(TEXTS, "text key \"%s\" is short: %d of its %d languages"
                        % (key, len(entries), LANGUAGES), texts_folder)
        for box in TEXT_BOXES:
            font_folder, font_path = source(box["font"])
            if not font_path:
                continue
            try:
                font = Font(font_path, box["size"])
            except Exception:
                continue  # reported above
            box_keys = keys[:STORIES] if box["keys"] == "stories" else box["keys"]
            same_font = font_folder is None or (
                box["font"] in default_files and filecmp.cmp(font_path, default_files[box["font"]], shallow=False))
            for key in box_keys:
                entries = table.get(key)
                if not isinstance(entries, list) or len(entries) <= ENGLISH:
                    continue
                text = str(entries[ENGLISH])
                lines = font.lines(text, box["width"])
                wide = [w for w in text.split() if font.width(w) > box["width"]]
                high = font.line * len(lines)
                where = texts_folder or font_folder
                # The default pack's own text in its own font is no studio's
                # doing: said, but it fails nothing.
                own = same_font and isinstance(default_table, dict) and \
                    isinstance(default_table.get(key), list) and len(default_table[key]) > ENGLISH and \
                    str(default_table[key][ENGLISH]) == text
                say = (lambda t: notes.append("%s (the default pack's own text): %s" % (TEXTS, t))) if own \
                    else (lambda t: problem(TEXTS, t, where))
                if wide:
                    say("\"%s\" in %s: the word \"%s\" is %.0f wide, the box %d (%s)"
                        % (text, box["box"], wide[0], font.width(wide[0]), box["width"], box["where"]))
                elif high > box["height"] + 0.5:
                    say("\"%s\" in %s: %d lines, %.0f high, the box %d (%s)"
                        % (text, box["box"], len(lines), high, box["height"], box["where"]))

    over = ", ".join(f for f, _ in layers) or default
    for n in notes:
        print("check-pack: note: " + n)
    for p in problems:
        print("check-pack: " + p)
    if problems:
        print("check-pack: %d problems in %s" % (len(problems), over))
        return 1
    print("check-pack: %s: no problems (%d files the game loads)" % (over, len(wanted)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
