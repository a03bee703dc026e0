#!/usr/bin/env python3
"""Start-up and memory of the headless runner, as bench/README.md reports them.

Usage: bench/startup.py [--runs N] [--skip-memory] [EXE ...]
  EXE  the program (default build/host/merrymend); with several (say an
       older build and this one) their runs take turns, so a machine that
       gets busier meanwhile weighs on all of them alike

What it measures, each for a headless run with a fresh data directory:
  libraries   shared libraries the dynamic loader initialises (LD_DEBUG=libs),
              and whether any of the window and sound stack is among them
  main        time from the exec to main
  first frame time from the exec to the end of the first frame
  exit        time from the exec to the exit of a one-frame run
  touches     time from the exec to the end of MainScreen::startKeyBack, where
              the title screen turns its touches on (3 s of game time in)
  syncs       fdatasync and fsync calls made before that moment
  with --data the same two in a directory of the run's own (the default is a
              fresh temporary one, whose store is not synced; a given one is
              kept, and so is every write to its store)
  memory      peak resident memory of --seconds 60, 3600 and 36000, and of the
              arm demo with a trace file (through /usr/bin/time)

The times come from the kernel's clock through perf (Debian's linux-perf):
uprobes on the program's own functions and the exec and exit tracepoints,
so nothing is added to the program. The syncs are counted from the system
call tracepoints in runs of their own, since tracing system calls slows
every call down. That needs root; without perf the script falls back to the
exit time of the process as seen from here, tear-down included. Each time is
the median (and the lowest) of N runs (default 40).
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WINDOW_LIBS = re.compile(r"lib(SDL2|asound|pulse|X11|xcb|wayland|GL|EGL|drm|gbm)[-.]")
GROUP = "mmstartup"
PROBES = {
    "main": "main",
    "frame": "_ZN3eng8Director8mainLoopEv%return",
    "touches": "_ZN10MainScreen12startKeyBackEv%return",
}


def libraries(exe):
    with tempfile.TemporaryDirectory() as tmp:
        prefix = os.path.join(tmp, "ld")
        env = dict(os.environ, LD_DEBUG="libs", LD_DEBUG_OUTPUT=prefix)
        subprocess.run([exe, "--headless", "--seconds", "0.016"], env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        names = set()
        for name in os.listdir(tmp):
            with open(os.path.join(tmp, name), encoding="utf-8", errors="replace") as f:
                for line in f:
                    m = re.search(r"calling init: (\S+)", line)
                    if m:
                        names.add(os.path.basename(m.group(1)))
    return sorted(names)


def perf_usable():
    return shutil.which("perf") is not None and os.geteuid() == 0


def quiet(cmd, check=True):
    subprocess.run(cmd, check=check, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def del_probes():
    quiet(["perf", "probe", "-q", "--del", GROUP + ":*"], check=False)


# Probe names must differ between programs: "main3" is main in the fourth.
def add_probes(exes):
    del_probes()
    for i, exe in enumerate(exes):
        for name, where in PROBES.items():
            quiet(["perf", "probe", "-q", "--no-demangle", "-x", exe, "--add",
                   "%s:%s%d=%s" % (GROUP, name, i, where)])


def timelines(exes, runs, seconds, syncs=False, kept=False):
    """Per program, per run: ms from the exec to main, the first frame's end,
    the title taking touches and the exit; with `syncs`, the syncs before the
    touches. `kept` gives each run a --data directory of its own (removed
    after the run), whose store is durable."""
    with tempfile.TemporaryDirectory() as tmp:
        data = os.path.join(tmp, "perf.data")
        if kept:
            run = ("d=$(mktemp -d); '%s' --headless --seconds " + seconds +
                   " --data \"$d\" >/dev/null 2>&1; rm -rf \"$d\"")
        else:
            run = "'%s' --headless --seconds " + seconds + " >/dev/null 2>&1"
        one_round = "; ".join(run % exe for exe in exes)
        loop = "for i in $(seq %d); do %s; done" % (runs, one_round)
        events = ["sched:sched_process_exec", "sched:sched_process_exit"]
        if syncs:
            events += ["syscalls:sys_enter_fdatasync", "syscalls:sys_enter_fsync"]
        for i in range(len(exes)):
            events += ["%s:%s%d%s" % (GROUP, n, i, "__return" if w.endswith("%return") else "")
                       for n, w in PROBES.items()]
        cmd = ["perf", "record", "-q", "-o", data]
        for e in events:
            cmd += ["-e", e]
        quiet(cmd + ["--", "sh", "-c", loop])
        out = subprocess.run(["perf", "script", "-i", data, "-F", "pid,tid,time,event,trace"],
                             capture_output=True, text=True, check=True).stdout
    runs_by_pid = {}
    for line in out.splitlines():
        m = re.match(r"\s*(\d+)/(\d+)\s+([\d.]+):\s+(\S+):(.*)", line)
        if not m:
            continue
        pid, tid, t, event = int(m.group(1)), int(m.group(2)), float(m.group(3)), m.group(4)
        if event == "sched:sched_process_exec":
            f = re.search(r"filename=(\S+)", m.group(5))
            if f and f.group(1) in exes:  # not the shell's seq
                runs_by_pid[pid] = {"exe": exes.index(f.group(1)), "exec": t, "syncs": 0}
            continue
        r = runs_by_pid.get(pid)
        if r is None:
            continue
        name = re.sub(r"\d+$", "", event.split(":", 1)[1].replace("__return", ""))
        if name in ("sys_enter_fdatasync", "sys_enter_fsync"):
            if "touches" not in r:
                r["syncs"] += 1
        elif name == "sched_process_exit":
            if pid == tid:
                r.setdefault("exit", t)
        elif name not in r:
            r[name] = t
    result = [[] for _ in exes]
    for r in runs_by_pid.values():
        row = {k: (r[k] - r["exec"]) * 1000 for k in ("main", "frame", "touches", "exit") if k in r}
        row["syncs"] = r["syncs"]
        result[r["exe"]].append(row)
    return result


def wall(exes, runs, seconds):
    times = [[] for _ in exes]
    for _ in range(runs):
        for i, exe in enumerate(exes):
            t = time.perf_counter()
            quiet([exe, "--headless", "--seconds", seconds])
            times[i].append((time.perf_counter() - t) * 1000)
    return times


# Peak resident memory through /usr/bin/time: a child forked from this script
# would count the script's own pages as its peak.
def peak_kb(args):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "peak")
        r = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out] + args, cwd=tmp,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if r.returncode != 0:
            sys.exit("startup: %s failed" % " ".join(args))
        with open(out, encoding="utf-8") as f:
            return int(f.read().split()[-1])


def show(label, values, unit="ms"):
    if not values:
        print("  %-40s (not measured)" % label)
        return
    print("  %-40s median %7.1f %-2s  lowest %7.1f %-2s  (%d runs)" %
          (label, statistics.median(values), unit, min(values), unit, len(values)))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("exes", nargs="*", metavar="EXE")
    ap.add_argument("--runs", type=int, default=40)
    ap.add_argument("--skip-memory", action="store_true")
    a = ap.parse_args()
    exes = [os.path.abspath(e) for e in a.exes] or [
        os.path.join(ROOT, "build", "host", "merrymend")]

    if perf_usable():
        add_probes(exes)
        try:
            one = timelines(exes, a.runs, "0.016")
            title = timelines(exes, a.runs, "3")
            kept = timelines(exes, a.runs, "3", kept=True)
            synced = timelines(exes, max(3, a.runs // 10), "3", syncs=True)
            synced_kept = timelines(exes, max(3, a.runs // 10), "3", syncs=True, kept=True)
        finally:
            del_probes()
    else:
        print("(perf or root missing: process times as seen from here, tear-down included)")
        one_wall = wall(exes, a.runs, "0.016")
        title_wall = wall(exes, a.runs, "3")

    for i, exe in enumerate(exes):
        print(exe)
        libs = libraries(exe)
        window = [n for n in libs if WINDOW_LIBS.search(n)]
        print("  %-40s %d (%s)" % ("shared libraries, headless", len(libs),
                                   "window and sound: " + ", ".join(window) if window else
                                   "none of the window and sound stack"))
        if perf_usable():
            show("exec to main", [r["main"] for r in one[i] if "main" in r])
            show("exec to the end of the first frame", [r["frame"] for r in one[i] if "frame" in r])
            show("exec to exit, one-frame run", [r["exit"] for r in one[i] if "exit" in r])
            show("exec to the title taking touches",
                 [r["touches"] for r in title[i] if "touches" in r])
            show("  the same with --data DIR",
                 [r["touches"] for r in kept[i] if "touches" in r])
            show("syncs before the title takes touches", [r["syncs"] for r in synced[i]], "")
            show("  the same with --data DIR", [r["syncs"] for r in synced_kept[i]], "")
        else:
            show("start to exit, one-frame run", one_wall[i])
            show("start to exit, 3 s run", title_wall[i])
        if not a.skip_memory:
            for s in ("60", "3600", "36000"):
                kb = peak_kb([exe, "--headless", "--seconds", s])
                print("  %-40s %7.1f MB" % ("peak memory, --seconds " + s, kb / 1024))
            kb = peak_kb([exe, "--headless", "--script", os.path.join(ROOT, "demo", "arm.txt"),
                          "--trace", "t.jsonl"])
            print("  %-40s %7.1f MB" % ("peak memory, arm demo with trace", kb / 1024))


if __name__ == "__main__":
    main()
