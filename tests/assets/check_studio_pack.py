#!/usr/bin/env python3
"""Plays the game with a studio's pack laid over the default one.

    check_studio_pack.py EXE DEFAULT_PACK [--window] [--levels arm,knee,...]

- a pack of a dozen changed files (studio_pack.py: pictures with straight
  colour in images/, sounds in sounds/effects/, the text table) plays every
  level demo to its end, and the log names each changed file with the pack
  it came from, once;
- the pack given last is searched first;
- a folder that does not exist, an empty one, one holding none of the game's
  files and one holding a name twice each stop the run at once with the
  reason and a non-zero exit.

With --window the window host plays instead (under a display such as
xvfb-run's)."""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "game"))
sys.path.insert(0, HERE)

import check_level_demo  # noqa: E402
import studio_pack  # noqa: E402

LEVELS = ["arm", "knee", "brain", "teeth"]


def fail(message):
    print("check_studio_pack: " + message, file=sys.stderr)
    sys.exit(1)


def logged(lines):
    return [l["text"] for l in lines if l.get("ev") == "log"]


def play(exe, level, window, packs):
    lines = check_level_demo.run(exe, os.path.join(ROOT, "demo", level + ".txt"), window, packs)
    check_level_demo.check(lines, level)
    return lines


def short_run(exe, window, tmp, packs, trace=None):
    """A run of a few seconds of the title screen over `packs`."""
    if window:
        script = os.path.join(tmp, "wait.txt")
        with open(script, "w") as fh:
            fh.write("wait 5\n")
        cmd = [exe, "--script", script, "--quit-after-script", "--fast", "--size", "384x512",
               "--data", os.path.join(tmp, "data")]
    else:
        cmd = [exe, "--headless", "--seconds", "5"]
    if trace:
        cmd += ["--trace", trace]
    for p in packs:
        cmd += ["--assets", p]
    return subprocess.run(cmd, capture_output=True, text=True, timeout=120)


def refused(exe, window, tmp, packs, says):
    r = short_run(exe, window, tmp, packs)
    if r.returncode == 0:
        fail("%s was taken as a pack" % packs[-1])
    if says not in r.stderr:
        fail("the run over %s did not say %r: %s" % (packs[-1], says, r.stderr[-500:]))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("exe")
    ap.add_argument("default_pack")
    ap.add_argument("--window", action="store_true")
    ap.add_argument("--levels", default=",".join(LEVELS))
    a = ap.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        studio = os.path.join(tmp, "studio")
        changed = studio_pack.make(a.default_pack, studio)
        if len(changed) < 12:
            fail("the studio pack changes only %d files" % len(changed))

        named = {}
        for level in a.levels.split(","):
            for text in logged(play(a.exe, level, a.window, [studio])):
                if text.startswith('Pack: "'):
                    name, _, pack = text[len('Pack: "'):].partition('" from ')
                    named.setdefault(name, []).append((level, pack))
            print("check_studio_pack: %s played to its end over the studio pack" % level)
        for name in changed:
            if name not in named and a.levels == ",".join(LEVELS):
                fail("%s of the studio pack was never used" % name)
        for name, seen in named.items():
            if name not in changed:
                fail("%s was said to come from %s, which does not hold it" % (name, seen[0][1]))
            levels = [lv for lv, _ in seen]
            if len(set(levels)) != len(levels):
                fail("%s was named more than once in one run" % name)
            if any(pack != studio for _, pack in seen):
                fail("%s came from %s, not the studio pack" % (name, seen[0][1]))

        # A second pack given after the first is searched first.
        over = os.path.join(tmp, "over")
        os.makedirs(over)
        shutil.copyfile(os.path.join(studio, "images", "MS_play.png"), os.path.join(over, "MS_play.png"))
        trace = os.path.join(tmp, "t.jsonl")
        r = short_run(a.exe, a.window, tmp, [studio, over], trace)
        if r.returncode != 0:
            fail("two packs: exit %d: %s" % (r.returncode, r.stderr[-500:]))
        with open(trace, encoding="utf-8") as fh:
            texts = logged(json.loads(t) for t in fh if t.strip())
        if 'Pack: "MS_play.png" from ' + over not in texts:
            fail("the pack given last was not searched first: %s" % [t for t in texts if "Pack" in t])

        # Folders that are no pack.
        empty = os.path.join(tmp, "empty")
        os.makedirs(empty)
        strangers = os.path.join(tmp, "strangers")
        os.makedirs(strangers)
        with open(os.path.join(strangers, "readme.txt"), "w") as fh:
            fh.write("our art\n")
        twice = os.path.join(tmp, "twice")
        for sub in ("old", "new"):
            os.makedirs(os.path.join(twice, sub))
            shutil.copyfile(os.path.join(studio, "images", "MS_play.png"), os.path.join(twice, sub, "MS_play.png"))
        refused(a.exe, a.window, tmp, [os.path.join(tmp, "nothing")], "does not exist")
        refused(a.exe, a.window, tmp, [studio, empty], "holds no file of the game's pack (it is empty)")
        refused(a.exe, a.window, tmp, [strangers], "none of its 1 files has the name of a file the game loads")
        refused(a.exe, a.window, tmp, [twice], "holds MS_play.png twice")
    print("check_studio_pack: %d changed files named from their pack; wrong folders refused" % len(changed))


if __name__ == "__main__":
    main()
