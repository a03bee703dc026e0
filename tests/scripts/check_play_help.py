#!/usr/bin/env python3
"""scripts/play --help prints its help before any set-up: a copy of the script
in a scratch tree whose scripts/setup only leaves a mark shows whether set-up
ran (it must for a normal start, and must not for --help or -h)."""
import os
import shutil
import subprocess
import sys
import tempfile


def main():
    play = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        os.makedirs(os.path.join(tmp, "scripts"))
        shutil.copy(play, os.path.join(tmp, "scripts", "play"))
        mark = os.path.join(tmp, "setup-ran")
        setup = os.path.join(tmp, "scripts", "setup")
        with open(setup, "w") as f:
            f.write("#!/bin/sh\ntouch '%s'\nexit 3\n" % mark)
        os.chmod(setup, 0o755)
        copy = os.path.join(tmp, "scripts", "play")
        failures = []
        for flag in ["--help", "-h"]:
            r = subprocess.run(["bash", copy, flag], capture_output=True, text=True, timeout=30)
            if r.returncode != 0:
                failures.append("%s exited with %d: %s" % (flag, r.returncode, r.stderr))
            if "usage: scripts/play" not in r.stdout:
                failures.append("%s printed no usage: %r" % (flag, r.stdout))
            if os.path.exists(mark):
                failures.append("%s ran the set-up first" % flag)
        # Without --help the set-up runs first (and its failure ends the run).
        r = subprocess.run(["bash", copy, "--mute"], capture_output=True, text=True, timeout=30)
        if r.returncode != 3 or not os.path.exists(mark):
            failures.append("a normal start did not run the set-up (exit %d)" % r.returncode)
        for f in failures:
            print("check_play_help: " + f, file=sys.stderr)
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
