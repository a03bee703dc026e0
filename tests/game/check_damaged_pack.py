#!/usr/bin/env python3
"""Plays a demo on a damaged copy of the pack and checks that play goes on.

The copy is a directory of links to the generated pack's files, with the
damaged files written in their place. Each case names the demo, the damage,
the screens the demo must still reach and the log lines that must appear
exactly once (a damaged file is reported once, not on every use).

    check_damaged_pack.py MERRYMEND PACK DEMO_DIR [CASE ...]"""
import json
import os
import subprocess
import sys
import tempfile


def cut_in_half(path):
    data = open(path, "rb").read()
    os.unlink(path)
    with open(path, "wb") as f:
        f.write(data[: len(data) // 2])


def particle_file(keys):
    """A particle description with the given keys changed."""
    def damage(path):
        text = open(path, encoding="utf-8").read()
        os.unlink(path)
        for key, value in keys.items():
            start = text.index("<key>%s</key>" % key)
            value_start = text.index("<", start + len("<key>%s</key>" % key))
            value_end = text.index(">", text.index("</", value_start)) + 1
            text = text[:value_start] + value + text[value_end:]
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    return damage


SHELL_SCREENS = ["SplashScreen", "MainScreen", "LevelScreen",
                 "KneeView", "LevelScreen", "ArmView", "LevelScreen",
                 "headSurgery2", "LevelScreen", "TeethView", "LevelScreen", "MainScreen"]
BOARD = ["LevelScreen_KneeView.png", "LevelScreen_ArmView.png",
         "LevelScreen_BrainView.png", "LevelScreen_MouthView.png"]

CASES = {
    # The title's play button and the board's four pictures cut in half:
    # each keeps the size its header gives, so every one can still be tapped.
    "cut-buttons": {
        "demo": "shell.txt",
        "damage": {name: cut_in_half for name in ["MS_play.png"] + BOARD},
        "screens": SHELL_SCREENS,
        "once": ['cannot decode image "%s"' % n for n in ["MS_play.png"] + BOARD],
    },
}
# Every particle file of the pack emitting without end (or for ever, as
# good as) from a pool of a billion particles: the head demo still plays
# through, each file's out-of-range numbers logged once.
for duration in ["-1", "inf", "1e30"]:
    CASES["endless-particles" + duration] = {
        "demo": "brain.txt",
        "particles": {"duration": "<real>%s</real>" % duration,
                      "maxParticles": "<real>1e9</real>"},
        "once": ["Particle file ToolCompleteParticle.plist: maxParticles 1e+09 is out of range",
                 "Particle file ScissorPartical.plist: maxParticles 1e+09 is out of range"]
                + ([] if duration == "-1" else
                   ["Particle file ToolCompleteParticle.plist: duration %s is out of range"
                    % ("inf" if duration == "inf" else "1e+30")]),
    }


def run_case(merrymend, pack, demos, name, case):
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, "pack")
        os.mkdir(copy)
        for entry in os.listdir(pack):
            os.symlink(os.path.join(pack, entry), os.path.join(copy, entry))
        damages = dict(case.get("damage", {}))
        if "particles" in case:
            for entry in os.listdir(pack):
                if entry.endswith(".plist") and "<key>maxParticles</key>" in open(
                        os.path.join(pack, entry), encoding="utf-8", errors="replace").read():
                    damages[entry] = particle_file(case["particles"])
        for file, damage in damages.items():
            target = os.path.join(copy, file)
            os.unlink(target)
            with open(os.path.join(pack, file), "rb") as src, open(target, "wb") as dst:
                dst.write(src.read())
            damage(target)
        trace = os.path.join(tmp, "trace.jsonl")
        run = subprocess.run(
            [merrymend, "--headless", "--script", os.path.join(demos, case["demo"]),
             "--assets", copy, "--trace", trace, "--analytics-url", "http://127.0.0.1:9/c"],
            capture_output=True, text=True, timeout=600)
        if run.returncode != 0:
            return ["%s: the demo failed (%d): %s" % (name, run.returncode, run.stderr[-2000:])]
        events = [json.loads(line) for line in open(trace)]
    failures = []
    scenes = [e["layer"] for e in events if e["ev"] == "scene"]
    if case.get("screens") and scenes != case["screens"]:
        failures.append("%s: screens entered\n  got  %s\n  want %s" % (name, scenes, case["screens"]))
    logs = [e["text"] for e in events if e["ev"] == "log"]
    for text in case.get("once", []):
        n = sum(text in line for line in logs)
        if n != 1:
            failures.append("%s: %r logged %d times, not once" % (name, text, n))
    return failures


def main():
    merrymend, pack, demos = (os.path.abspath(a) for a in sys.argv[1:4])
    names = sys.argv[4:] or list(CASES)
    failures = []
    for name in names:
        failures += run_case(merrymend, pack, demos, name, CASES[name])
    if failures:
        sys.exit("\n".join(failures))
    print("%d damaged-pack cases play on" % len(names))


if __name__ == "__main__":
    main()
