#!/usr/bin/env python3
"""Plays demo/arm.txt with `merrymend --headless` and checks that the run goes
from launch through the whole arm level: the trace runs from start to end and
the last sound it plays is the patient's thank-you at the end of the level.

With --window as a third argument the window host plays it instead (under a
display, such as xvfb-run's): the script's touches then go through the
window's event queue and the host's own input code."""
import json
import os
import subprocess
import sys
import tempfile

ENDING = "YOU DID A GREAT JOB THANK YOU FOR HELPING ME .mp3"


def fail(message):
    print("check_arm_demo: " + message, file=sys.stderr)
    sys.exit(1)


def main():
    exe, script = sys.argv[1], sys.argv[2]
    window = "--window" in sys.argv[3:]
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "t.jsonl")
        if window:
            # A fresh writable directory: the player's saved settings must not
            # change the run.
            cmd = [exe, "--script", script, "--trace", trace, "--language", "en",
                   "--quit-after-script", "--fast", "--size", "384x512",
                   "--data", os.path.join(tmp, "data")]
        else:
            cmd = [exe, "--headless", "--script", script, "--trace", trace, "--language", "en"]
        r = subprocess.run(cmd, capture_output=True, text=True, timeout=600)
        if r.returncode != 0:
            fail("the run exited with %d: %s" % (r.returncode, r.stderr[-2000:]))
        with open(trace, encoding="utf-8") as f:
            lines = [json.loads(text) for text in f if text.strip()]
    if not lines or lines[0].get("ev") != "start" or lines[-1].get("ev") != "end":
        fail("the trace does not run from start to end")
    scenes = [l.get("layer", l.get("name", "")) for l in lines if l.get("ev") == "scene"]
    sounds = [l.get("file") for l in lines if l.get("ev") == "sfx"]
    if not sounds:
        fail("no sound was played")
    if sounds[-1] != ENDING:
        fail("the last sound is %r, not the ending vocal" % sounds[-1])
    for prompt in ("REMOVE THE THORNS .mp3", "PLACE THE STEEL PLATE.mp3", "NOW CLOSE THE SCAR .mp3"):
        if prompt not in sounds:
            fail("the prompt %r was never heard" % prompt)
    print("check_arm_demo: %d trace lines, %d scenes, ends on the ending vocal" %
          (len(lines), len(scenes)))


if __name__ == "__main__":
    main()
