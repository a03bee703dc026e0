#!/usr/bin/env python3
"""Puts the asset pack into the page's packages, so that the splash and the
title need only their own files and no level waits on another's pictures:
  start    what the splash and the title screen open (loaded before the game starts)
  board    the rest of the shell: the level board, the story cards, the
           settings panel, the language popup (the title takes touches once
           it is in)
  shared   the pieces several levels use (the hints, the patients)
  knee, arm, brain, teeth
           each level's own files (the head level with its zoom view),
           fetched while the title and the board show; a level chosen on the
           board waits for its own package and the shared one, no other
Which package a file goes in comes from the manifest (assets/manifest/*.json):
a level's group ("arm.json", and "brain_zoom.json" for the head level's
zoom view) is the level's package, the shell's group the board's, any other
group (the pieces the levels share) the shared one. The native runner then
plays the title, the board and each level's demo (as it stands and with each
of the four patients) under strace: what the title opens goes in the start
package, a file of the shell that only one level opens (its story cards)
goes with that level, and a file a level opens from another level's package
(or the board from a level's or the shared one) moves to the shared (or the
board's) one, with a line saying so. Each package is packed with emscripten's file packager for
/assets, with a marker /packages/NAME written when its files are in place;
packages.json lists each package's files."""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "assets"))
import generate  # noqa: E402  (the manifest reader)

KINDS = {".png", ".mp3", ".ttf", ".json", ".atlas", ".plist"}
# The pack's note that its pictures hold premultiplied colour: read with the
# first picture.
MARKERS = {".premultiplied"}
# The levels in the board's order (the game's level numbers 1 to 4); each is
# also the name of its demo and of its manifest group.
LEVELS = ["knee", "arm", "brain", "teeth"]
ORDER = ["start", "board", "shared"] + LEVELS
OPEN = re.compile(r'openat\(AT_FDCWD, "((?:[^"\\]|\\.)*)", [^)]*\) = \d+')


def opened_files(runner, script, pack, work, name, patient=0):
    """The pack's files a run of the script opens, and the sounds it plays.
    With `patient` every level visit gets that patient; the demo's touches
    were made for another, so the run may stop early (what it opened till
    then still counts)."""
    log = os.path.join(work, name + ".strace")
    trace = os.path.join(work, name + ".jsonl")
    extra = ["--patient", str(patient)] if patient else []
    subprocess.run(["strace", "-f", "-qq", "-e", "trace=openat", "-s", "4096", "-o", log,
                    runner, "--headless", "--script", script, "--trace", trace] + extra,
                   cwd=work, check=not patient, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    names = set()
    prefix = os.path.realpath(pack) + "/"
    with open(log, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = OPEN.search(line)
            if not m:
                continue
            path = m.group(1).replace('\\"', '"').replace("\\\\", "\\")
            path = os.path.realpath(path) if os.path.isabs(path) else path
            if path.startswith(prefix) and "/" not in path[len(prefix):]:
                names.add(path[len(prefix):])
    with open(trace, encoding="utf-8") as f:
        for line in f:
            ev = json.loads(line)
            if ev.get("ev") in ("music", "sfx") and ev.get("file"):
                names.add(os.path.basename(ev["file"]))
    return names


def manifest_groups(manifest_dir):
    """Each pack file's manifest group ("arm.json", ...)."""
    m = generate.load_manifest(manifest_dir)
    group = {}
    for kind in ("images", "sounds", "particles", "fonts", "plists"):
        for name, recipe in m[kind].items():
            group[name] = recipe.get("group", "")
    for name, recipe in m["skeletons"].items():
        for out in (name + ".json", name + ".atlas", recipe.get("page", name + ".png")):
            group[out] = recipe.get("group", "")
    return group


def package_of_group(group):
    stem = os.path.splitext(group)[0]
    for level in LEVELS:
        if stem == level or stem.startswith(level + "_"):
            return level
    return "board" if stem == "shell" else "shared"


def split(files, group, start, opened):
    """The package of each file; `opened`: what the title and the board
    ("board") and each level's demo open. Returns the packages and the moves
    made."""
    package = {}
    for n in files:
        if n in start or n in MARKERS:
            package[n] = "start"
        else:
            package[n] = package_of_group(group.get(n, ""))
    moves = []
    # A file of the shell that only one level opens (its story cards) goes
    # with that level.
    for n in files:
        if package[n] != "board" or n in opened.get("board", set()):
            continue
        users = [lv for lv in LEVELS if n in opened.get(lv, set())]
        if len(users) == 1:
            package[n] = users[0]
    # The board's screen takes nothing from the levels' packages.
    for n in sorted(opened.get("board", set())):
        if package.get(n) in LEVELS or package.get(n) == "shared":
            moves.append(f"{n}: {package[n]} -> board (the board opens it)")
            package[n] = "board"
    # A level takes its files from its own package, the shared one and the
    # shell's; a file it opens from another level's goes to the shared one.
    for level in LEVELS:
        for n in sorted(opened.get(level, set())):
            p = package.get(n)
            if p in LEVELS and p != level:
                moves.append(f"{n}: {p} -> shared (the {level} level opens it)")
                package[n] = "shared"
    return package, moves


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--pack", required=True, help="the generated asset pack")
    ap.add_argument("--out", required=True, help="the web build folder")
    ap.add_argument("--packager", required=True, help="emscripten's file_packager.py")
    ap.add_argument("--runner", required=True, help="the native merrymend runner")
    ap.add_argument("--demos", required=True, help="the demo scripts (demo/)")
    ap.add_argument("--manifest", required=True, help="assets/manifest")
    args = ap.parse_args()
    args.runner = os.path.abspath(args.runner)

    files = sorted(n for n in os.listdir(args.pack)
                   if os.path.isfile(os.path.join(args.pack, n))
                   and (os.path.splitext(n)[1].lower() in KINDS or n in MARKERS))
    if not files:
        sys.exit("make_packages: no asset files in " + args.pack)
    group = manifest_groups(args.manifest)
    work = tempfile.mkdtemp(prefix="mm-packages-")
    opened = {}
    try:
        # The splash and ten seconds of the title screen, looked at every
        # second; and each demo.
        title = os.path.join(work, "title.txt")
        with open(title, "w", encoding="utf-8") as f:
            f.write("".join("wait 1\nscreenshot title.png\n" for _ in range(10)))
        board = os.path.join(work, "board.txt")
        with open(board, "w", encoding="utf-8") as f:
            f.write("wait 4\ntap @MS_play.png\nwait 4\nscreenshot board.png\n")
        runs = {"title": title, "board": board}
        with ThreadPoolExecutor(max_workers=3) as pool:
            jobs = {name: pool.submit(opened_files, args.runner, script, args.pack, work, name)
                    for name, script in runs.items()}
            # Each level's demo as it stands and with each of the four
            # patients (their pictures and story cards differ).
            for level in LEVELS:
                demo = os.path.join(os.path.abspath(args.demos), level + ".txt")
                for patient in range(5):
                    jobs[(level, patient)] = pool.submit(opened_files, args.runner, demo,
                                                         args.pack, work,
                                                         f"{level}-{patient}", patient)
            for key, job in jobs.items():
                level = key[0] if isinstance(key, tuple) else key
                opened.setdefault(level, set()).update(job.result())
        start = opened.pop("title")
    except (OSError, subprocess.CalledProcessError) as e:
        # Without a working strace (a machine that forbids tracing) the whole
        # pack loads before the game starts, as one package would.
        print(f"make_packages: cannot watch the game's files ({e}); the start package "
              "holds the whole pack", file=sys.stderr)
        start = set(files)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if not start:
        start = set(files)
    package, moves = split(files, group, start, opened)
    for m in moves:
        print("make_packages: " + m)

    listing = {}
    for name in ORDER:
        stage = os.path.join(args.out, "pack-stage", name)
        shutil.rmtree(stage, ignore_errors=True)
        os.makedirs(os.path.join(stage, "assets"))
        os.makedirs(os.path.join(stage, "packages"))
        mine = [n for n in files if package[n] == name]
        for n in mine:
            src, dst = os.path.join(args.pack, n), os.path.join(stage, "assets", n)
            try:
                os.link(src, dst)
            except OSError:
                shutil.copy2(src, dst)
        with open(os.path.join(stage, "packages", name), "w") as f:
            f.write(f"{len(mine)}\n")
        subprocess.run([sys.executable, args.packager, os.path.join(args.out, f"pack-{name}.data"),
                        "--preload", os.path.join(stage, "assets") + "@/assets",
                        os.path.join(stage, "packages", name) + f"@/packages/{name}",
                        f"--js-output={os.path.join(args.out, f'pack-{name}.js')}"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        size = sum(os.path.getsize(os.path.join(args.pack, n)) for n in mine)
        listing[name] = {"files": mine, "bytes": size}
    # The packages of an older layout are gone.
    for old in ("rest",):
        for ext in (".data", ".js"):
            path = os.path.join(args.out, f"pack-{old}{ext}")
            if os.path.exists(path):
                os.remove(path)
    with open(os.path.join(args.out, "packages.json"), "w") as f:
        json.dump({"order": ORDER, "levels": LEVELS, "packages": listing}, f, indent=1)
    print("make_packages: " + ", ".join(f"{n} {len(listing[n]['files'])} files "
                                        f"{listing[n]['bytes'] / 1e6:.2f} MB" for n in ORDER))


if __name__ == "__main__":
    main()
