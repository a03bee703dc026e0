#!/usr/bin/env python3
"""Plays a level's demo script with `merrymend --headless` and counts the pairs
of spoken lines a child hears at once: a line that starts while an earlier one
is still speaking. A line speaks from its "voice" trace line (when it really
starts; a line that waits its turn starts later than it was asked for) until
its words end (the pack's .voices.json) or it is stopped, whichever is first.
A pair where the earlier line was lowered under the later one ("voice_duck")
counts as ducked; the rest are heard at full voice together.

    count_voice_overlaps.py EXE SCRIPT PACK --most N [--asked]

Fails when more than N pairs overlap. With --asked, lines are taken to start
when the game asks for them (the "sfx" line), as a mixer without a voice queue
plays them: the figure the queue improves on."""
import argparse
import json
import os
import subprocess
import sys
import tempfile


def spoken_intervals(lines, lengths, asked):
    """[(start, end, id, file)] of every spoken line of the trace."""
    starts = {}  # id -> (start, file)
    stops = []  # (time, id or None for all)
    for l in lines:
        ev, t = l.get("ev"), l.get("t", 0.0)
        if ev == "sfx" and l.get("file") in lengths and asked:
            starts[l["id"]] = (t, l["file"])
        elif ev == "voice" and not asked:
            starts[l["id"]] = (t, l["file"])
        elif ev == "sfx_stop":
            stops.append((t, l.get("id")))
        elif ev == "sfx_stop_all":
            stops.append((t, None))
    out = []
    for i, (start, file) in starts.items():
        end = start + lengths[file]
        for t, sid in stops:
            if t >= start and (sid is None or sid == i):
                end = min(end, t)
                break
        out.append((start, end, i, file))
    return sorted(out)


def ducked_pairs(lines):
    """{(earlier id, time)} of every voice lowered under a later one."""
    return {(l["id"], l.get("t", 0.0)) for l in lines if l.get("ev") == "voice_duck" and l.get("gain", 1) < 1}


def overlaps(intervals, ducks):
    pairs = []
    for j, (b_start, b_end, b_id, b_file) in enumerate(intervals):
        for a_start, a_end, a_id, a_file in intervals[:j]:
            # Same frame counts; a line ending as the next starts does not.
            if a_start <= b_start < a_end - 1e-6:
                ducked = any(d_id == a_id and abs(t - b_start) < 1e-3 for d_id, t in ducks)
                pairs.append((b_start, a_file, b_file, ducked))
    return pairs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("exe")
    ap.add_argument("script")
    ap.add_argument("pack")
    ap.add_argument("--most", type=int, required=True)
    ap.add_argument("--asked", action="store_true")
    a = ap.parse_args()
    with open(os.path.join(a.pack, ".voices.json"), encoding="utf-8") as fh:
        lengths = json.load(fh)
    if not lengths:
        print("the pack lists no spoken lines")
        return 1
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "t.jsonl")
        r = subprocess.run([a.exe, "--headless", "--script", a.script, "--trace", trace, "--language", "en",
                            "--assets", a.pack], capture_output=True, text=True, timeout=600)
        if r.returncode != 0:
            print(r.stdout + r.stderr)
            return 1
        with open(trace, encoding="utf-8") as fh:
            lines = [json.loads(l) for l in fh if l.strip()]
    intervals = spoken_intervals(lines, lengths, a.asked)
    if len(intervals) < 5:
        print("only %d spoken lines in the run: the trace shows no voices" % len(intervals))
        return 1
    pairs = overlaps(intervals, set() if a.asked else ducked_pairs(lines))
    waited = [l for l in lines if l.get("ev") == "voice" and l.get("waited", 0) > 0]
    for t, earlier, later, ducked in pairs:
        print("%8.2f  %-50s over %s%s" % (t, later, earlier, " (ducked)" if ducked else ""))
    print("%s: %d spoken lines, %d overlapping pairs (%d with the earlier ducked), %d lines waited their turn"
          % (os.path.basename(a.script), len(intervals), len(pairs), sum(p[3] for p in pairs), len(waited)))
    if len(pairs) > a.most:
        print("more than %d overlapping pairs" % a.most)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
