#!/usr/bin/python3
"""Storyboards: a level's demo played for each patient, with the screen at
each step's start, while the tool is in use and at its end, and at the
level's key moments (the story card, a zoom view or close-up opening, the
ending), laid out as one contact sheet per level and patient.

    scripts/storyboard [LEVEL...] [--patients 1,2,3,4] [--out build/storyboard]

LEVEL is arm, knee, brain, teeth or shell (default: all five). Each sheet is
OUT/LEVEL-PATIENT.png; its frames are in OUT/LEVEL-PATIENT/ and the moments
(game time, step, label, what the checks found) in OUT/LEVEL-PATIENT.json.

A step is one touch of the demo, from the finger going down to it lifting.
The frames are the headless runner's own screenshots (the software-drawn
frame the window shows, the same layout at any portrait size), at 288 x 384
unless --full. The same moments are
what tests/storyboard/check_storyboard.py checks, so this module is shared.
"""

import argparse
import json
import math
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LEVELS = ["arm", "knee", "brain", "teeth", "shell"]
PATIENTS = [1, 2, 3, 4]
PATIENT_NAMES = {1: "boy 1", 2: "boy 2", 3: "girl 1", 4: "girl 2"}
FPS = 60

# The layer of each level, as the trace's scene lines name it.
LEVEL_LAYERS = {"KneeView", "ArmView", "headSurgery2", "TeethView"}
# Pictures (or layer types, "type:NAME") whose first showing is a key moment,
# and whose going away is one too.
KEY_PICTURES = [
    ("Armview_I-Pad_zoom.png", "zoom view"),
    ("Kneeview_I-Pad-].png", "zoom view"),
    ("type:headSurgery", "zoom view"),
    ("TeethView_Teeth_Panel.png", "tooth panel"),
    ("TeethView_ZoomView_Light_ipad.png", "infection close-up"),
    ("Teeth_SurgeryView_Popup_Frame.png", "surgery popup"),
    ("type:Story", "story card"),
    ("type:SettingPanal", None),  # the ending is found by the panel's trace line
]
# A spoken prompt: a file name in capitals ("MARK THE AREA .mp3").
PROMPT = re.compile(r"^[A-Z0-9' ?!.,\-]*[A-Z]{2}[A-Z0-9' ?!.,\-]* ?\.mp3$")
NOT_PROMPTS = {"MERRY MEND.mp3"}

# Moments closer than this to the next one are not taken twice.
MIN_GAP = 12  # frames
# How long after the finger lifts a step's end is taken (or sooner, when the
# next step begins).
END_AFTER = 90  # frames
# A step held at least this long gets an "in use" frame before it lifts.
IN_USE_AFTER = 6  # frames
# Frames are drawn at this width (and 4/3 of it high) and shown as they are;
# --full draws them at 768 x 1024 and the sheet shrinks them.
THUMB = 288


def default_exe():
    return os.path.join(ROOT, "build", "host", "merrymend")


def demo_for(level, patient):
    """The demo a patient is played with: demo/LEVEL-PATIENT.txt where a level
    needs its own touches for that patient, else demo/LEVEL.txt."""
    own = os.path.join(ROOT, "demo", "%s-%d.txt" % (level, patient))
    return own if os.path.exists(own) else os.path.join(ROOT, "demo", "%s.txt" % level)


# ------------------------------------------------------------------ script
class Command:
    def __init__(self, kind, line, frames=0):
        self.kind, self.line, self.frames = kind, line, frames
        self.start = 0  # frame count when the command starts


def wait_frames(seconds):
    return int(math.ceil(seconds * FPS - 1e-6)) if seconds > 0 else 0


def read_script(path):
    """The script's commands with the frames each one runs."""
    cmds = []
    with open(path, encoding="utf-8") as fh:
        for raw in fh:
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            word = line.split()[0]
            if word in ("dump", "screenshot"):
                continue  # the storyboard takes its own
            frames = 0
            if word == "wait":
                frames = wait_frames(float(line.split()[1]))
            elif word == "tap":
                frames = 1
            elif word == "drag":
                parts = line.split()
                nums = [p for p in parts[1:] if re.match(r"^-?[0-9.]+$", p)]
                seconds = float(nums[5]) if len(nums) >= 6 else 0.5
                frames = wait_frames(seconds) + 1
            cmds.append(Command(word, line, frames))
    t = 0
    for c in cmds:
        c.start = t
        t += c.frames
    return cmds


class Moment:
    def __init__(self, frame, step, what):
        self.frame, self.step, self.what = frame, step, what
        self.labels = []  # key moments seen here
        self.prompt = ""
        self.findings = []


def gestures(cmds):
    """(first command, last command) of each touch, in order."""
    out, down, first = [], 0, None
    for i, c in enumerate(cmds):
        if c.kind in ("tap", "drag"):
            out.append((i, i))
        elif c.kind == "down":
            if down == 0:
                first = i
            down += 1
        elif c.kind == "up" and down > 0:
            down -= 1
            if down == 0:
                out.append((first, i))
    return out


def plan(cmds, events=()):
    """The moments of a run: each step's start, in use and end, and the frames
    the trace's key events ask for (the story card, the ending)."""
    total = cmds[-1].start + cmds[-1].frames if cmds else 0
    gs = gestures(cmds)
    moments = []
    for n, (a, b) in enumerate(gs, 1):
        down, up = cmds[a].start, cmds[b].start + cmds[b].frames
        moments.append(Moment(down, n, "start"))
        if cmds[b].kind == "up" and cmds[b].start - down >= IN_USE_AFTER:
            moments.append(Moment(cmds[b].start, n, "in use"))
        nxt = cmds[gs[n][0]].start if n < len(gs) else total
        if nxt - up >= MIN_GAP:
            moments.append(Moment(min(up + END_AFTER, nxt), n, "end"))
    for frame, what in events:
        if frame >= 0:
            moments.append(Moment(min(frame, total), 0, what))
    moments.append(Moment(total, 0, "last frame"))
    moments.sort(key=lambda m: (m.frame, m.step == 0))
    # One frame for moments that fall together: a step's moment names it,
    # key moments add their names.
    merged = []
    for m in moments:
        if merged and merged[-1].frame == m.frame:
            if m.step:
                continue
            merged[-1].labels.append(m.what)
            continue
        if not m.step:
            m.labels.append(m.what)
            m.step = sum(1 for a, _ in gs if cmds[a].start <= m.frame)
            m.what = ""
        merged.append(m)
    return merged


def key_events(trace_lines):
    """Frames the trace asks for: the story card 2.5 s after a level opens, the
    ending 0.5 s after the settings panel opens."""
    out = []
    for line in trace_lines:
        ev = line.get("ev")
        t = line.get("t", 0.0)
        if ev == "scene" and line.get("layer") in LEVEL_LAYERS:
            out.append((int(round((t + 2.5) * FPS)), "story card"))
        elif ev == "scene":
            out.append((int(round((t + 1.0) * FPS)), line.get("layer", "screen")))
        elif ev == "panel_open":
            out.append((int(round((t + 0.5) * FPS)), "ending"))
    return out


def prompts_by_frame(trace_lines):
    out = []
    for line in trace_lines:
        if line.get("ev") == "sfx":
            f = line.get("file", "")
            if PROMPT.match(f) and f not in NOT_PROMPTS:
                out.append((int(round(line["t"] * FPS)), f[:-4].strip().capitalize()))
    return out


def fmt_wait(frames):
    return "wait %.9f" % (frames / FPS)


def write_script(cmds, insertions, path):
    """The demo with each insertion's lines (frame, [lines]) at its frame,
    before the commands that start there. A wait is split where an insertion
    falls inside it (whole frames, so the run keeps its timing). Insertions
    at one frame keep their order."""
    out = []
    by_frame = {}
    for frame, lines in insertions:
        by_frame.setdefault(frame, []).extend(lines)
    done = set()

    def emit(frame):
        if frame in by_frame and frame not in done:
            done.add(frame)
            out.extend(by_frame[frame])

    for c in cmds:
        if c.kind == "wait" and c.frames > 0:
            at = c.start
            emit(at)
            cuts = sorted(f for f in by_frame if c.start < f < c.start + c.frames)
            for f in cuts:
                out.append(fmt_wait(f - at))
                at = f
                emit(f)
            out.append(fmt_wait(c.start + c.frames - at))
        else:
            emit(c.start)
            out.append(c.line)
    end = cmds[-1].start + cmds[-1].frames if cmds else 0
    for f in sorted(by_frame):
        if f >= end:
            emit(f)
    with open(path, "w", encoding="utf-8") as fh:
        fh.write("\n".join(out) + "\n")


def quiet_neighbour(cmds, frame, gap=2):
    """A frame `gap` frames before `frame` (else after it) with only waiting
    between the two, so a second look there tells what moves on its own; None
    when touches come in between both ways."""
    total = cmds[-1].start + cmds[-1].frames if cmds else 0
    touches = {c.start for c in cmds if c.kind != "wait"}
    # Before: the insertion at frame-gap comes before the commands there.
    if frame - gap >= 0 and not any(f in touches for f in range(frame - gap, frame)):
        return frame - gap
    if frame + gap <= total and not any(f in touches for f in range(frame, frame + gap)):
        return frame + gap
    return None


def run(exe, script, patient, trace, surface=None, seconds=0):
    args = [exe, "--headless", "--script", script, "--trace", trace]
    if patient:
        args += ["--patient", str(patient)]
    if surface:
        args += ["--surface", surface]
    if seconds:
        args += ["--seconds", str(seconds)]
    r = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if r.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (" ".join(args), r.returncode, r.stderr[-800:]))
    with open(trace, encoding="utf-8") as fh:
        return [json.loads(l) for l in fh if l.strip()]


def moments_of(exe, level, patient, work):
    """Plays the demo once to find the trace's key moments; returns the
    commands and the moments."""
    cmds = read_script(demo_for(level, patient))
    first = run(exe, demo_for(level, patient), patient, os.path.join(work, "first.jsonl"))
    moments = plan(cmds, key_events(first))
    prompts = prompts_by_frame(first)
    for m in moments:
        heard = [p for f, p in prompts if f <= m.frame]
        m.prompt = heard[-1] if heard else ""
    return cmds, moments


def trees_of(trace_lines):
    return [l for l in trace_lines if l.get("ev") == "tree"]


# ------------------------------------------------------------------ trees
def walk(node, parent_shown=True):
    """Yields (node, shown) in drawing order; shown: it and every parent visible."""
    shown = parent_shown and node.get("visible", True)
    yield node, shown
    for c in node.get("children", []):
        yield from walk(c, shown)


def on_canvas(node, margin=0):
    x, y, w, h = node.get("box", [0, 0, 0, 0])
    return w > 0 and h > 0 and x < 768 - margin and y < 1024 - margin and x + w > margin and \
        y + h > margin


def shows(tree, what):
    for n, shown in walk(tree["root"]):
        if not shown:
            continue
        if what.startswith("type:"):
            if n.get("type") == what[5:] and (n.get("size", [0, 0]) == [0, 0] or on_canvas(n)):
                return True
        elif n.get("image", "").endswith(what) and n.get("opacity", 255) > 0 and \
                on_canvas(n, 100) and min(n.get("sx", 1), n.get("sy", 1)) > 0.5:
            return True
    return False


def label_key_pictures(moments, trees):
    """Names the first frame a key picture shows in and the first it is gone from."""
    was = {}
    for m, tree in zip(moments, trees):
        for pic, name in KEY_PICTURES:
            if not name:
                continue
            now = shows(tree, pic)
            if now and not was.get(pic):
                m.labels.append(name + " open")
            elif was.get(pic) and not now:
                m.labels.append(name + " closed")
            was[pic] = now


# ------------------------------------------------------------------ sheet
def font(size):
    from PIL import ImageFont

    for path in ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                 "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"):
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    return ImageFont.load_default()


def fit(text, fnt, width):
    """The text, cut with an ellipsis to fit `width` pixels."""
    if fnt.getlength(text) <= width:
        return text
    while text and fnt.getlength(text + "...") > width:
        text = text[:-1]
    return text + "..."


def contact_sheet(title, frames, moments, out, thumb=None, columns=8):
    from PIL import Image, ImageDraw

    tw = thumb or THUMB
    th = int(round(tw * 1024 / 768))
    fs = 13 if tw >= 200 else 10
    small, big = font(fs), font(20)
    lines = 3 if any(m.findings for m in moments) else 2
    step_h = fs + 3
    label_h = 6 + lines * step_h
    pad = 8
    rows = (len(frames) + columns - 1) // columns
    head = 40
    sheet = Image.new("RGB", (pad + columns * (tw + pad), head + rows * (th + label_h + pad)),
                      (250, 250, 247))
    d = ImageDraw.Draw(sheet)
    d.text((pad, 10), title, fill=(20, 20, 20), font=big)
    for i, (path, m) in enumerate(zip(frames, moments)):
        x = pad + (i % columns) * (tw + pad)
        y = head + (i // columns) * (th + label_h + pad)
        with Image.open(path) as im:
            im = im.convert("RGB")
            if im.size != (tw, th):
                im = im.resize((tw, th), Image.LANCZOS)
            sheet.paste(im, (x, y))
        d.rectangle([x - 1, y - 1, x + tw, y + th], outline=(120, 120, 120))
        step = ("step %d %s" % (m.step, m.what)).strip() if m.step else "before the first step"
        d.text((x, y + th + 3), fit("#%d  %.2f s  %s" % (i + 1, m.frame / FPS, step), small, tw),
               fill=(20, 20, 20), font=small)
        second = ", ".join(m.labels) if m.labels else m.prompt
        d.text((x, y + th + 3 + step_h), fit(second, small, tw),
               fill=(30, 70, 160) if m.labels else (90, 90, 90), font=small)
        if m.findings:
            more = " +%d" % (len(m.findings) - 1) if len(m.findings) > 1 else ""
            d.text((x, y + th + 3 + 2 * step_h),
                   fit(m.findings[0], small, tw - small.getlength(more)) + more,
                   fill=(200, 30, 30), font=small)
    sheet.save(out, optimize=False, compress_level=6)


def look(exe, level, patient, work, shots=None, surface=None):
    """Plays the demo with a tree dump (and a screenshot into shots[i], when
    given) at each moment, and a second dump two frames away where nothing
    touches in between. Returns the moments, their trees and the second
    trees (None where there is none); `self.ended` in the first tells
    whether the run reached the settings panel's opening."""
    cmds, moments = moments_of(exe, level, patient, work)
    insertions, order = [], []
    for i, m in enumerate(moments):
        lines = ["dump"]
        if shots:
            lines.append('screenshot "%s"' % shots[i])
        insertions.append((m.frame, lines))
        order.append((m.frame, len(order), ("moment", i)))
        other = quiet_neighbour(cmds, m.frame)
        if other is not None:
            insertions.append((other, ["dump"]))
            order.append((other, len(order), ("pair", i)))
    script = os.path.join(work, "look.txt")
    write_script(cmds, insertions, script)
    trace = run(exe, script, patient, os.path.join(work, "look.jsonl"), surface)
    trees = trees_of(trace)
    # the dumps come out frame by frame, in the order each frame was given them
    order.sort(key=lambda o: (o[0], o[1]))
    if len(trees) != len(order):
        raise RuntimeError("%s-%d: %d looks but %d trees" % (level, patient, len(order),
                                                           len(trees)))
    at, pair = [None] * len(moments), [None] * len(moments)
    for (_, _, (what, i)), tree in zip(order, trees):
        (at if what == "moment" else pair)[i] = tree
    ended = any(l.get("ev") == "panel_open" for l in trace)
    for m in moments:
        m.ended = ended
    return moments, at, pair


def storyboard(exe, level, patient, out_dir, full=False, checks=None, sheet_name=None,
               thumb=None, columns=8):
    """Plays one level for one patient and writes its sheet (OUT/LEVEL-PATIENT.png,
    or OUT/sheet_name); returns its path."""
    name = "%s-%d" % (level, patient)
    frames_dir = os.path.join(ROOT, "build", "storyboard", name) if sheet_name else \
        os.path.join(out_dir, name)
    os.makedirs(frames_dir, exist_ok=True)
    for f in os.listdir(frames_dir):
        if f.endswith(".png"):
            os.remove(os.path.join(frames_dir, f))
    with tempfile.TemporaryDirectory(prefix="storyboard-") as work:
        shots = [os.path.join(frames_dir, "%03d.png" % (i + 1)) for i in range(4096)]
        moments, trees, pairs = look(exe, level, patient, work, shots,
                                     None if full else "%dx%d" % (THUMB, THUMB * 4 // 3))
        shots = shots[:len(moments)]
    label_key_pictures(moments, trees)
    if checks:
        for m, tree, pair in zip(moments, trees, pairs):
            m.findings = [f["detail"] for f in checks(level, tree, pair, patient)]
    demo = os.path.relpath(demo_for(level, patient), ROOT)
    title = "%s  patient %d (%s)  %s  %d frames" % (level, patient, PATIENT_NAMES[patient], demo,
                                                  len(moments))
    sheet = os.path.join(out_dir, sheet_name or name + ".png")
    contact_sheet(title, shots, moments, sheet, thumb, columns)
    if sheet_name:
        return sheet
    with open(os.path.join(out_dir, name + ".json"), "w", encoding="utf-8") as fh:
        json.dump([{"frame": i + 1, "t": round(m.frame / FPS, 3), "step": m.step, "what": m.what,
                    "labels": m.labels, "prompt": m.prompt, "findings": m.findings}
                   for i, m in enumerate(moments)], fh, indent=1)
    return sheet


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("levels", nargs="*", help="arm, knee, brain, teeth, shell (default: all)")
    ap.add_argument("--patients", default="1,2,3,4", help="comma-separated, 1 to 4")
    ap.add_argument("--out", default=os.path.join(ROOT, "build", "storyboard"))
    ap.add_argument("--exe", default=default_exe(), help="the merrymend program")
    ap.add_argument("--jobs", type=int, default=max(2, min(4, os.cpu_count() or 2)))
    ap.add_argument("--full", action="store_true",
                    help="frames at 768 x 1024 instead of 288 x 384 (slower)")
    ap.add_argument("--no-checks", action="store_true",
                    help="do not write the storyboard checks' findings under the frames")
    ap.add_argument("--docs", action="store_true",
                    help="the README's sheets instead: docs/images/storyboard_LEVEL.png, one per "
                         "level for the default seed's patient, small frames, no findings")
    a = ap.parse_args(argv)
    if a.docs:
        docs = os.path.join(ROOT, "docs", "images")
        jobs = [lv for lv in (a.levels or LEVELS[:4])]
        with ThreadPoolExecutor(max_workers=a.jobs) as pool:
            for sheet in pool.map(lambda lv: storyboard(a.exe, lv, 3, docs, False, None,
                                                        "storyboard_%s.png" % lv, 144, 12), jobs):
                print("storyboard: %s" % os.path.relpath(sheet, os.getcwd()))
        return 0
    levels = a.levels or LEVELS
    if any(lv not in LEVELS for lv in levels):
        ap.error("levels are " + ", ".join(LEVELS))
    patients = [int(p) for p in a.patients.split(",") if p.strip()]
    if any(p not in PATIENTS for p in patients):
        ap.error("--patients takes numbers from 1 to 4")
    if not os.path.exists(a.exe):
        ap.error("no %s: build first (cmake --build build)" % a.exe)
    os.makedirs(a.out, exist_ok=True)
    checks = None
    if not a.no_checks:
        sys.path.insert(0, os.path.join(ROOT, "tests", "storyboard"))
        try:
            import storyboard_checks

            checks = storyboard_checks.Checker(os.path.join(os.path.dirname(a.exe), "..",
                                                            "assets")).findings
        except ImportError:
            checks = None
    jobs = [(lv, p) for lv in levels for p in patients]
    failed = 0
    with ThreadPoolExecutor(max_workers=a.jobs) as pool:
        futures = {pool.submit(storyboard, a.exe, lv, p, a.out, a.full, checks): (lv, p)
                   for lv, p in jobs}
        for fut, (lv, p) in futures.items():
            try:
                print("storyboard: %s" % os.path.relpath(fut.result(), os.getcwd()))
            except Exception as e:  # one level's failure does not stop the others
                failed += 1
                print("storyboard: %s-%d: %s" % (lv, p, e), file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
