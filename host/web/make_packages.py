#!/usr/bin/env python3
"""Puts the asset pack into the page's two packages, so that the splash and
the title need only their own files:
  start   what the splash and the title screen open (loaded before the game starts)
  rest    every other file (fetched while the title shows; the page takes no
          touch until it is in)
Which files the title needs is found by playing its first ten seconds with
the native runner under strace (a screenshot every second makes it decode
what it shows) and reading the sounds from the trace. Each package is packed
with emscripten's file packager for /assets, with a marker /packages/NAME
written when its files are in place; packages.json lists what each holds."""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

KINDS = {".png", ".mp3", ".ttf", ".json", ".atlas", ".plist"}
# The pack's note that its pictures hold premultiplied colour: read with the
# first picture.
MARKERS = {".premultiplied"}
OPEN = re.compile(r'openat\(AT_FDCWD, "((?:[^"\\]|\\.)*)", [^)]*\) = \d+')


def opened_files(runner, script_text, pack, work):
    """The pack's files a run of the script opens, and the sounds it plays."""
    script = os.path.join(work, "run.txt")
    with open(script, "w", encoding="utf-8") as f:
        f.write(script_text)
    log = os.path.join(work, "strace.txt")
    trace = os.path.join(work, "trace.jsonl")
    subprocess.run(["strace", "-f", "-qq", "-e", "trace=openat", "-s", "4096", "-o", log,
                    runner, "--headless", "--script", script, "--trace", trace],
                   cwd=work, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--pack", required=True, help="the generated asset pack")
    ap.add_argument("--out", required=True, help="the web build folder")
    ap.add_argument("--packager", required=True, help="emscripten's file_packager.py")
    ap.add_argument("--runner", required=True, help="the native merrymend runner")
    args = ap.parse_args()
    args.runner = os.path.abspath(args.runner)

    files = sorted(n for n in os.listdir(args.pack)
                   if os.path.isfile(os.path.join(args.pack, n))
                   and (os.path.splitext(n)[1].lower() in KINDS or n in MARKERS))
    if not files:
        sys.exit("make_packages: no asset files in " + args.pack)
    work = tempfile.mkdtemp(prefix="mm-packages-")
    try:
        # The splash and ten seconds of the title screen, looked at every second.
        title = "".join("wait 1\nscreenshot title.png\n" for _ in range(10))
        start = opened_files(args.runner, title, args.pack, work)
    except (OSError, subprocess.CalledProcessError) as e:
        # Without a working strace (a machine that forbids tracing) the whole
        # pack loads before the game starts, as one package would.
        print(f"make_packages: cannot watch the title's files ({e}); the start package "
              "holds the whole pack", file=sys.stderr)
        start = set(files)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if not start:
        start = set(files)
    package = {n: "start" if n in start or n in MARKERS else "rest" for n in files}

    names = ["start", "rest"]
    listing = {}
    for name in names:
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
        listing[name] = {"files": len(mine), "bytes": size}
    with open(os.path.join(args.out, "packages.json"), "w") as f:
        json.dump({"order": names, "packages": listing}, f, indent=1)
    print("make_packages: " + ", ".join(f"{n} {listing[n]['files']} files "
                                        f"{listing[n]['bytes'] / 1e6:.2f} MB" for n in names))


if __name__ == "__main__":
    main()
