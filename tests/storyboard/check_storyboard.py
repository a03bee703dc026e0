#!/usr/bin/python3
"""Plays every level's demo (and the shell's) for each of the four patients,
looks at the scene tree at every storyboard moment (the moments
`scripts/storyboard` draws) and fails on what the storyboard checks find
(tests/storyboard/storyboard_checks.py): pictures cut by the canvas edge,
a canvas the background leaves bare, things put beside the drawn part they
belong on.

    check_storyboard.py EXE PACK [LEVEL...] [--all]

What a level is known to show today is listed in tests/storyboard/known/LEVEL.json
({"check", "image" (a pattern), "patients" (optional), "why"}); such findings
are reported as known and do not fail the run. A known entry no longer seen is
reported so that it can be taken out. --all ignores the lists (what fails on
the pack as it is)."""

import argparse
import fnmatch
import json
import os
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "scripts"))

import storyboard  # noqa: E402
import storyboard_checks  # noqa: E402


def known_list(level):
    path = os.path.join(HERE, "known", level + ".json")
    return storyboard_checks.load_json(path) if os.path.exists(path) else []


def is_known(entry, finding, patient):
    return entry["check"] == finding["check"] and \
        fnmatch.fnmatchcase(finding["image"], entry["image"]) and \
        patient in entry.get("patients", storyboard.PATIENTS)


def look_at(exe, checker, level, patient):
    """(findings with where they were seen, placement rows checked)."""
    with tempfile.TemporaryDirectory(prefix="storyboard-check-") as work:
        moments, trees, pairs = storyboard.look(exe, level, patient, work)
    found, checked = [], set()
    if level != "shell" and not (moments and moments[0].ended):
        # With the looks put in, the demo must still play to the level's end.
        found.append({"check": "demo", "image": level, "patient": patient, "where": level,
                      "detail": "%s-%d: the demo did not reach the ending" % (level, patient)})
    for i, (m, tree, pair) in enumerate(zip(moments, trees, pairs)):
        where = "%s-%d #%d %.2f s step %d %s" % (level, patient, i + 1, m.frame / storyboard.FPS,
                                                m.step, m.what)
        for f in checker.cuts(tree, pair) + checker.background(tree):
            found.append(dict(f, where=where, patient=patient))
        placed, rows = checker.placement(level, tree, patient)
        checked |= rows
        for f in placed:
            found.append(dict(f, where=where, patient=patient))
    return found, checked


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("exe")
    ap.add_argument("pack")
    ap.add_argument("levels", nargs="*")
    ap.add_argument("--all", action="store_true", help="ignore the known lists")
    ap.add_argument("--jobs", type=int, default=2)
    a = ap.parse_args()
    levels = a.levels or storyboard.LEVELS
    checker = storyboard_checks.Checker(a.pack)
    runs = [(lv, p) for lv in levels for p in storyboard.PATIENTS]
    with ThreadPoolExecutor(max_workers=a.jobs) as pool:
        results = list(pool.map(lambda r: look_at(a.exe, checker, *r), runs))

    failed = 0
    # Every placement's region was recorded, inside its picture.
    # ("onto" may be a pattern: every picture of the pack it names.)
    pictures = sorted(os.listdir(a.pack))
    for level in levels:
        for row in checker.placements(level):
            ontos = fnmatch.filter(pictures, row["onto"]) or [row["onto"]]
            for onto in ontos:
                polys = checker.region(onto, row["region"])
                size = checker.picture_size(onto)
                if not polys or not size:
                    print("check_storyboard: %s: %s recorded no region \"%s\" (%s)" % (
                        level, onto, row["region"], row["what"]))
                    failed += 1
                    continue
                w, h = size
                off = [p for poly in polys for p in poly
                       if not (-1 <= p[0] <= w + 1 and -1 <= p[1] <= h + 1)]
                if off or any(len(poly) < 3 for poly in polys):
                    print("check_storyboard: %s: %s's region \"%s\" is no polygon inside the"
                          " picture (%r)" % (level, onto, row["region"], off[:3]))
                    failed += 1
    for level in levels:
        known = [] if a.all else known_list(level)
        used = set()
        new = {}
        checked = set()
        for (lv, patient), (found, rows) in zip(runs, results):
            if lv != level:
                continue
            checked |= rows
            for f in found:
                hits = [k for k, e in enumerate(known) if is_known(e, f, patient)]
                if hits:
                    used.update(hits)
                    continue
                key = (f["check"], f["image"])
                new.setdefault(key, []).append(f)
        for row in checker.placements(level):
            if row["what"] not in checked:
                new.setdefault(("placement", row["what"]), []).append(
                    {"check": "placement", "image": row["what"], "where": level,
                     "detail": "never checked: no moment shows both %s and %s" % (
                         " or ".join(row["things"]), row["onto"])})
        for (check, image), fs in sorted(new.items()):
            failed += 1
            patients = sorted({f.get("patient") for f in fs if f.get("patient")})
            print("check_storyboard: %s: %s (%d moments, patients %s; first at %s)" % (
                level, fs[0]["detail"], len(fs), ",".join(map(str, patients)) or "-",
                fs[0]["where"]))
        for k, e in enumerate(known):
            if k in used:
                print("check_storyboard: %s: known: %s %s (%s)" % (level, e["check"], e["image"],
                                                                  e.get("why", "")))
            else:
                print("check_storyboard: %s: no longer seen, take it out of known/%s.json: %s %s"
                      % (level, level, e["check"], e["image"]))
    total = sum(len(f) for f, _ in results)
    print("check_storyboard: %d levels x %d patients, %d findings, %d not known" % (
        len(levels), len(storyboard.PATIENTS), total, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
