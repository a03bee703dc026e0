#!/usr/bin/env python3
"""The browser build in headless Chromium (software WebGL): plays each level
demo in the page, paced on the animation frames as a child's play is, and
reports per screen the frames presented a second and how much of real time
the game kept up with (1.00 = every 1/60 s frame in its time).
    bench/web_bench.py [--web build-web] [--size 768x1024] [DEMO...]"""
import argparse
import json
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
from browser import Browser, Server  # noqa: E402

# The board's package in: the title takes touches (an older build: the
# whole pack in).
BOARD_IN = ("(Module.mmPackageIn ? Module.mmPackageIn('board') : Module.mmRestReady)")
# Bytes the page fetched so far: every request that has ended, and the
# package still coming.
FETCHED = """(() => {
  let n = 0;
  for (const e of performance.getEntriesByType('resource')) n += e.encodedBodySize || 0;
  const pk = Module.mmPackages;
  if (pk && pk.busy && pk.progress[pk.busy.name]) n += pk.progress[pk.busy.name][0];
  return n;
})()"""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--web", default=os.path.join(HERE, "..", "build-web"))
    ap.add_argument("--size", default="768x1024")
    ap.add_argument("--load", action="store_true",
                    help="measure loading instead: bytes and time to the title, on loopback "
                         "and at 20 Mbit/s")
    ap.add_argument("demos", nargs="*", default=["arm", "knee", "brain", "teeth"])
    args = ap.parse_args()
    if args.load:
        return measure_loading(os.path.abspath(args.web))
    w, h = (int(v) for v in args.size.split("x"))
    server = Server(os.path.abspath(args.web))
    b = Browser(width=w, height=h)
    try:
        b.navigate(server.url + "index.html?test")
        b.wait_for("typeof Module !== 'undefined' && Module.calledRun === true && " + BOARD_IN,
                   120)
        print(f"{'demo':6} {'screen':14} {'presented/s':>11} {'game/real':>9} {'seconds':>8} "
              f"{'ms/drawn':>8} {'uploads/s':>9} {'MB up/s':>7}")
        for demo in args.demos:
            with open(os.path.join(HERE, "..", "demo", demo + ".txt"), encoding="utf-8") as f:
                text = f.read()
            rc = b.evaluate("Module.ccall('mm_web_test_begin', 'number', ['string', 'number', "
                            "'string', 'string', 'number'], [" + json.dumps(text) +
                            f", 1, '/bench.jsonl', 'merrymend-bench-{demo}:', 2])")
            if rc != 0:
                sys.exit(f"web_bench: {demo} does not parse")
            while True:
                time.sleep(1)
                r = json.loads(b.evaluate("Module.ccall('mm_web_bench_report', 'string', [], [])"))
                if r["status"] != "running":
                    break
            if r["status"] != "ended":
                sys.exit(f"web_bench: {demo} failed in the page")
            for screen, t in sorted(r["screens"].items(), key=lambda kv: -kv[1]["ms"]):
                secs = t["ms"] / 1000
                if secs < 1 or not screen:
                    continue
                print(f"{demo:6} {screen:14} {t['presented'] / secs:11.1f} "
                      f"{t['frames'] / (secs * 60):9.2f} {secs:8.1f} "
                      f"{t['drawnMs'] / max(1, t['presented']):8.2f} {t['uploads'] / secs:9.1f} "
                      f"{t['uploadBytes'] / secs / 1e6:7.2f}", flush=True)
    finally:
        b.close()
        server.close()


def measure_loading(web):
    import gzip
    order = json.load(open(os.path.join(web, "packages.json")))["order"]
    for name in ["merrymend.wasm", "merrymend.js"] + [f"pack-{p}.{e}" for p in order
                                                      for e in ("js", "data")]:
        data = open(os.path.join(web, name), "rb").read()
        print(f"{name:16} {len(data) / 1e6:7.2f} MB, gzipped {len(gzip.compress(data, 9)) / 1e6:7.2f} MB")
    server = Server(web)
    try:
        for label, mbit in (("loopback", 0), ("20 Mbit/s", 20)):
            b = Browser()
            try:
                b.call("Network.enable")
                b.call("Network.setCacheDisabled", cacheDisabled=True)
                if mbit:
                    b.call("Network.emulateNetworkConditions", offline=False, latency=20,
                           downloadThroughput=mbit * 1e6 / 8, uploadThroughput=mbit * 1e6 / 8)
                t0 = time.time()
                b.navigate(server.url + "index.html?mute")
                b.wait_for("typeof Module !== 'undefined' && Module.mmFirstFrameShown === true", 300)
                first = time.time() - t0
                start_bytes = b.evaluate(FETCHED)
                # The title's play button takes touches 3 s of game time after launch, and
                # the page once the board's package is in.
                b.wait_for("Module._mm_web_test_time() >= 3.0 && " + BOARD_IN, 300)
                title = time.time() - t0
                got = b.evaluate(FETCHED)
                print(f"{label:10} first frame {first:6.2f} s ({start_bytes / 1e6:.2f} MB fetched "
                      f"by then), title taking touches {title:6.2f} s ({got / 1e6:.2f} MB)")
            finally:
                b.close()
    finally:
        server.close()


if __name__ == "__main__":
    main()
