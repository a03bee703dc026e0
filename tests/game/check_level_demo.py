#!/usr/bin/env python3
"""Plays a level's demo script (such as demo/arm.txt) with `merrymend --headless`
and checks that the run goes from launch through the whole level to its last
event: the level's prompts are heard, then the patient's thank-you and the
treatment-complete fanfare with every effect cut just before it (after the
thank-you, or in its very frame and then before it, so that the words are heard
whole), and finally the settings panel opens (its "panel_open" trace line). No
sound, screen or other event of the game may come in a later frame.

    check_level_demo.py EXE SCRIPT --level arm|knee|brain|teeth [--window] [--patient N]

With --window the window host plays it instead (under a display, such as
xvfb-run's): the script's touches then go through the window's event queue
and the host's own input code."""
import argparse
import json
import os
import subprocess
import sys
import tempfile

FANFARE = "particle.mp3"
PANEL = "SettingPanal"
# Lines that may follow the level's last event: the run's own closing line,
# a scene-tree dump asked for by the script and the patient's idle
# animations, which go on for as long as the screen is shown.
AFTER_THE_LEVEL = {"end", "tree", "anim"}
SLACK = 0.05  # seconds: a frame and the trace's rounding

# What each level's run must show. "fanfare_after" is the time from the
# ending vocal to the fanfare (None: not checked); "words_whole": nothing may
# stop the ending vocal once it has started.
LEVELS = {
    "arm": {
        "layer": "ArmView",
        "prompts": ["REMOVE THE THORNS .mp3", "PLACE THE STEEL PLATE.mp3",
                    "NOW CLOSE THE SCAR .mp3"],
        "ending": "YOU DID A GREAT JOB THANK YOU FOR HELPING ME .mp3",
        "fanfare_after": 3.0,
        "words_whole": False,
    },
    "knee": {
        "layer": "KneeView",
        "prompts": ["SWITCH ON THE LIGHT .mp3", "KINDLY REMOVE THE THORNS .mp3",
                    "OH OINTMENT .mp3", "AWW INJECTION .mp3", "AWW BANDAGE .mp3",
                    "X-RAY TIME .mp3", "MARK THE AREA .mp3", "MAKE A CUT WITH THE KNIFE .mp3",
                    "WIDEN WITH THE TONGS .mp3", "REPLACE THE KNEE CAP .mp3",
                    "TIME FOR THE STITCHES .mp3", "APPLY THE OINTMENT .mp3", "USE COTTON .mp3"],
        "ending": "YOU DID A GREAT JOB THANK YOU FOR HELPING ME .mp3",
        # The brace's burst and the thanks are both due 1 s after the fitting:
        # they come in the same frame.
        "fanfare_after": 0.0,
        "words_whole": True,
    },
    "brain": {
        "layer": "headSurgery2",
        "prompts": ["THERE IS INFECTION IN THE HEAD CAN YOU CURE IT.mp3",
                    "USE THE SCISSOR TO CUT THE HAIR .mp3", "USE THE TRIMMER .mp3",
                    "WIPE IT PROPERLY .mp3", "USE THE INJECTOION .mp3", "APPLY THE OINTMENT .mp3",
                    "USE THE SWOB.mp3", "USE THE MAGNIFIEER.mp3",
                    "CUT THE LAYOR AND PEEL THE LAYOR OFF .mp3", "PEL ANOTHEWR LAYER .mp3",
                    "USE HE LASER LIGHT .mp3", "REMOVE THE UNWANTED THINGS .mp3",
                    "NOW PUT THE LAYER BACK .mp3", "PUT THE SCREW ON TOP .mp3",
                    "SCREW IT PROPERLY .mp3", "STITCHING TIME .mp3", "PUT THE BANDAGE .mp3",
                    "USE HE SCISSOR AND REMOVE THE LAYOR IN THE HEAD .mp3",
                    "USE THE SPRAY TO GROW THE HAIR AGAIN .mp3"],
        "ending": "THE SURGERY IS DONE GREAT JOB .mp3",
        # The settings panel opens first; 0.1 s later the fanfare, and the
        # closing words right after it in the same frame, so nothing cuts them.
        "fanfare_after": 0.0,
        "words_whole": True,
        # The closing words play as a 2.66 s sound action, which stops them
        # at its end: that stop is no cut.
        "words_span": 2.66,
        "panel_first": True,
    },
    "teeth": {
        "layer": "TeethView",
        "prompts": ["OH I AM IN TROUBLE CAN YOU HELP ME.mp3", "USE WATER .mp3",
                    "SUCK THE WATER WITH THE PIPE .mp3", "CLEAN THE TEETH.mp3", "SELECT A TOOTH .mp3",
                    "USE THE MAGNIFIES .mp3", "THERE IS SOME INFECTION EXTRACT IT NOW .mp3",
                    "AWW GERMS .mp3", "SUCK THE LIQUID .mp3",
                    "O GOD - THERE IS A CAVITY IN THE TOOTH.mp3", "WIDEN THE LIP .mp3",
                    "CLEAN THE CAVITIES .mp3", "USE AN INJECTION .mp3", "PULL THE TOOTH OUT .mp3",
                    "USE THE SUCTION PIPE .mp3", "USE LIQUID TO CLEAN PROPERLY.mp3",
                    "USE THE CUTTER .mp3", "MAKE A HOLE WITH THE DRILLER .mp3",
                    "PUT THE SCREW ON TOP .mp3", "PUT A NEW TOOTH .mp3", "STITCH IT UP.mp3"],
        "ending": "THAT WAS AWESOME THE SURGERY IS DONE .mp3",
        # The burst is fired at once and the closing words follow it in the
        # same frame, so nothing cuts them.
        "fanfare_after": 0.0,
        "words_whole": True,
        # The patient's thanks follow 2.7 s after the closing words.
        "thanks": "MY MOUTH LOOKS CLEAN THANKS FOR YOUR HELP .mp3",
        # Behind the curtains the skeletal patient is happy 1 s after the
        # settings panel opens: the level's very last event.
        "final_sounds": ["Boy_Happy.mp3", "Girl_Happy.mp3"],
    },
}


def fail(message):
    print("check_level_demo: " + message, file=sys.stderr)
    sys.exit(1)


def run(exe, script, window, patient=None):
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
            if patient:
                cmd += ["--patient", str(patient)]  # a script recorded for that patient
        r = subprocess.run(cmd, capture_output=True, text=True, timeout=600)
        if r.returncode != 0:
            fail("the run exited with %d: %s" % (r.returncode, r.stderr[-2000:]))
        with open(trace, encoding="utf-8") as f:
            return [json.loads(text) for text in f if text.strip()]


def check(lines, level):
    want = LEVELS[level]
    if not lines or lines[0].get("ev") != "start" or lines[-1].get("ev") != "end":
        fail("the trace does not run from start to end")
    scenes = [l.get("layer") for l in lines if l.get("ev") == "scene"]
    if want["layer"] not in scenes:
        fail("the %s screen was never entered (screens: %s)" % (want["layer"], scenes))

    def sounds(file):
        return [i for i, l in enumerate(lines) if l.get("ev") == "sfx" and l.get("file") == file]

    ending = sounds(want["ending"])
    if len(ending) != 1:
        fail("the ending vocal %r was heard %d times, not once" % (want["ending"], len(ending)))
    said = ending[0]
    for prompt in want["prompts"]:
        heard = sounds(prompt)
        if not heard:
            fail("the prompt %r was never heard" % prompt)
        if heard[0] > said:
            fail("the prompt %r first came after the ending vocal" % prompt)

    said_at = lines[said]["t"]
    if want.get("thanks"):
        thanks = sounds(want["thanks"])
        if len(thanks) != 1 or thanks[0] < said:
            fail("the thanks %r were not heard once after the closing words" % want["thanks"])
    fanfares = [i for i in sounds(FANFARE) if lines[i]["t"] >= said_at]
    if len(fanfares) != 1:
        fail("%d fanfares (%s) from the ending vocal's frame on, not one" %
             (len(fanfares), FANFARE))
    fanfare = fanfares[0]
    # The fanfare's own stop of every effect comes just before it, in its frame.
    stop = fanfare - 1
    while stop >= 0 and lines[stop].get("ev") != "sfx_stop_all":
        stop -= 1
    if stop < 0 or lines[stop]["t"] != lines[fanfare]["t"] or (fanfare > said and stop < said):
        fail("the effects were not all stopped just before the fanfare")
    vocal_id = lines[said].get("id")
    span = want.get("words_span")

    def own_end(l):
        """The ending vocal stopped by its own sound action at the end of its span."""
        return (span is not None and l.get("ev") == "sfx_stop" and l.get("id") == vocal_id and
                l["t"] >= said_at + span - SLACK)

    if want["words_whole"]:
        for l in lines[said + 1:]:
            if own_end(l):
                continue
            if l.get("ev") == "sfx_stop_all" or (l.get("ev") == "sfx_stop" and l.get("id") == vocal_id):
                fail("the ending vocal was cut off at %.3f s" % l["t"])
    delay = lines[fanfare]["t"] - lines[said]["t"]
    if want["fanfare_after"] is not None and abs(delay - want["fanfare_after"]) > SLACK:
        fail("the fanfare came %.3f s after the ending vocal, not %.3f s" %
             (delay, want["fanfare_after"]))

    panels = [i for i, l in enumerate(lines)
              if l.get("ev") == "panel_open" and l.get("layer") == PANEL]
    if len(panels) != 1:
        fail("the settings panel opened %d times, not once" % len(panels))
    panel = panels[0]
    opened_at = lines[panel]["t"]
    if want.get("panel_first"):
        if opened_at > lines[fanfare]["t"]:
            fail("the settings panel opened after the fanfare")
    else:
        if panel < said:
            fail("the settings panel opened before the ending vocal")
        if opened_at < lines[fanfare]["t"]:
            fail("the settings panel opened before the fanfare")
    # The level's last event: the fanfare, the opening and (in the brain
    # level) the closing words; no sound or screen of the game comes later.
    last = max(opened_at, lines[fanfare]["t"], said_at)
    finals = [l for l in lines if l.get("ev") == "sfx" and l.get("file") in want.get("final_sounds", [])
              and l["t"] >= opened_at]
    if want.get("final_sounds"):
        if len(finals) != 1:
            fail("%d of the level's final sounds %s after the settings panel opened, not one" %
                 (len(finals), want["final_sounds"]))
        last = max(last, finals[0]["t"])
    later = [l for l in lines
             if l["t"] > last and l.get("ev") not in AFTER_THE_LEVEL and not own_end(l)]
    if later:
        fail("the run goes on after the level's last event: %s" % later[0])
    last_sound = [l.get("file") for l in lines if l.get("ev") == "sfx"][-1]
    if last_sound not in [FANFARE, want["ending"]] + want.get("final_sounds", []):
        fail("the last sound is %r, not the fanfare or the ending vocal" % last_sound)
    return len(scenes), delay


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("exe")
    parser.add_argument("script")
    parser.add_argument("--level", required=True, choices=sorted(LEVELS))
    parser.add_argument("--window", action="store_true")
    parser.add_argument("--patient", type=int, choices=[1, 2, 3, 4])
    args = parser.parse_args()
    lines = run(args.exe, args.script, args.window, args.patient)
    scenes, delay = check(lines, args.level)
    print("check_level_demo: %s: %d trace lines, %d scenes, the fanfare %.3f s after the "
          "ending vocal, ends with the settings panel open" %
          (args.level, len(lines), scenes, delay))


if __name__ == "__main__":
    main()
