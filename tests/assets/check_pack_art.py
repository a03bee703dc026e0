#!/usr/bin/env python3
"""Checks the drawn default pack against its manifest and the levels.

    check_pack_art.py PACK_DIR

- every picture of the manifest is drawn by an art recipe (no labelled
  placeholder boxes are left), and no picture is blank unless it is an
  unseen probe;
- cut-outs (everything but full-bleed backgrounds and panels) have clear
  corners, so they sit on the scene without a box around them;
- the parts the levels work with (a needle's tip, a nozzle, a lens) were
  drawn where the levels' code computes them: tests/assets/points/*.json
  gives each level's point in picture pixels, the generator recorded where
  the recipe drew the part in PACK/.points/;
- drawing again gives the same bytes, and a second run of the generator
  over a current pack redraws nothing.
"""

import glob
import io
import json
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "assets"))

import generate  # noqa: E402
from PIL import Image  # noqa: E402

PACK = None


def manifest():
    if not hasattr(manifest, "cache"):
        manifest.cache = generate.load_manifest(generate.MANIFEST_DIR)
    return manifest.cache


def is_full_bleed(name, recipe):
    """Backgrounds and panels fill their whole box on purpose."""
    return bool(recipe["art"].get("full"))


class DrawnPack(unittest.TestCase):
    def test_every_picture_has_an_art_recipe(self):
        m = manifest()
        plain = sorted(n for n, r in m["images"].items() if "art" not in r)
        for s, r in m["skeletons"].items():
            plain += ["%s/%s" % (s, sl["name"]) for sl in r["slots"] if sl.get("draw") and "art" not in sl["draw"]]
        self.assertEqual(plain, [], "pictures still drawn as labelled boxes")

    def test_pictures_are_not_blank_and_cut_outs_have_clear_corners(self):
        blank, boxed = [], []
        for name, r in manifest()["images"].items():
            if "art" not in r:
                continue
            img = Image.open(os.path.join(PACK, name)).convert("RGBA")
            alpha = img.getchannel("A")
            if r["art"]["kind"] == "blank":
                continue
            if alpha.getbbox() is None:
                blank.append(name)
                continue
            w, h = img.size
            corners = [alpha.getpixel(p) for p in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1))]
            if not is_full_bleed(name, r) and min(corners) > 0:
                boxed.append(name)
        self.assertEqual(blank, [], "pictures with nothing drawn")
        self.assertEqual(boxed, [], "cut-outs drawn with a box around them (mark backgrounds \"full\")")

    def test_working_parts_are_where_the_levels_use_them(self):
        rows = []
        for path in sorted(glob.glob(os.path.join(HERE, "points", "*.json"))):
            with open(path, encoding="utf-8") as fh:
                rows += [(os.path.basename(path), row) for row in json.load(fh)]
        self.assertTrue(rows, "no tool points to check")
        images = manifest()["images"]
        for table, row in rows:
            with self.subTest(image=row["image"], part=row["part"]):
                self.assertIn(row["image"], images, "%s names no picture" % table)
                recorded_path = os.path.join(PACK, ".points", row["image"] + ".json")
                self.assertTrue(os.path.exists(recorded_path), "the recipe recorded no points")
                with open(recorded_path, encoding="utf-8") as fh:
                    recorded = json.load(fh)
                self.assertIn(row["part"], recorded, "the recipe did not record its %s" % row["part"])
                (x, y), (ex, ey) = recorded[row["part"]], row["at"]
                within = row.get("within", 3)
                self.assertLessEqual(max(abs(x - ex), abs(y - ey)), within,
                                     "%s drawn at (%g, %g), %s uses (%g, %g)" % (row["part"], x, y, row["level"], ex, ey))

    def test_drawing_again_gives_the_same_bytes(self):
        jobs = [j for j in generate.build_jobs(manifest()) if j[0] == "image" and "art" in j[2]]
        self.assertTrue(jobs)
        differ = []
        for _, (name,), recipe, _ in jobs[:: max(1, len(jobs) // 150)]:
            img, _ = generate.picture(recipe)
            out = io.BytesIO()
            generate.save_picture(img, out)
            with open(os.path.join(PACK, name), "rb") as fh:
                if fh.read() != out.getvalue():
                    differ.append(name)
        self.assertEqual(differ, [])

    def test_a_current_pack_is_not_redrawn(self):
        res = subprocess.run([sys.executable, os.path.join(ROOT, "assets", "generate.py"), "--out", PACK],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.assertEqual(res.returncode, 0, res.stdout)
        self.assertIn(" 0 regenerated", res.stdout)


if __name__ == "__main__":
    PACK = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
