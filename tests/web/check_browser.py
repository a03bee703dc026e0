#!/usr/bin/env python3
"""The browser build in headless Chromium, served on 127.0.0.1:
- each demo (the shell and the four levels) replayed in the page through its
  test hook gives the native runner's trace, line for line;
- each level, played in a page of its own that fetches a level's package
  only when the level asks for it, fetches its own package and the shared
  one and no other, and asks for no file before its package came; the
  first request for one level's package fails, for another one's it stalls,
  and each is made again;
- pictures at fixed game times match the headless runner's (small
  tolerance);
- a smoke run with real mouse input: play, the board, a level opens;
- a reload keeps the store's values.
Prints "web: N passed, M failed" at the end.
    check_browser.py --web BUILD_WEB --runner MERRYMEND --demos DEMO_DIR [--only NAME...]"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, BrowserError, Server  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DEMOS = ["shell", "arm", "knee", "brain", "teeth"]
LEVELS = ["arm", "knee", "brain", "teeth"]
# The level whose first package request fails, and the one whose first
# request stalls (the page gives up on it after STALL_MS without a byte).
FAIL_FIRST = "teeth"
STALL_FIRST = "knee"
STALL_MS = 1500
# The page's program started and the board's package in (the title then
# takes touches).
STARTED = ("typeof Module !== 'undefined' && Module.calledRun === true && "
           "Module.mmPackageIn('board')")
# Mean difference per channel (0..255) allowed between the WebGL picture and
# the software rasteriser's, and the share of pixels that may differ by more
# than 48 (edges sampled a little differently).
MEAN_TOLERANCE = 3.0
FAR_SHARE = 0.01


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def ok(self, name):
        self.passed += 1
        print(f"web: ok   {name}", flush=True)

    def fail(self, name, why):
        self.failed += 1
        print(f"web: FAIL {name}: {why}", flush=True)


def native_trace(runner, script, out, cwd):
    subprocess.run([runner, "--headless", "--script", script, "--trace", out], cwd=cwd,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out, encoding="utf-8") as f:
        return f.read().splitlines()


def js_string(text):
    return json.dumps(text)


def page_run(b, script_text, trace, prefix, draw=False, chunk=600, timeout=900, sound=False):
    """Plays a script in the page through the test hook; returns the trace lines."""
    rc = b.evaluate(f"Module.ccall('mm_web_test_begin', 'number', "
                    f"['string', 'number', 'string', 'string', 'number'], "
                    f"[{js_string(script_text)}, 1, {js_string(trace)}, {js_string(prefix)}, "
                    f"{(1 if draw else 0) + (4 if sound else 0)}])")
    if rc != 0:
        raise BrowserError("the script does not parse: " +
                           b.evaluate("Module.ccall('mm_web_test_error', 'string', [], [])"))
    deadline = time.time() + timeout
    while True:
        status = b.evaluate(f"Module._mm_web_test_step({chunk})")
        if status == 1:
            break
        if status == 3:
            # The game waits for a package; no game time passes meanwhile.
            time.sleep(0.02)
        if status == 2:
            raise BrowserError(b.evaluate("Module.ccall('mm_web_test_error', 'string', [], [])"))
        if time.time() > deadline:
            raise BrowserError(f"the run took longer than {timeout} s")
    text = b.evaluate(f"FS.readFile({js_string(trace)}, {{encoding: 'utf8'}})")
    return text.splitlines()


def compare_lines(native, web):
    for i, (a, w) in enumerate(zip(native, web)):
        if a != w:
            return f"line {i + 1} differs:\n  native: {a[:300]}\n  web:    {w[:300]}"
    if len(native) != len(web):
        return f"{len(native)} lines natively, {len(web)} in the page"
    return None


def picture_difference(a_path, b_path):
    from PIL import Image, ImageChops, ImageStat
    a = Image.open(a_path).convert("RGB")
    b = Image.open(b_path).convert("RGB")
    if a.size != b.size:
        return None, f"sizes differ: {a.size} and {b.size}"
    diff = ImageChops.difference(a, b)
    mean = sum(ImageStat.Stat(diff).mean) / 3
    far = sum(1 for v in diff.convert("L").getdata() if v > 48) / (a.size[0] * a.size[1])
    return (mean, far), None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--web", required=True)
    ap.add_argument("--runner", required=True)
    ap.add_argument("--demos", required=True)
    ap.add_argument("--only", nargs="*", default=None)
    args = ap.parse_args()
    args.runner = os.path.abspath(args.runner)
    args.web = os.path.abspath(args.web)
    args.demos = os.path.abspath(args.demos)
    only = set(args.only) if args.only else None
    want = lambda name: only is None or name in only  # noqa: E731
    checks = Checks()
    work = tempfile.mkdtemp(prefix="mm-web-test-")

    # The native traces and pictures, made while the browser starts.
    pool = ThreadPoolExecutor(max_workers=3)
    native = {d: pool.submit(native_trace, args.runner, os.path.join(args.demos, d + ".txt"),
                             os.path.join(work, d + ".native.jsonl"), work)
              for d in DEMOS if want(d)}
    shots_dir = os.path.join(work, "native-shots")
    os.makedirs(shots_dir)
    native_shots = pool.submit(native_trace, args.runner, os.path.join(HERE, "screens.txt"),
                               os.path.join(work, "screens.native.jsonl"), shots_dir) \
        if want("screens") else None

    if want("start"):
        start_package(args, work, checks)

    server = Server(args.web)
    try:
        b = Browser()
    except BrowserError as e:
        print(f"web: {e}", flush=True)
        print("web: 0 passed, 1 failed")
        return 1
    try:
        packages = json.load(open(os.path.join(args.web, "packages.json")))["packages"]
        in_a_package = {f for p in packages.values() for f in p["files"]}
        for d in LEVELS:
            if want(d):
                level_run(b, server, args, d, native[d], in_a_package, checks)

        b.navigate(server.url + "index.html?test")
        b.wait_for(STARTED, 120, "the page's program to start with the board's package")

        store_prefix = "merrymend-test-shell:"
        store_lines = []
        if want("shell"):
            name = "shell demo trace"
            try:
                t0 = time.time()
                with open(os.path.join(args.demos, "shell.txt"), encoding="utf-8") as f:
                    text = f.read()
                web = page_run(b, text, "/shell.jsonl", store_prefix)
                why = compare_lines(native["shell"].result(), web) or missing_files(b, in_a_package)
                if why:
                    checks.fail(name, why)
                else:
                    checks.ok(f"{name} ({len(web)} lines, {time.time() - t0:.1f} s)")
                store_lines = [json.loads(l) for l in web if '"ev":"store"' in l]
            except BrowserError as e:
                checks.fail(name, str(e))

        if native_shots is not None:
            try:
                native_shots.result()
                with open(os.path.join(HERE, "screens.txt"), encoding="utf-8") as f:
                    page_run(b, f.read(), "/screens.jsonl", "merrymend-test-screens:")
                for shot in ("title", "board", "arm"):
                    web_png = os.path.join(work, f"{shot}.web.png")
                    data = b.evaluate(f"Array.from(FS.readFile('/{shot}.png'))")
                    with open(web_png, "wb") as f:
                        f.write(bytes(data))
                    got, why = picture_difference(os.path.join(shots_dir, f"{shot}.png"), web_png)
                    name = f"{shot} picture"
                    if why:
                        checks.fail(name, why)
                    elif got[0] > MEAN_TOLERANCE or got[1] > FAR_SHARE:
                        checks.fail(name, f"mean difference {got[0]:.2f}, {100 * got[1]:.2f} % "
                                          f"of pixels far off (see {work})")
                    else:
                        checks.ok(f"{name} (mean difference {got[0]:.2f}, "
                                  f"{100 * got[1]:.2f} % far off)")
            except BrowserError as e:
                checks.fail("pictures", str(e))

        if want("reload") and store_lines:
            name = "reload keeps the store"
            try:
                last = {}
                for l in store_lines:
                    last[l["key"]] = l["value"]
                b.call("Page.reload", ignoreCache=True)
                time.sleep(0.2)
                b.wait_for(STARTED, 120, "the page's program to start again")
                wrong = []
                for key, value in sorted(last.items()):
                    kind = ("bool" if isinstance(value, bool) else "int" if isinstance(value, int)
                            else "float" if isinstance(value, float) else "string")
                    got = b.evaluate(f"Module.ccall('mm_web_test_store_read', 'string', "
                                     f"['string', 'string', 'string'], [{js_string(store_prefix)}, "
                                     f"{js_string(key)}, '{kind}'])")
                    expect = (("true" if value else "false") if kind == "bool" else
                              str(value) if kind in ("int", "string") else None)
                    if kind == "float":
                        ok = abs(float(got) - value) <= 1e-6 * max(1.0, abs(value))
                    else:
                        ok = got == expect
                    if not ok:
                        wrong.append(f"{key}: {got!r} after the reload, {value!r} before")
                if wrong:
                    checks.fail(name, "; ".join(wrong))
                else:
                    checks.ok(f"{name} ({len(last)} keys)")
            except BrowserError as e:
                checks.fail(name, str(e))

        if want("http"):
            name = "HTTP through fetch keeps the client's limits"
            try:
                http_checks(b, server, args.web)
                checks.ok(name)
            except BrowserError as e:
                checks.fail(name, str(e))

        if want("sound"):
            name = "Web Audio plays the pack's MP3s at the traced volumes"
            try:
                sound_checks(b)
                checks.ok(name)
            except BrowserError as e:
                checks.fail(name, str(e))

        if want("touch"):
            name = "touch run (a cancel is no tap; two fingers, each its own)"
            try:
                touch_smoke(b, server)
                checks.ok(name)
            except BrowserError as e:
                checks.fail(name, str(e))

        if want("mouse"):
            name = ("mouse run (play, board, a level; Escape and the browser's back go back; "
                    "no frame while the page is hidden)")
            try:
                mouse_smoke(b, server)
                checks.ok(name)
            except BrowserError as e:
                checks.fail(name, str(e))
    finally:
        b.close()
        server.close()
        pool.shutdown()

    print(f"web: {checks.passed} passed, {checks.failed} failed", flush=True)
    return 0 if checks.failed == 0 else 1


def missing_files(b, in_a_package):
    """Why the page asked for a file of a package before it came, or None."""
    asked = [f for f in b.evaluate("Module.mmPackages.missing") if f in in_a_package]
    if asked:
        return (f"{len(asked)} files asked for before their package came: " +
                ", ".join(sorted(set(asked))[:5]))
    return None


def level_run(b, server, args, level, native, in_a_package, checks):
    """A level's demo in a page of its own that fetches a level's package
    only when the level asks: the trace is the native one, the level fetched
    its own package and the shared one and no other, and asked for no file
    before its package came. For one level the first request fails."""
    query = "?test&fetch=demand"
    if level == FAIL_FIRST:
        query += f"&failfirst={level}"
    if level == STALL_FIRST:
        query += f"&stallfirst={level}&stallms={STALL_MS}"
    name = f"{level} demo trace"
    try:
        t0 = time.time()
        b.navigate(server.url + "index.html" + query)
        b.wait_for(STARTED, 120, "the page's program to start with the board's package")
        with open(os.path.join(args.demos, level + ".txt"), encoding="utf-8") as f:
            text = f.read()
        web = page_run(b, text, f"/{level}.jsonl", f"merrymend-test-{level}:")
        why = compare_lines(native.result(), web)
        if why:
            checks.fail(name, why)
        else:
            checks.ok(f"{name} ({len(web)} lines, {time.time() - t0:.1f} s)")
        pk = b.evaluate("({requests: Module.mmPackages.requests, failures: "
                        "Module.mmPackages.failures})")
        fetched = sorted({r.split(".")[0][len("pack-"):] for r in pk["requests"]})
        name = f"{level} level fetches its own package and the shared one"
        why = missing_files(b, in_a_package)
        if fetched != sorted(["board", "shared", level]):
            why = f"it fetched {', '.join(fetched)}"
        if why:
            checks.fail(name, why)
        else:
            checks.ok(name)
        if level in (FAIL_FIRST, STALL_FIRST):
            how, first = (("failed", f"pack-{level}.missing") if level == FAIL_FIRST
                          else ("stalled", f"pack-{level}.data?stall"))
            name = f"a {how} request for the {level} package is made again and the level plays"
            urls = pk["requests"]
            if (pk["failures"].get(level, 0) < 1 or first not in urls
                    or f"pack-{level}.data" not in urls[urls.index(first):]):
                checks.fail(name, f"requests {urls}, failures {pk['failures']}")
            elif not web or compare_lines(native.result(), web):
                checks.fail(name, "the level's trace is not the native one")
            else:
                checks.ok(name)
    except BrowserError as e:
        checks.fail(name, str(e))


def start_package(args, work, checks):
    """The files of the start package alone show the splash and the title as
    the whole pack does, and nothing is missing on the way."""
    name = "the start package holds the splash and the title"
    start = os.path.join(args.web, "pack-stage", "start", "assets")
    script = os.path.join(work, "title.txt")
    with open(script, "w") as f:
        f.write("wait 1\nscreenshot splash.png\nwait 3.5\nscreenshot title.png\nwait 5\n"
                "screenshot later.png\n")
    pictures = {}
    for label, pack in (("full", None), ("start", start)):
        out = os.path.join(work, "start-" + label)
        os.makedirs(out, exist_ok=True)
        cmd = [args.runner, "--headless", "--script", script, "--trace", "t.jsonl"]
        if pack:
            cmd += ["--default-assets", pack]
        r = subprocess.run(cmd, cwd=out, capture_output=True, text=True)
        if r.returncode != 0:
            checks.fail(name, f"the runner failed with the {label} pack: {r.stderr[-300:]}")
            return
        logs = [json.loads(l).get("text", "") for l in open(os.path.join(out, "t.jsonl"))
                if '"ev":"log"' in l]
        pictures[label] = (out, logs)
    missing = [l for l in pictures["start"][1] if l not in pictures["full"][1]]
    if missing:
        checks.fail(name, "only with the start package: " + " | ".join(missing[:3]))
        return
    for shot in ("splash", "title", "later"):
        got, why = picture_difference(os.path.join(pictures["full"][0], shot + ".png"),
                                      os.path.join(pictures["start"][0], shot + ".png"))
        if why or got[0] > 0:
            checks.fail(name, f"the {shot} picture differs " + (why or f"(mean {got[0]:.2f})"))
            return
    checks.ok(name)


def point_of(b, image):
    r = b.evaluate(f"Module.ccall('mm_web_point_of', 'string', ['string'], [{js_string(image)}])")
    if not r:
        return None
    x, y = (float(v) for v in r.split())
    return x, y


def click_when_shown(b, image, timeout=30):
    deadline = time.time() + timeout
    while time.time() < deadline:
        p = point_of(b, image)
        if p:
            # The pointer moves onto the button first, as a hand would.
            b.mouse("mouseMoved", p[0] - 3, p[1] - 3, buttons=0)
            b.mouse("mouseMoved", p[0], p[1], buttons=0)
            b.mouse("mousePressed", p[0], p[1])
            time.sleep(0.1)
            b.mouse("mouseReleased", p[0], p[1])
            return
        time.sleep(0.1)
    raise BrowserError(f"{image} never showed on the page")


def mouse_smoke(b, server):
    b.navigate(server.url + "index.html")
    b.wait_for("typeof Module !== 'undefined' && Module.calledRun === true", 120,
               "the page's program to start")
    b.wait_for("document.getElementById('loading').style.display === 'none'", 60,
               "the first frame and the board's package (the loading bar to go)")
    # The title's buttons take input 3 s after launch.
    b.wait_for("Module._mm_web_test_time() > 3.6", 60, "the title screen")
    click_when_shown(b, "MS_play.png")
    b.wait_for("Module.ccall('mm_web_point_of', 'string', ['string'], "
               "['LevelScreen_ArmView.png']) !== ''", 60, "the level board")
    time.sleep(1.5)
    click_when_shown(b, "LevelScreen_ArmView.png")
    b.wait_for("Module.ccall('mm_web_scene', 'string', [], []).indexOf('Arm') >= 0", 60,
               "the arm level to open")
    # Escape closes the story card, then leaves the level for the board; the
    # browser's back leaves the board for the title.
    for pause in (3, 2):
        time.sleep(pause)
        for kind in ("keyDown", "keyUp"):
            b.call("Input.dispatchKeyEvent", type=kind, key="Escape", code="Escape",
                   windowsVirtualKeyCode=27)
    b.wait_for("Module.ccall('mm_web_scene', 'string', [], []) === 'LevelScreen'", 30,
               "the board after Escape")
    time.sleep(3)
    b.evaluate("history.back()")
    b.wait_for("Module.ccall('mm_web_scene', 'string', [], []) === 'MainScreen'", 30,
               "the title after the browser's back")
    # The page hidden: no frame runs until it shows again.
    set_hidden = ("Object.defineProperty(document, 'hidden', {value: %s, configurable: true});"
                  "document.dispatchEvent(new Event('visibilitychange'));")
    b.evaluate(set_hidden % "true")
    t0 = b.evaluate("Module._mm_web_test_time()")
    time.sleep(1)
    t1 = b.evaluate("Module._mm_web_test_time()")
    if t1 != t0:
        raise BrowserError(f"the hidden page ran frames ({t0:.3f} s, then {t1:.3f} s)")
    b.evaluate(set_hidden % "false")
    b.wait_for(f"Module._mm_web_test_time() > {t1 + 0.5}", 10, "frames after the page shows again")


def http_checks(b, server, web):
    """Replies as the libcurl client gives them: a whole small body, the
    64 KiB cap, a status that is no success, a scheme that is not http."""
    big = os.path.join(web, "http-test-big.bin")
    small = os.path.join(web, "http-test-small.txt")
    with open(big, "wb") as f:
        f.write(b"x" * (200 * 1024))
    with open(small, "wb") as f:
        f.write(b"hello")
    try:
        # A run's harness brings the page's client.
        page_run(b, "wait 0.1\n", "/http.jsonl", "merrymend-test-http:")
        cases = [(server.url + "http-test-small.txt", "200 ok 5 whole "),
                 (server.url + "http-test-big.bin", "200 failed 65536 truncated reply body too large"),
                 (server.url + "no-such-file", "404 failed"),
                 ("ftp://127.0.0.1/x", "0 failed 0 whole unsupported URL (only http:// and "
                                       "https:// are accepted)")]
        for url, want in cases:
            b.evaluate(f"Module.ccall('mm_web_test_http', null, ['string'], [{js_string(url)}])")
            deadline = time.time() + 20
            got = ""
            while not got and time.time() < deadline:
                got = b.evaluate("Module.ccall('mm_web_test_http_reply', 'string', [], [])")
                time.sleep(0.02)
            if not got.startswith(want):
                raise BrowserError(f"{url}: {got!r}, expected {want!r}")
    finally:
        os.remove(big)
        os.remove(small)


def sound_checks(b):
    """The title's music decoded by the browser and playing, a sound turned
    off and on through the settings, the gains at the volumes the trace
    gives."""
    script = ("wait 3.2\ntap @Language13_Title.png\nwait 1.5\ntap @Setting_Soundon.png\n"
              "wait 0.5\n")
    lines = page_run(b, script, "/sound.jsonl", "merrymend-test-sound:", sound=True)
    events = [json.loads(l) for l in lines]
    music = [e["file"] for e in events if e["ev"] == "music"]
    if not music:
        raise BrowserError("the title played no music")
    deadline = time.time() + 20
    state = None
    while time.time() < deadline:
        state = b.evaluate("""(async () => {
            const a = Module.mmAudio;
            const decoded = [];
            for (const [path, p] of a.buffers) decoded.push([path, (await p) ? (await p).duration : -1]);
            return {music: !!a.music, gains: [a.musicGain.gain.value, a.effectsGain.gain.value],
                    decoded: decoded, effects: a.effects.size};
        })()""")
        if state["music"]:
            break
        time.sleep(0.2)
    if not state or not state["music"]:
        raise BrowserError(f"the music never started: {state}")
    bad = [p for p, d in state["decoded"] if d <= 0]
    if bad:
        raise BrowserError("the browser could not decode " + ", ".join(bad[:3]))
    want = {"music_volume": None, "sfx_volume": None}
    for e in events:
        if e["ev"] in want:
            want[e["ev"]] = e["v"]
    for i, ev in enumerate(("music_volume", "sfx_volume")):
        if want[ev] is not None and abs(state["gains"][i] - want[ev]) > 1e-6:
            raise BrowserError(f"{ev} is {want[ev]} in the trace, the gain {state['gains'][i]}")
    if want["sfx_volume"] is None and want["music_volume"] is None:
        raise BrowserError("the settings' sound button changed no volume")


def touch_smoke(b, server):
    b.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    b.navigate(server.url + "index.html")
    b.wait_for("typeof Module !== 'undefined' && Module.calledRun === true", 120,
               "the page's program to start")
    b.wait_for("Module._mm_web_test_time() > 3.6", 60, "the title screen")
    p = None
    deadline = time.time() + 30
    while p is None and time.time() < deadline:
        p = point_of(b, "MS_play.png")
        time.sleep(0.1)
    if p is None:
        raise BrowserError("the play button never showed")
    # A finger on the play button that the browser cancels plays nothing.
    b.touch("touchStart", [(1, p[0], p[1])])
    time.sleep(0.2)
    b.touch("touchCancel", [])
    time.sleep(2)
    scene = b.evaluate("Module.ccall('mm_web_scene', 'string', [], [])")
    if scene != "MainScreen":
        raise BrowserError(f"a cancelled touch on the play button opened {scene}")
    # One finger rests on the grass while another taps play: the tap is its
    # own touch and the button takes it.
    b.touch("touchStart", [(1, 60, 950)])
    b.touch("touchStart", [(1, 60, 950), (2, p[0], p[1])])
    time.sleep(0.1)
    b.touch("touchEnd", [(1, 60, 950)])
    time.sleep(0.1)
    b.touch("touchEnd", [])
    b.wait_for("Module.ccall('mm_web_scene', 'string', [], []) === 'LevelScreen'", 30,
               "the level board after a tap with a second finger")
    b.call("Emulation.setTouchEmulationEnabled", enabled=False)


if __name__ == "__main__":
    sys.exit(main())
