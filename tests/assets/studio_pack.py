#!/usr/bin/env python3
"""Makes a small studio pack over the default one, as a studio would: a dozen
changed files sorted into folders, its pictures saved by an ordinary paint
library with straight colour.

    studio_pack.py DEFAULT_PACK OUT_DIR

The pictures are the default ones with their colours turned round (red
takes green's value, green blue's, blue red's; same size, so
every working point stays where the levels compute it); two sounds are other
sounds of the pack under their names; the text table tells one story card
differently. The tests play every level demo over it, and the pack notes
show its contact sheet."""

import os
import plistlib
import shutil
import sys

from PIL import Image

PICTURES = [
    "MS_play.png",
    "Armview_Bud_Use.png",
    "Armview_Open_Twiz.png",
    "Kneeview_Plucker-use_1.png",
    "Kneeview_Cotton.png",
    "2_Scissors_Front.png",
    "1_Twizzers_use_1.png",
    "TeethView_Main_Tool_Cleaner_Use.png",
    "ZoomView_Laser.png",
]
# Each sound by another of the pack's sounds.
SOUNDS = {"Tap Button.mp3": "Boy_Tap.mp3", "REMOVE THE THORNS .mp3": "USE WATER .mp3"}
TEXTS = "MultiLanguage.plist"
# The story sentence this pack tells differently.
STORY_KEY = "She slipped in the garden and her arm got injured."
STORY_TEXT = "She fell off her bike in the garden and hurt her arm."
ENGLISH = 13


def make(default_pack, out_dir):
    """Writes the pack; returns the names of the files it changes."""
    images = os.path.join(out_dir, "images")
    sounds = os.path.join(out_dir, "sounds", "effects")
    os.makedirs(images, exist_ok=True)
    os.makedirs(sounds, exist_ok=True)
    for name in PICTURES:
        with Image.open(os.path.join(default_pack, name)) as img:
            img.load()
            # The default pack's pictures hold premultiplied colour: undone
            # here, then the colours turn round.
            pixels = Image.frombytes("RGBa", img.size, img.convert("RGBA").tobytes()).convert("RGBA")
            r, g, b, a = pixels.split()
            Image.merge("RGBA", (g, b, r, a)).save(os.path.join(images, name))
    for name, source in SOUNDS.items():
        shutil.copyfile(os.path.join(default_pack, source), os.path.join(sounds, name))
    with open(os.path.join(default_pack, TEXTS), "rb") as fh:
        table = plistlib.load(fh)
    table[STORY_KEY][ENGLISH] = STORY_TEXT
    with open(os.path.join(out_dir, TEXTS), "wb") as fh:
        plistlib.dump(table, fh)
    return PICTURES + list(SOUNDS) + [TEXTS]


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    names = make(sys.argv[1], sys.argv[2])
    print("studio_pack: %d files in %s" % (len(names), sys.argv[2]))
