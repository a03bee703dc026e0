#!/usr/bin/env python3
"""Runs `merrymend --headless` the way a user would and checks what it leaves:
a two-second run writes a trace of JSON lines from "start" to "end" with the
time never going back, loads no window, sound or HTTP library (libcurl
comes in once a screen-view report is sent), and bad
options or script lines fail with a message. Without --headless the program
hands over to the window program beside it, and says so when it is not
there."""
import glob
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def fail(message):
    print("check_headless_run: " + message, file=sys.stderr)
    sys.exit(1)


def run(exe, *args):
    return subprocess.run([exe, "--headless", *args], capture_output=True, text=True, timeout=120)


# Libraries a headless run has no use for: the window, input and sound
# stack, and libcurl with its TLS stack (opened only for a first request).
UNWANTED = re.compile(r"lib(SDL2|asound|pulse|X11|xcb|wayland|GL|EGL|drm|gbm|curl|ssl|gnutls)[-.]")


def loaded_libraries(exe, tmp, *args):
    """The shared libraries the dynamic loader maps for one headless run."""
    prefix = os.path.join(tmp, "ld")
    env = dict(os.environ, LD_DEBUG="libs", LD_DEBUG_OUTPUT=prefix)
    r = subprocess.run([exe, "--headless", *args], capture_output=True, text=True, timeout=120,
                       env=env)
    if r.returncode != 0:
        fail("a run under LD_DEBUG exited with %d: %s" % (r.returncode, r.stderr[-2000:]))
    names = set()
    for log in glob.glob(prefix + ".*"):
        with open(log, encoding="utf-8", errors="replace") as f:
            for text in f:
                m = re.search(r"calling init: (\S+)", text)
                if m:
                    names.add(os.path.basename(m.group(1)))
        os.remove(log)
    if not any(n.startswith("libc.so") for n in names):
        fail("LD_DEBUG showed no library at all: %r" % sorted(names))
    return names


def main():
    exe = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "t.jsonl")
        r = run(exe, "--seconds", "2", "--trace", trace)
        if r.returncode != 0:
            fail("a plain run exited with %d: %s" % (r.returncode, r.stderr[-2000:]))
        lines = []
        with open(trace, encoding="utf-8") as f:
            for n, text in enumerate(f, 1):
                try:
                    line = json.loads(text)
                except ValueError as e:
                    fail("trace line %d is not JSON (%s): %s" % (n, e, text[:200]))
                if not isinstance(line, dict) or "t" not in line or "ev" not in line:
                    fail("trace line %d lacks t or ev: %s" % (n, text[:200]))
                lines.append(line)
        if not lines or lines[0]["ev"] != "start" or lines[-1]["ev"] != "end":
            fail("the trace does not run from start to end")
        times = [line["t"] for line in lines]
        if any(b < a for a, b in zip(times, times[1:])):
            fail("time goes back in the trace")
        if abs(times[-1] - 2.0) > 0.02:
            fail("the run ended at t=%s, not after 2 s" % times[-1])
        if not any(line["ev"] == "scene" for line in lines):
            fail("no scene was entered in 2 s")

        unwanted = sorted(n for n in loaded_libraries(exe, tmp, "--seconds", "2")
                          if UNWANTED.search(n))
        if unwanted:
            fail("a headless run loads %s" % ", ".join(unwanted))
        # The title screen's report goes to a closed loopback port.
        reporting = loaded_libraries(exe, tmp, "--seconds", "2",
                                     "--analytics-url", "http://127.0.0.1:9/collect")
        if not any(n.startswith("libcurl") for n in reporting):
            fail("a run that sends a report does not load libcurl: %r" % sorted(reporting))

        # Without --headless the window program beside it takes over; a
        # copy of the program standing alone says it cannot find it.
        window = os.path.join(os.path.dirname(os.path.abspath(exe)), "merrymend-window")
        if os.path.exists(window):
            alone = os.path.join(tmp, "alone", "merrymend")
            os.makedirs(os.path.dirname(alone))
            shutil.copy(exe, alone)
            r = subprocess.run([alone, "--help"], capture_output=True, text=True, timeout=60)
            if r.returncode != 2 or "cannot start the window host" not in r.stderr:
                fail("a program without its window program does not say so: %d %r"
                     % (r.returncode, r.stderr))
            r = subprocess.run([exe, "--help"], capture_output=True, text=True, timeout=60)
            if r.returncode != 0 or "Plays the game in a window" not in r.stdout:
                fail("merrymend --help does not come from the window program: %r" % r.stdout)

        r = run(exe, "--bogus")
        if r.returncode == 0 or "--bogus" not in r.stderr:
            fail("an unknown option is not reported: %r" % r.stderr)
        r = run(exe, "--surface", "wide")
        if r.returncode == 0 or "--surface" not in r.stderr:
            fail("a bad surface is not reported: %r" % r.stderr)

        for bad in ("0", "5", "two"):
            r = run(exe, "--patient", bad)
            if r.returncode == 0 or "--patient" not in r.stderr:
                fail("a bad --patient %s is not reported: %r" % (bad, r.stderr))
        # Every patient, whichever the board draws from the seed: the arm
        # level's story card tells that patient's story.
        to_arm = os.path.join(tmp, "to_arm.txt")
        with open(to_arm, "w", encoding="utf-8") as f:
            f.write("wait 3.2\ntap @MS_play.png\nwait 3\ntap @LevelScreen_ArmView.png\nwait 2.5\n")
        for patient in ("1", "2", "3", "4"):
            r = run(exe, "--script", to_arm, "--patient", patient, "--trace", trace)
            with open(trace, encoding="utf-8") as f:
                stories = [json.loads(l).get("file") for l in f if '"Story_View_' in l]
            if r.returncode != 0 or stories != ["Story_View_2_Character_%s.mp3" % patient]:
                fail("--patient %s told the stories %r: %s" % (patient, stories, r.stderr[-500:]))

        script = os.path.join(tmp, "bad.txt")
        with open(script, "w", encoding="utf-8") as f:
            f.write("wait 0.1\n# fine so far\nwait soon\n")
        r = run(exe, "--script", script)
        if r.returncode == 0 or (script + ":3: bad number") not in r.stderr:
            fail("a bad script line is not reported as file:line: %r" % r.stderr)

        with open(script, "w", encoding="utf-8") as f:
            f.write("wait 0.5\ntap @no such image.png\n")
        r = run(exe, "--script", script)
        if r.returncode == 0 or (script + ":2: no visible node shows") not in r.stderr:
            fail("an unknown image is not reported at its line: %r" % r.stderr)

        # Out-of-bounds times and files that are no script or cannot be written.
        r = run(exe, "--seconds", "1e300")
        if r.returncode == 0 or "--seconds" not in r.stderr:
            fail("--seconds 1e300 is not refused: %r" % r.stderr)
        r = run(exe, "--script", tmp)
        if r.returncode == 0 or "is a directory" not in r.stderr:
            fail("a directory given as the script is not reported: %d %r" % (r.returncode, r.stderr))
        if os.path.exists("/dev/full"):
            r = run(exe, "--seconds", "1", "--trace", "/dev/full")
            if r.returncode == 0 or "could not write the whole trace" not in r.stderr:
                fail("a trace that cannot be written is not reported: %d %r"
                     % (r.returncode, r.stderr))

        # A long drag stops at once on SIGTERM, like a long wait.
        with open(script, "w", encoding="utf-8") as f:
            # Fifty hour-long drags: far more than a second of wall time.
            f.write("wait 0.5\n" + "drag 100 100 600 600 100000 3600\n" * 50)
        p = subprocess.Popen([exe, "--headless", "--script", script], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
        time.sleep(1.0)
        p.send_signal(signal.SIGTERM)
        try:
            _, err = p.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            p.kill()
            fail("a long drag goes on after SIGTERM")
        if p.returncode != 130 or "stopped at" not in err:
            fail("a drag stopped by SIGTERM did not end as stopped: %d %r" % (p.returncode, err))
    print("check_headless_run: ok")


if __name__ == "__main__":
    main()
