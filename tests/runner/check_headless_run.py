#!/usr/bin/env python3
"""Runs `merrymend --headless` the way a user would and checks what it leaves:
a two-second run writes a trace of JSON lines from "start" to "end" with the
time never going back, and bad options or script lines fail with a message."""
import json
import os
import subprocess
import sys
import tempfile


def fail(message):
    print("check_headless_run: " + message, file=sys.stderr)
    sys.exit(1)


def run(exe, *args):
    return subprocess.run([exe, "--headless", *args], capture_output=True, text=True, timeout=120)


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

        r = run(exe, "--bogus")
        if r.returncode == 0 or "--bogus" not in r.stderr:
            fail("an unknown option is not reported: %r" % r.stderr)
        r = run(exe, "--surface", "wide")
        if r.returncode == 0 or "--surface" not in r.stderr:
            fail("a bad surface is not reported: %r" % r.stderr)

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
    print("check_headless_run: ok")


if __name__ == "__main__":
    main()
