#!/usr/bin/python3
"""The storyboard checks on small made-up trees and a made-up pack: each one
passes a picture where it belongs and fails it moved."""

import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import storyboard_checks as sc  # noqa: E402


def node(image, x, y, w, h, sx=1.0, sy=1.0, visible=True, opacity=255, children=()):
    """A sprite anchored at its middle, at (x, y) on the canvas."""
    return {"type": "Sprite", "image": image, "visible": visible, "opacity": opacity,
            "size": [w, h], "rect": [0, 0, w, h], "flip": [False, False],
            "world": [sx, 0.0, 0.0, sy, x - sx * w / 2, y - sy * h / 2],
            "box": [x - sx * w / 2, y - sy * h / 2, sx * w, sy * h], "children": list(children)}


def tree(*nodes):
    return {"ev": "tree", "root": {"type": "Scene", "image": "", "visible": True,
                                   "children": list(nodes)}}


class Pack:
    """A pack of three pictures: a tool with a clear margin, a room and an arm
    whose recipe recorded a "forearm" region."""

    def __init__(self):
        from PIL import Image

        self.dir = tempfile.TemporaryDirectory()
        d = self.dir.name
        tool = Image.new("RGBA", (100, 60), (0, 0, 0, 0))
        tool.paste((200, 50, 50, 255), (20, 10, 80, 50))  # drawn 60 x 40 in the middle
        tool.save(os.path.join(d, "Tool.png"))
        Image.new("RGBA", (768, 1024), (200, 220, 240, 255)).save(os.path.join(d, "Room.png"))
        Image.new("RGBA", (400, 100), (240, 200, 170, 255)).save(os.path.join(d, "Arm.png"))
        os.makedirs(os.path.join(d, ".points"))
        with open(os.path.join(d, ".points", "Arm.png.json"), "w") as fh:
            json.dump({"forearm": {"region": [[[0, 20], [300, 20], [300, 80], [0, 80]]]}}, fh)
        man = os.path.join(d, "manifest", "art")
        os.makedirs(man)
        with open(os.path.join(man, "tools_a.json"), "w") as fh:
            json.dump({"images": {"Tool.png": {"kind": "syringe"}}}, fh)
        with open(os.path.join(man, "scenes.json"), "w") as fh:
            json.dump({"images": {"Room.png": {"kind": "room", "full": True}}}, fh)
        with open(os.path.join(man, "body.json"), "w") as fh:
            json.dump({"images": {"Arm.png": {"kind": "arm"}}}, fh)
        places = os.path.join(d, "placements")
        os.makedirs(places)
        with open(os.path.join(places, "lvl.json"), "w") as fh:
            json.dump([{"what": "stitches on the forearm", "things": ["Stitch*.png"],
                        "onto": "Arm.png", "region": "forearm"},
                       {"what": "bolts once in the zoom view", "things": ["Bolt*.png"],
                        "onto": "Arm.png", "region": "forearm", "parent": "Layer"},
                       {"what": "the lamp's shade off the forearm", "things": ["Lamp*.png"],
                        "point": "shade", "clear": True, "onto": "Arm.png",
                        "region": "forearm"},
                       {"what": "a hook on the skin's lips", "things": ["Hook.png"],
                        "onto": "Skin_*.png", "region": "lips"}], fh)
        # A lamp whose shade its recipe recorded at picture (10, 10); a second
        # one that recorded nothing.
        Image.new("RGBA", (40, 40), (90, 90, 90, 255)).save(os.path.join(d, "Lamp_A.png"))
        Image.new("RGBA", (40, 40), (90, 90, 90, 255)).save(os.path.join(d, "Lamp_B.png"))
        with open(os.path.join(d, ".points", "Lamp_A.png.json"), "w") as fh:
            json.dump({"shade": [10, 10]}, fh)
        # Two skins whose openings differ, named by one pattern.
        for name, x1 in (("Skin_1.png", 100), ("Skin_2.png", 300)):
            Image.new("RGBA", (400, 100), (240, 200, 170, 255)).save(os.path.join(d, name))
            with open(os.path.join(d, ".points", name + ".json"), "w") as fh:
                json.dump({"lips": {"region": [[[0, 0], [x1, 0], [x1, 100], [0, 100]]]}}, fh)
        self.checker = sc.Checker(d, os.path.join(d, "manifest"), places)


class ChecksTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pack = Pack()
        cls.c = cls.pack.checker

    @classmethod
    def tearDownClass(cls):
        cls.pack.dir.cleanup()

    def test_a_tool_is_cut_only_by_its_drawn_part_and_only_standing_still(self):
        room = node("Room.png", 384, 512, 768, 1024)
        # (x of the tool's middle, cut?) the drawn part ends 30 units right of the middle
        cases = [(384, False), (768 - 30, False), (768 - 30 + sc.CUT_SLACK + 4, True),
                 (768 + 10, True), (768 + 45, False)]  # the last: wholly off (parked)
        for x, cut in cases:
            with self.subTest(x=x):
                t = tree(room, node("Tool.png", x, 300, 100, 60))
                found = self.c.cuts(t, t)
                self.assertEqual(bool(found), cut, found)
                if cut:
                    self.assertIn("right edge", found[0]["detail"])
        # Moving in two frames: on its way in, not a cut; hidden: not a cut.
        t1 = tree(room, node("Tool.png", 768 + 10, 300, 100, 60))
        t2 = tree(room, node("Tool.png", 768 + 4, 300, 100, 60))
        self.assertEqual(self.c.cuts(t1, t2), [])
        self.assertEqual(self.c.cuts(tree(node("Tool.png", 778, 300, 100, 60, visible=False))), [])
        hidden_parent = tree({"type": "Node", "image": "", "visible": False,
                              "children": [node("Tool.png", 778, 300, 100, 60)]})
        self.assertEqual(self.c.cuts(hidden_parent), [])
        # Under a background drawn later over the whole canvas it does not
        # show; over it, it does.
        cut = node("Tool.png", 778, 300, 100, 60)
        self.assertEqual(self.c.cuts(tree(cut, room)), [])
        self.assertEqual(len(self.c.cuts(tree(room, cut))), 1)

    def test_the_background_covers_the_canvas_or_says_where_it_leaves_it_bare(self):
        self.assertEqual(self.c.background(tree(node("Room.png", 384, 512, 768, 1024))), [])
        # Raised by 47 units and stretched a little, as the tall layout does.
        raised = tree(node("Room.png", 384, 512 + 47 + 20, 768, 1024, sy=1.04))
        found = self.c.background(raised)
        self.assertEqual(len(found), 1)
        self.assertIn("47 units at the bottom", found[0]["detail"])
        # A taller picture in the same place covers it again.
        self.assertEqual(self.c.background(tree(node("Room.png", 384, 567, 768, 1116, sy=1.04))),
                         [])
        self.assertEqual(self.c.background(tree(node("Tool.png", 384, 512, 100, 60)))[0]["detail"],
                         "no background picture shows")

    def test_a_placed_thing_lands_in_its_targets_region(self):
        arm = node("Arm.png", 384, 400, 400, 100)  # picture x 0..400 -> canvas 184..584
        # region: picture x 0..300, y 20..80 (y down) -> canvas x 184..484, y 370..430
        for x, y, ok in [(300, 400, True), (480, 372, True), (520, 400, False),
                         (300, 440, False)]:
            with self.subTest(x=x, y=y):
                found, rows = self.c.placement("lvl", tree(arm, node("Stitch_1.png", x, y, 10, 10)))
                self.assertEqual(rows, {"stitches on the forearm"})
                self.assertEqual(found == [], ok, found)
        # Flipped, the same canvas point falls on the other end of the picture.
        flipped = dict(arm, flip=[True, False])
        found, _ = self.c.placement("lvl", tree(flipped, node("Stitch_1.png", 220, 400, 10, 10)))
        self.assertNotEqual(found, [])
        # Nothing to check when the target does not show.
        self.assertEqual(self.c.placement("lvl", tree(node("Stitch_1.png", 300, 400, 10, 10))),
                         ([], set()))

    def test_a_row_with_a_parent_counts_only_things_hung_from_it(self):
        arm = node("Arm.png", 384, 400, 400, 100)
        off = node("Bolt_1.png", 520, 400, 10, 10)  # right of the region
        layer = {"type": "Layer", "image": "", "visible": True, "children": [off]}
        # carried by the level itself, the bolt is not checked yet
        found, rows = self.c.placement("lvl", tree(arm, off))
        self.assertEqual((found, rows), ([], set()))
        found, rows = self.c.placement("lvl", tree(arm, layer))
        self.assertEqual(rows, {"bolts once in the zoom view"})
        self.assertEqual(len(found), 1, found)
        on = dict(off, world=node("Bolt_1.png", 300, 400, 10, 10)["world"])
        self.assertEqual(self.c.placement("lvl", tree(arm, dict(layer, children=[on])))[0], [])

    def test_a_clear_row_fails_the_recorded_point_on_the_region(self):
        arm = node("Arm.png", 384, 400, 400, 100)  # forearm: canvas x 184..484, y 370..430
        # Lamp_A's shade point is 10 left and 10 above its middle (y down in
        # the picture: the canvas y is 10 higher)
        for x, y, ok in [(300, 300, True), (300, 400, False), (490, 400, False), (500, 400, True),
                         (300, 435, True)]:
            with self.subTest(x=x, y=y):
                found, rows = self.c.placement("lvl", tree(arm, node("Lamp_A.png", x, y, 40, 40)))
                self.assertEqual(rows, {"the lamp's shade off the forearm"})
                self.assertEqual(found == [], ok, found)
        found, _ = self.c.placement("lvl", tree(arm, node("Lamp_B.png", 300, 300, 40, 40)))
        self.assertEqual(len(found), 1)
        self.assertIn("recorded no point \"shade\"", found[0]["detail"])

    def test_a_pattern_target_is_checked_against_its_own_region(self):
        # Skin_N at (384, 400), 400 x 100: picture x 0..x1 -> canvas 184..184 + x1
        hook = node("Hook.png", 400, 400, 10, 10)  # picture x 216: past Skin_1's 100
        for skin, ok in (("Skin_1.png", False), ("Skin_2.png", True)):
            with self.subTest(skin=skin):
                found, rows = self.c.placement("lvl", tree(node(skin, 384, 400, 400, 100), hook))
                self.assertEqual(rows, {"a hook on the skin's lips"})
                self.assertEqual(found == [], ok, found)

    def test_transforms_go_there_and_back(self):
        n = {"world": [0.0, 1.2, -0.8, 0.0, 300.0, 200.0], "size": [50, 40],
             "rect": [10, 20, 50, 40], "flip": [True, False]}
        for px, py in [(10, 20), (60, 60), (33.5, 41.25)]:
            x, y = sc.to_canvas(n, px, py)
            bx, by = sc.to_picture(n, x, y)
            self.assertAlmostEqual(bx, px, places=4)
            self.assertAlmostEqual(by, py, places=4)


if __name__ == "__main__":
    unittest.main()
