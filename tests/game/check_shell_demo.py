#!/usr/bin/env python3
"""Plays demo/shell.txt headless and checks the trace: the screens in order,
one screen-view report per screen (sent to a closed local port, so each one
fails and the game plays on), the music of each screen and the host calls.

The replies come back from the network thread in real time, while the game
plays many times faster than that: the title screen stays on for another
30 s of game time after the script, so the last report's reply has a few
hundredths of a second to arrive."""
import json
import subprocess
import sys
import tempfile
import os


def main():
    merrymend, demo = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "shell.jsonl")
        run = subprocess.run(
            [merrymend, "--headless", "--script", demo, "--trace", trace,
             "--analytics-url", "http://127.0.0.1:9/collect", "--seconds", "30"],
            capture_output=True, text=True, timeout=600)
        if run.returncode != 0:
            sys.exit(f"demo failed ({run.returncode}): {run.stderr[-2000:]}")
        events = [json.loads(line) for line in open(trace)]

    failures = []

    def expect(what, got, want):
        if got != want:
            failures.append(f"{what}:\n  got  {got}\n  want {want}")

    levels = ["KneeView", "ArmView", "headSurgery2", "TeethView"]
    scenes = [e["layer"] for e in events if e["ev"] == "scene"]
    want_scenes = ["SplashScreen", "MainScreen", "LevelScreen"]
    for level in levels:
        want_scenes += [level, "LevelScreen"]
    want_scenes += ["MainScreen"]
    expect("screens entered", scenes, want_scenes)

    reports = [e["url"].split("&cd=")[1].split("&")[0] for e in events if e["ev"] == "http"]
    want_reports = ["MM_MainScreen", "MM_LevelScreen"]
    for level in levels:
        want_reports += ["MM_" + level, "ArtRoomScene", "MM_LevelScreen"]
    want_reports += ["MM_MainScreen"]
    expect("screen-view reports", reports, want_reports)
    for e in events:
        if e["ev"] == "http" and not e["url"].startswith(
                "http://127.0.0.1:9/collect?v=1&ul=en-us&t=appview&sr=768x1024&an=Rodav%20Evid"):
            failures.append("report URL layout: " + e["url"])
    replies = [e for e in events if e["ev"] == "http_reply"]
    expect("every report answered (as failed)", [r["ok"] for r in replies], [False] * len(reports))
    logs = [e["text"] for e in events if e["ev"] == "log"]
    if not any("response failed" in t for t in logs):
        failures.append("no 'response failed' log line")

    music = [e["file"] for e in events if e["ev"] == "music"]
    expect("music", music,
           ["LEVEL SCREEN MUSIC.mp3", "MAIN SCREEN.mp3"] + ["LEVEL SCREEN.mp3"] * 5 + ["MAIN SCREEN.mp3"])

    host = [e["call"] for e in events if e["ev"] == "host"]
    expect("first host calls", host[:5],
           ["call_multilang", "hideMore", "mainScreenTrue", "showMore", "hideMore"])
    expect("language reported at start-up",
           [e.get("arg") for e in events if e["ev"] == "host" and e["call"] == "call_multilang"][:1], ["13"])
    if events[-1]["ev"] != "end":
        failures.append("trace does not end with 'end'")

    if failures:
        sys.exit("\n".join(failures))
    print(f"shell demo: {len(scenes)} screens, {len(reports)} reports, trace of {len(events)} lines")


if __name__ == "__main__":
    main()
