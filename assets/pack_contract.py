#!/usr/bin/env python3
"""Writes docs/PACKS.md, what a studio's pack may hold and must keep, from the
manifest, the levels' working points (tests/assets/points) and the pack
check's text boxes.

    pack_contract.py [--out docs/PACKS.md]

The pictures it shows (docs/images/pack_points.png, docs/images/studio_pack.png)
are drawn by contact_sheet.py; the commands are in the text it writes."""

import argparse
import collections
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)

import check_pack  # noqa: E402
import generate  # noqa: E402

GROUPS = [
    ("shell.json", "Title screen, board, story cards, settings"),
    ("toolkit.json", "Hints shared by the levels"),
    ("knee.json", "Knee level"),
    ("arm.json", "Arm level"),
    ("brain.json", "Head level, main view"),
    ("brain_zoom.json", "Head level, zoom view"),
    ("teeth.json", "Teeth level"),
    ("patients.json", "Patients"),
]

INTRO = """\
# Studio packs

<!-- Written by assets/pack_contract.py from the manifest; run
     python3 assets/pack_contract.py to bring it up to date. -->

A studio can play Merry Mend with its own art, sounds and texts. This page says
what a pack may hold, what each file must keep so that the levels still play,
and how to check a pack before shipping it.

## A pack lies over the default one

A pack is a folder holding only the files a studio changes, under the game's
own file names (spelling and spaces exactly as listed below, misspellings
included). Give it with `--assets`, in the window or headless:

```sh
build/host/merrymend --assets our_pack                      # the window
build/host/merrymend --headless --assets our_pack --script demo/arm.txt
build/host/merrymend --assets base_skin --assets christmas  # the last given is searched first
```

Every file the game loads is looked up in the packs given, the last one first,
then in the default pack (`build/assets`). The log says once, for each file a
pack replaces, which pack it came from (`Pack: "Armview_Bud_Use.png" from
/home/studio/our_pack`), and names files of a pack that the game never loads
(a misspelt name, most often).

Inside a pack, files may be sorted into folders of any depth (`images/`,
`sounds/effects/`...): a file is known by its name alone, so one name may stand
only once in a pack. Hidden files and folders (a name starting with `.`) are
left out. A folder that does not exist, holds no file of the game's pack, or
holds one name twice stops the run at once with the reason (exit 2).

## Colour and alpha

Save pictures as ordinary PNG with straight (not premultiplied) alpha, as paint
programs do; they may sit right next to the default pack's pictures. The
default pack stores its own pictures premultiplied and each of them says so
itself with a private `mmPA` chunk before its image data; a program that
changes a picture drops that chunk (it is marked unsafe to copy), so an edited
default picture is read as straight colour too. Only write that chunk into a
picture whose colour really is premultiplied.

## Checking a pack

```sh
scripts/check-pack our_pack                         # over the default pack
scripts/check-pack base_skin christmas              # a layered set, the last on top
scripts/check-pack --alone our_complete_pack        # a complete pack by itself
```

It lists missing and unreadable files with the reason (JPEG bytes under a
`.png` name, a cut-off PNG, no MP3, a broken property list), pictures whose size
moves a point a level computes from the picture's edges (naming the step),
cut-outs without clear corners, spoken lines longer than their slot, texts that
no longer fit their boxes and text-table keys that are missing or short. It
exits 1 when it finds any of them; notes (a picture of another size where no
point is computed, a file the game never loads) fail nothing. While playing,
the game names the same faults once each in its log: `Texture: image "X.png"
unreadable (JPEG bytes, not PNG)`, `Audio: sound "X.mp3" missing`,
`MultiLanguage.plist: text key "X" not found; it shows empty`.

The contact sheet shows a pack's pictures at their true size, with a red ring
where the levels work:

```sh
python3 assets/contact_sheet.py --pack our_pack --changed --out sheet.png   # what it replaces, beside the default
python3 assets/contact_sheet.py --pack our_pack --out sheet.png             # every tool and patient, as the game sees them
python3 assets/contact_sheet.py --pack our_pack --points --scale 0.5 --out sheet.png
```

## An example

`tests/assets/studio_pack.py DEFAULT_PACK OUT` makes the small studio pack the
tests play every level with: nine pictures with their colours turned round in
`images/`, two sounds in `sounds/effects/` and a text table that tells one
story card differently. Its contact sheet (`--changed --scale 0.5`):

![a studio pack beside the default pictures](images/studio_pack.png)
"""

POINTS = """\
## Working points

Where a level works with a part of a tool (a needle's tip, a nozzle, a lens),
it computes that point from the edges of the picture's box: a picture drawn
larger, smaller or in another shape moves the point, and the step then misses
its target (or cannot be done at all). Keep these pictures at their size and
draw the working part where the point is. Points are in picture pixels from the
top-left corner; the rule is the level's own.

![the pictures a level computes points from, their points ringed](images/pack_points.png)

| Picture | Size | Part | Point | The level's rule |
|---|---|---|---|---|
"""


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(ROOT, "docs", "PACKS.md"))
    a = ap.parse_args(argv)
    m = generate.load_manifest(generate.MANIFEST_DIR)
    rows = check_pack.point_rows()
    out = [INTRO, POINTS]
    images = m["images"]
    for name in sorted(rows):
        size = images.get(name, {}).get("size", ["?", "?"])
        for r in rows[name]:
            out.append("| `%s` | %s x %s | %s | (%s, %s) | %s |\n" % (
                name, size[0], size[1], r["part"], r["at"][0], r["at"][1], r["level"].replace("|", "\\|")))

    out.append("\n## Spoken lines and their slots\n\n"
               "A level stops these lines after the seconds given: a studio's line must end by then\n"
               "(the pack check measures it). Every other sound may be of any length.\n\n"
               "| Sound | Slot (s) | Words |\n|---|---|---|\n")
    for name, r in sorted(m["sounds"].items()):
        if "fit" in r:
            out.append("| `%s` | %.2f | %s |\n" % (name, r["fit"], r.get("text", "")))

    out.append("\n## Text boxes\n\n"
               "Texts come from `MultiLanguage.plist`: one key per text, 55 languages each, the\n"
               "English one (entry 14) shown. A key that is missing or has fewer entries shows\n"
               "empty. Each text must fit its box in the pack's font (the pack check lays them out\n"
               "as the game does: words wrapped at the box's width, one line height a line).\n\n"
               "| Box | Font | Size | Box (w x h) | Keys |\n|---|---|---|---|---|\n")
    for box in check_pack.TEXT_BOXES:
        keys = "the 16 story sentences (the table's first 16 keys)" if box["keys"] == "stories" else \
            ", ".join('"%s"' % k for k in box["keys"])
        out.append("| %s | `%s` | %d | %d x %d | %s |\n" % (box["box"], box["font"], box["size"], box["width"],
                                                       box["height"], keys))

    out.append("\n## Every file a pack may replace\n\n"
               "Sizes are in pixels. A *cut-out* must have clear (transparent) corners, or it shows\n"
               "in a box; a *full* picture fills its box (rooms, panels). Pictures not listed under\n"
               "working points may change size: they show at their own size.\n")
    by_group = collections.defaultdict(list)
    for name, r in images.items():
        by_group[r.get("group")].append(name)
    known = [g for g, _ in GROUPS]
    for group, title in GROUPS + [(g, g) for g in sorted(by_group) if g not in known]:
        names = sorted(by_group.get(group, []))
        if not names:
            continue
        out.append("\n### %s: pictures (%d)\n\n| Picture | Size | Kind |\n|---|---|---|\n" % (title, len(names)))
        for name in names:
            r = images[name]
            art = r.get("art", {})
            kind = "full" if art.get("full") else "cut-out"
            if name in rows:
                kind += ", working points"
            if art.get("tinted") == "hair":
                kind += ", drawn pale: the level tints it in each child's hair colour"
            out.append("| `%s` | %d x %d | %s |\n" % (name, r["size"][0], r["size"][1], kind))
    out.append("\n### Sounds (%d, MP3)\n\n| Sound | Kind |\n|---|---|\n" % len(m["sounds"]))
    for name, r in sorted(m["sounds"].items()):
        kind = r.get("kind", "effect")
        if kind == "speech":
            kind = "spoken by the %s: \"%s\"" % (r.get("voice", "narrator"), r.get("text", name[:-4]))
        out.append("| `%s` | %s |\n" % (name, kind))
    out.append("\n### Particles, skeletons, fonts and texts\n\n| File | What |\n|---|---|\n")
    for name, r in sorted(m["particles"].items()):
        out.append("| `%s` | particle emitter (property list), texture `%s` |\n"
                   % (name, r.get("textureFileName", "")))
    for name, r in sorted(m["skeletons"].items()):
        out.append("| `%s.json`, `%s.atlas`, `%s` | skeleton, its atlas and its page: a new page keeps the "
                   "page size and the places the atlas cuts its parts from |\n"
                   % (name, name, r.get("page", name + ".png")))
    for name in sorted(m["fonts"]):
        out.append("| `%s` | TrueType font |\n" % name)
    for name in sorted(m["plists"]):
        out.append("| `%s` | the text table (property list: key to 55 strings) |\n" % name)
    text = "".join(out)
    with open(a.out, "w", encoding="utf-8") as fh:
        fh.write(text)
    print("pack_contract: %s (%d lines)" % (a.out, text.count("\n")))


if __name__ == "__main__":
    main()
