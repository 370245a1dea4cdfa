#!/usr/bin/env python3
"""Writes scenes/playthroughs/campaign.play from the menu's flow and each level's winning playthrough.

A fresh install waits out the loading screen, answers the consent dialog, then plays levels 1 to 9
in order: each from its button in the menu (the Student panel from level 6 on), each by the actions
of its own winning playthrough shifted to the moment the level loaded, and back to the menu from
its complete panel. Run it again when a level or its winning playthrough changes.
"""
import math
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PLAYTHROUGHS = os.path.join(ROOT, "scenes", "playthroughs")

FPS = 60
LOAD_FRAMES = 61     # a level button's load: its routine waits 1 s (60 frames), the load ends that frame
MENU_WAIT = 13.3     # the loading screen's wait when the menu comes back, and a frame or two
AXES = ["Horizontal", "Vertical", "Throttle", "LookHorizontal", "LookVertical"]


def fmt(t):
    # Never later than the moment meant: an action applies in the first frame starting at or after it.
    return f"{math.floor(t * 1e6) / 1e6:.6f}".rstrip("0").rstrip(".")


def first_frame(t):
    return math.ceil(t * FPS - 1e-9)


def level_actions(n):
    """The timed lines of level n's winning playthrough, and the time of its last one."""
    path = os.path.join(PLAYTHROUGHS, f"level{n}_win.play")
    lines, last = [], 0.0
    for raw in open(path, encoding="utf-8"):
        line = raw.rstrip("\n")
        m = re.match(r"\s*at\s+([0-9.]+)\s+(.*)$", line)
        if not m:
            continue
        t, rest = float(m.group(1)), m.group(2)
        if rest.split()[0] == "quit":
            continue
        lines.append((t, rest))
        last = max(last, t)
    # The level's own checks along the way depend on the run's random draws, which the menu before it
    # has moved on; its checks of how it ended stay.
    lines = [(t, rest) for t, rest in lines if rest.split()[0] != "expect" or t >= last - 1.0]
    return lines, last


def main():
    out = [
        "# The whole game on a fresh install, through the menu: the consent dialog, then levels 1 to 9 in",
        "# order, each won by the actions of its own winning playthrough, and back to the menu with",
        "# every level unlocked. Written by scripts/campaign.py from those playthroughs: edit them, not this.",
        "seed 1",
        "scene 0",
        "",
        "at 2.0   click consentYes",
    ]
    menu = 2.0 + MENU_WAIT   # the menu shows 13 s of game time after the answer
    last_level = int(os.environ.get("CAMPAIGN_LAST", "9"))   # a shorter campaign while levels are missing
    for n in range(1, last_level + 1):
        out.append("")
        out.append(f"# Level {n}.")
        t = menu + 1.1
        out.append(f"at {fmt(t)}  click playButton")
        t += 1.0
        if n >= 6:
            out.append(f"at {fmt(t)}  click policeBack")
            t += 1.2
            out.append(f"at {fmt(t)}  click studentButton")
            t += 1.2
        out.append(f"at {fmt(t)}  expect level{n} Button.interactable true")
        out.append(f"at {fmt(t)}  click level{n}")
        # The level's own first frame, so that its actions land on the frames they land on when the
        # level is played alone (frame n starts at n / FPS).
        start = (first_frame(t) + LOAD_FRAMES) / FPS
        out.append(f"at {fmt(start)}  expect app scene {n}")
        actions, last = level_actions(n)
        for at, rest in actions:
            out.append(f"at {fmt(start + at)}  {rest}")
        end = start + last + 0.2
        for axis in AXES:
            out.append(f"at {fmt(end)}  axis {axis} 0")
        out.append(f"at {fmt(end)}  expect prefs LevelsUnlocked {min(n + 1, 9) if n < 9 else 9}")
        if n < 9:
            out.append(f"at {fmt(end + 0.1)}  click completePanel/menuButton")
            menu = end + 0.1 + MENU_WAIT
        else:
            menu = end
    out.append("")
    out.append(f"at {fmt(menu + 1.0)}  expect app scene 0")
    out.append(f"at {fmt(menu + 1.0)}  expect prefs LevelsUnlocked 9")
    out.append(f"at {fmt(menu + 1.5)}  quit")
    with open(os.path.join(PLAYTHROUGHS, "campaign.play"), "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    sys.exit(main())
