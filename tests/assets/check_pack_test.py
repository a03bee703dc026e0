#!/usr/bin/env python3
"""scripts/check-pack against the default pack (clean), the studio pack of
studio_pack.py (clean) and small broken packs, one mistake each, each caught
by name with its reason and nothing else reported.

    check_pack_test.py DEFAULT_PACK
"""

import io
import os
import plistlib
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import studio_pack  # noqa: E402
from PIL import Image  # noqa: E402

PACK = None
CHECK = os.path.join(ROOT, "scripts", "check-pack")
TEXTS = "MultiLanguage.plist"


def check(*packs, alone=False):
    cmd = [CHECK, "--default", PACK] + (["--alone"] if alone else []) + list(packs)
    r = subprocess.run(cmd, capture_output=True, text=True, timeout=300)
    found = [l[len("check-pack: "):] for l in r.stdout.splitlines()
             if l.startswith("check-pack: ") and not l.startswith("check-pack: note: ")
             and " problems in " not in l and ": no problems (" not in l]
    return r.returncode, found, r.stdout + r.stderr


def straight(name):
    """A default picture with straight colour, as a paint program has it."""
    with Image.open(os.path.join(PACK, name)) as img:
        return Image.frombytes("RGBa", img.size, img.convert("RGBA").tobytes()).convert("RGBA")


def texts():
    with open(os.path.join(PACK, TEXTS), "rb") as fh:
        return plistlib.load(fh)


def put_texts(folder, table):
    with open(os.path.join(folder, TEXTS), "wb") as fh:
        plistlib.dump(table, fh)


def jpeg_under_png(folder):
    buf = io.BytesIO()
    straight("Armview_Bud_Use.png").convert("RGB").save(buf, format="JPEG")
    with open(os.path.join(folder, "Armview_Bud_Use.png"), "wb") as fh:
        fh.write(buf.getvalue())


def cut_off_png(folder):
    with open(os.path.join(PACK, "Kneeview_Cotton.png"), "rb") as fh:
        data = fh.read()
    with open(os.path.join(folder, "Kneeview_Cotton.png"), "wb") as fh:
        fh.write(data[: len(data) // 2])


def bigger_tweezers(folder):
    img = straight("Armview_Open_Twiz.png")
    img.resize((img.width * 6 // 5, img.height * 6 // 5)).save(os.path.join(folder, "Armview_Open_Twiz.png"))


def reshaped_marker(folder):
    img = straight("ArmView_Marker_Use.png")
    img.resize((img.width, img.height * 3 // 2)).save(os.path.join(folder, "ArmView_Marker_Use.png"))


def tool_without_alpha(folder):
    straight("ZoomView_Laser.png").convert("RGB").save(os.path.join(folder, "ZoomView_Laser.png"))


def long_prompt(folder):
    # The long story reading under a prompt's name that the level cuts at 1.2 s.
    shutil.copyfile(os.path.join(PACK, "Story_View_1_Character_1.mp3"), os.path.join(folder, "USE THE CUTTER .mp3"))


def picture_under_mp3(folder):
    shutil.copyfile(os.path.join(PACK, "MS_play.png"), os.path.join(folder, "Boy_Happy.mp3"))


def renamed_key(folder):
    t = texts()
    t["knee operation"] = t.pop("knee surgery")
    put_texts(folder, t)


def short_list(folder):
    t = texts()
    t["arm surgery"] = t["arm surgery"][:5]
    put_texts(folder, t)


def long_story(folder):
    t = texts()
    key = studio_pack.STORY_KEY
    t[key][13] = ("He was riding his new red bicycle down the long hill behind the school when a dog ran "
                  "out and he fell and hurt his arm very badly.")
    put_texts(folder, t)


# (mistake, the file named, words its line must hold)
BROKEN = [
    (jpeg_under_png, "Armview_Bud_Use.png", "unreadable (JPEG bytes, not PNG)"),
    (cut_off_png, "Kneeview_Cotton.png", "unreadable (a damaged or cut-off PNG"),
    (bigger_tweezers, "Armview_Open_Twiz.png", "it would move: tips (ArmView_MainSteps.cpp StepTweezers"),
    (reshaped_marker, "ArmView_Marker_Use.png", "ArmView_Zoom.cpp"),
    (tool_without_alpha, "ZoomView_Laser.png", "a cut-out without alpha"),
    (long_prompt, "USE THE CUTTER .mp3", "the level gives this line 1.20 s and stops it then"),
    (picture_under_mp3, "Boy_Happy.mp3", "unreadable (PNG bytes, not MP3)"),
    (renamed_key, TEXTS, 'text key "knee surgery" not found'),
    (short_list, TEXTS, 'text key "arm surgery" has 5 of its 55 languages'),
    (long_story, TEXTS, "in the story card's sentence: "),
]


class CheckPack(unittest.TestCase):
    def test_the_default_pack_and_a_studio_pack_are_clean(self):
        code, found, out = check(PACK)
        self.assertEqual((code, found), (0, []), out)
        with tempfile.TemporaryDirectory() as tmp:
            studio_pack.make(PACK, tmp)
            code, found, out = check(tmp)
            self.assertEqual((code, found), (0, []), out)
        # A studio that starts from a whole copy of the default pack.
        with tempfile.TemporaryDirectory() as tmp:
            copy = os.path.join(tmp, "copy")
            shutil.copytree(PACK, copy)
            code, found, out = check(copy)
            self.assertEqual((code, found), (0, []), out)

    def test_each_mistake_is_caught_by_name_and_nothing_else(self):
        for make, name, words in BROKEN:
            with self.subTest(mistake=make.__name__), tempfile.TemporaryDirectory() as tmp:
                make(tmp)
                code, found, out = check(tmp)
                self.assertEqual(code, 1, out)
                self.assertEqual(len(found), 1, out)
                self.assertTrue(found[0].startswith(name + " (" + tmp + ")"), found[0])
                self.assertIn(words, found[0])

    def test_a_wider_font_runs_the_default_stories_off_their_card(self):
        wide = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"  # fonts-dejavu-core (scripts/setup)
        with tempfile.TemporaryDirectory() as tmp:
            shutil.copyfile(wide, os.path.join(tmp, "Gabriola.ttf"))
            code, found, out = check(tmp)
            self.assertEqual(code, 1, out)
            self.assertTrue(found, out)
            for line in found:
                self.assertIn("in the story card's sentence: ", line)

    def test_a_layered_set_is_checked_as_the_game_reads_it(self):
        with tempfile.TemporaryDirectory() as lower, tempfile.TemporaryDirectory() as upper:
            jpeg_under_png(lower)
            # The pack given last mends the picture the lower one broke.
            os.makedirs(os.path.join(upper, "images"))
            straight("Armview_Bud_Use.png").save(os.path.join(upper, "images", "Armview_Bud_Use.png"))
            self.assertEqual(check(lower)[0], 1)
            code, found, out = check(lower, upper)
            self.assertEqual((code, found), (0, []), out)
            code, found, out = check(upper, lower)
            self.assertEqual(code, 1, out)

    def test_a_complete_pack_alone_names_what_it_lacks_and_folders_that_are_no_pack_stop_it(self):
        with tempfile.TemporaryDirectory() as tmp:
            shutil.copyfile(os.path.join(PACK, "MS_play.png"), os.path.join(tmp, "MS_play.png"))
            code, found, out = check(tmp, alone=True)
            self.assertEqual(code, 1, out)
            self.assertIn("Armview_Bud_Use.png: missing", found)
            self.assertNotIn("MS_play.png: missing", found)
            for folder, says in [(os.path.join(tmp, "nothing"), "does not exist"),
                                 (os.path.join(tmp, "MS_play.png"), "is no folder")]:
                code, _, out = check(folder)
                self.assertEqual(code, 2, out)
                self.assertIn(says, out)


class PackContract(unittest.TestCase):
    def test_docs_packs_is_what_the_manifest_says(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "PACKS.md")
            subprocess.run([sys.executable, os.path.join(ROOT, "assets", "pack_contract.py"), "--out", out],
                           check=True, capture_output=True)
            with open(out, encoding="utf-8") as fh, \
                    open(os.path.join(ROOT, "docs", "PACKS.md"), encoding="utf-8") as doc:
                self.assertEqual(fh.read(), doc.read(),
                                 "docs/PACKS.md is out of date: run python3 assets/pack_contract.py")


class ContactSheet(unittest.TestCase):
    """The contact sheet draws a partial pack over the default one, and one
    alone, without falling over what it lacks."""

    def sheet(self, *args):
        with tempfile.TemporaryDirectory() as out:
            path = os.path.join(out, "sheet.png")
            r = subprocess.run([sys.executable, os.path.join(ROOT, "assets", "contact_sheet.py"),
                                "--default", PACK, "--out", path] + list(args),
                               capture_output=True, text=True, timeout=300)
            self.assertEqual(r.returncode, 0, r.stderr)
            with Image.open(path) as img:
                return r.stdout, img.size

    def test_a_studio_pack_over_the_default_and_alone(self):
        with tempfile.TemporaryDirectory() as tmp:
            bigger_tweezers(tmp)
            out, (w, h) = self.sheet("--pack", tmp, "--changed")
            self.assertIn("1 pictures, 0 patients", out)
            # At true size: the default tweezers and the bigger ones side by side.
            self.assertGreater(h, 288)
            out, _ = self.sheet("--pack", tmp, "--alone", "--scale", "0.25")
            self.assertIn("contact sheet: 1 pictures", out)


if __name__ == "__main__":
    PACK = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
