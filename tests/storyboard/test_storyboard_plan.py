#!/usr/bin/python3
"""The storyboard's moments and the script it plays: each step's start, use
and end where the touches say, looks put in whole frames so the demo keeps
its timing, and the second look only where no touch comes in between."""

import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "scripts"))
import storyboard as sb  # noqa: E402

DEMO = """# a made-up demo
wait 3.199990
down 100 100
move 110 100
wait 0.5
up 110 100
wait 2.0
tap 300 300
wait 0.1
down 10 10
up 10 10
wait 1.0
dump
"""


def commands(text):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as fh:
        fh.write(text)
    try:
        return sb.read_script(fh.name)
    finally:
        os.remove(fh.name)


def frames_of(script_text):
    """Frame at which each non-wait line of a script runs."""
    t, out = 0, []
    for line in script_text.splitlines():
        word = line.split()[0]
        if word == "wait":
            t += sb.wait_frames(float(line.split()[1]))
        else:
            out.append((t, line))
            if word == "tap":
                t += 1
    return t, out


class PlanTest(unittest.TestCase):
    def test_steps_start_in_use_and_end_where_the_touches_are(self):
        cmds = commands(DEMO)
        self.assertEqual([c.kind for c in cmds if c.kind != "wait"],
                         ["down", "move", "up", "tap", "down", "up"], "the demo's own dump is left out")
        moments = sb.plan(cmds, [(100, "story card")])
        got = [(m.frame, m.step, m.what, m.labels) for m in moments]
        self.assertEqual(got, [
            (100, 0, "", ["story card"]),  # before the first step: a key moment only
            (192, 1, "start", []),
            (222, 1, "in use", []),  # held 0.5 s
            (312, 1, "end", []),  # 1.5 s after lifting, before the next touch
            (342, 2, "start", []),  # the tap: no use, and the next touch is too close for an end
            (349, 3, "start", []),
            (409, 3, "end", ["last frame"]),  # a tap-like touch ends 1 s later, at the last frame
        ])

    def test_looks_go_in_whole_frames_and_keep_the_demos_timing(self):
        cmds = commands(DEMO)
        moments = sb.plan(cmds)
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "s.txt")
            sb.write_script(cmds, [(m.frame, ["dump", "screenshot %d.png" % m.frame])
                                   for m in moments], path)
            with open(path) as fh:
                text = fh.read()
        total, lines = frames_of(text)
        self.assertEqual(total, cmds[-1].start + cmds[-1].frames, "the same length")
        touches = [(t, l) for t, l in lines if l.split()[0] in ("down", "move", "up", "tap")]
        self.assertEqual(touches, [(c.start, c.line) for c in cmds
                                   if c.kind in ("down", "move", "up", "tap")])
        shots = [(t, l) for t, l in lines if l.startswith("screenshot")]
        self.assertEqual(shots, [(m.frame, "screenshot %d.png" % m.frame) for m in moments])
        # A look at a step's start comes before its touch in the same frame.
        order = [l for _, l in lines]
        self.assertLess(order.index("screenshot 192.png"), order.index("down 100 100"))

    def test_a_second_look_only_across_frames_without_touches(self):
        cmds = commands(DEMO)
        self.assertEqual(sb.quiet_neighbour(cmds, 192), 190)   # waiting before the down
        self.assertEqual(sb.quiet_neighbour(cmds, 343), 345)   # the tap's frame is just before
        self.assertEqual(sb.quiet_neighbour(cmds, 349), 347)
        self.assertIsNone(sb.quiet_neighbour(commands("tap 1 1\ntap 2 2\ntap 3 3\n"), 1))


if __name__ == "__main__":
    unittest.main()
