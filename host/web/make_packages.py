#!/usr/bin/env python3
"""Puts the asset pack into packages for the page: the files the game loads
(pictures, sounds, fonts, skeletons, particles), without the build's own
bookkeeping, packed with emscripten's file packager for /assets."""
import argparse
import os
import shutil
import subprocess
import sys

KINDS = {".png", ".mp3", ".ttf", ".json", ".atlas", ".plist"}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--pack", required=True, help="the generated asset pack")
    ap.add_argument("--out", required=True, help="the web build folder")
    ap.add_argument("--packager", required=True, help="emscripten's file_packager.py")
    args = ap.parse_args()

    stage = os.path.join(args.out, "pack-stage", "assets")
    shutil.rmtree(os.path.dirname(stage), ignore_errors=True)
    os.makedirs(stage)
    count = 0
    for name in sorted(os.listdir(args.pack)):
        src = os.path.join(args.pack, name)
        if not os.path.isfile(src) or os.path.splitext(name)[1].lower() not in KINDS:
            continue
        os.link(src, os.path.join(stage, name)) if same_device(src, stage) else shutil.copy2(
            src, os.path.join(stage, name))
        count += 1
    if count == 0:
        sys.exit("make_packages: no asset files in " + args.pack)
    subprocess.run([sys.executable, args.packager, os.path.join(args.out, "pack.data"),
                    "--preload", stage + "@/assets", "--js-output=" +
                    os.path.join(args.out, "packages.js"), "--no-heap-copy"],
                   check=True, stdout=subprocess.DEVNULL)
    print(f"make_packages: {count} files")


def same_device(a, b):
    return os.stat(a).st_dev == os.stat(b).st_dev


if __name__ == "__main__":
    main()
