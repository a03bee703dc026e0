#!/usr/bin/env python3
"""Lets the monkey (`merrymend --headless --monkey`) loose in one level: the
run goes from launch through the title and the board into the level, then
plays SECONDS of random child input from there, for each seed. It passes
when every run ends cleanly (no crash, no sanitizer report, no runner error,
the level only ever left by the back key or the settings panel) and the
level was entered.

    check_monkey.py EXE LEVEL SECONDS SEED...   (LEVEL: arm, knee, brain, teeth)
    check_monkey.py --stay EXE LEVEL SECONDS SEED...

With --stay the monkey is kept in the level (`--monkey-stay`): the run then
also fails when the title screen or the board comes back after the level.
"""
import json
import os
import subprocess
import sys
import tempfile

PICTURES = {
    "knee": ("LevelScreen_KneeView.png", "KneeView"),
    "arm": ("LevelScreen_ArmView.png", "ArmView"),
    "brain": ("LevelScreen_BrainView.png", "headSurgery2"),
    "teeth": ("LevelScreen_MouthView.png", "TeethView"),
}


def fail(message):
    print("check_monkey: " + message, file=sys.stderr)
    sys.exit(1)


def main():
    args = sys.argv[1:]
    stay = args[0] == "--stay"
    if stay:
        args = args[1:]
    exe, level, seconds, seeds = args[0], args[1], args[2], args[3:]
    picture, layer = PICTURES[level]
    with tempfile.TemporaryDirectory() as tmp:
        script = os.path.join(tmp, "to_the_level.txt")
        with open(script, "w", encoding="utf-8") as f:
            f.write("wait 3.2\ntap @MS_play.png\nwait 3\ntap @%s\nwait 3\n" % picture)
        for seed in seeds:
            trace = os.path.join(tmp, "trace.jsonl")
            r = subprocess.run([exe, "--headless", "--script", script, "--monkey", seconds,
                                "--seed", seed, "--language", "en"]
                               + (["--monkey-stay", "--trace", trace] if stay else []),
                               capture_output=True, text=True, timeout=1200)
            said = [l for l in r.stderr.splitlines() if l.startswith("merrymend:")]
            if r.returncode != 0:
                fail("seed %s: the run exited with %d:\n%s" %
                     (seed, r.returncode, "\n".join(said + r.stderr.splitlines()[-40:])))
            summary = [l for l in said if "monkey:" in l]
            if not summary or layer not in summary[0]:
                fail("seed %s: the monkey never played in %s: %s" % (seed, layer, said))
            if stay:
                scenes = []
                with open(trace, encoding="utf-8") as f:
                    for line in f:
                        if '"scene"' in line:
                            event = json.loads(line)
                            if event.get("ev") == "scene":
                                scenes.append(event["layer"])
                after = scenes[scenes.index(layer):] if layer in scenes else []
                left = [s for s in after if s in ("MainScreen", "LevelScreen")]
                if not after or left:
                    fail("seed %s: kept in %s, the monkey still reached %s" % (seed, layer, left))
            print("check_monkey: %s seed %s: %s" % (level, seed, summary[0]))


if __name__ == "__main__":
    main()
