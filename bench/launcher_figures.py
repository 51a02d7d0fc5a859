#!/usr/bin/env python3
"""The launcher's figures in a real terminal: its CPU share while idle, and how soon the next file sounds.

    bench/launcher_figures.py SUITE_DIR [--seconds S] [--files N] [--sound pipe|device]

Idle: the launcher on its desktop after the welcome box, with no key for S seconds. Next file: N tagged
copies of a short tone, each sounding from its first row to its last, played one after another by the
standard player; the gap is the time between the last sound of one file and the first sound of the next,
as heard from the sound pipe.
"""

import argparse
import os
import statistics
import sys
import time

from terminal_run import RATE, Terminal, Workplace, config_text, cpu_share, load_average, tiny_module

WINDOW = RATE // 250  # 4 ms: a window of the tone always holds one of its steps


def sounding(sound, threshold=200):
    """(from, to) in wall time of each stretch in which the sound moves, split where it rests 5 ms."""
    stretches = []
    begin = last = None
    for frame, activity in sound.windows(0, sound.frames, WINDOW):
        if activity < threshold:
            continue
        at = sound.time_of(frame)
        if begin is None:
            begin = at
        elif at - last > 0.005:
            stretches.append((begin, last))
            begin = at
        last = sound.time_of(frame + WINDOW)
    if begin is not None:
        stretches.append((begin, last))
    return stretches


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("suite")
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--files", type=int, default=3)
    parser.add_argument("--sound", choices=("pipe", "device"), default="pipe")
    args = parser.parse_args()

    config = config_text("SoundBlaster Pro (DMA)", 22000, loop=False)
    place = Workplace(args.suite, config, args.sound)
    for n in range(args.files):
        with open(os.path.join(place.music, f"TONE{n + 1}.MOD"), "wb") as f:
            f.write(tiny_module(rows=16))
    term = Terminal()
    try:
        term.start(place.command("launcher"))
        if not term.wait_for("Press Enter"):
            sys.exit("no welcome box:\n" + term.screen())
        term.keys("Enter")
        if not term.wait_for("k free"):
            sys.exit("no menu bar:\n" + term.screen())
        time.sleep(2)
        idle = cpu_share(term.pane_pid(), args.seconds)

        term.keys("F3")
        if not term.wait_for("TONE1"):
            sys.exit("no file selector:\n" + term.screen())
        term.keys("Down", *(["Space"] * args.files), "F10")
        # Each tone plays for about two seconds; the launcher's desktop is back after the last.
        time.sleep(1)
        give_up = time.time() + 10 * args.files
        while time.time() < give_up and "Mix rate" in term.screen():
            time.sleep(0.1)
        while time.time() < give_up and "k free" not in term.screen():
            time.sleep(0.1)
        time.sleep(0.5)
        heard = sounding(place.listener.timeline())
        gaps = [later[0] - earlier[1] for earlier, later in zip(heard, heard[1:])]

        print(f"load average at the end {load_average()}, {os.cpu_count()} cores")
        print(f"idle launcher over {args.seconds:.0f} s: {idle:.3f}% of a core (target 0.2%)")
        print(f"{len(heard)} stretches of sound from {args.files} files, sound to the {args.sound}")
        if gaps:
            ms = [g * 1000 for g in gaps]
            print(
                f"next file sounds after: {', '.join(f'{m:.0f}' for m in ms)} ms; "
                f"median {statistics.median(ms):.0f} ms (target 300 ms)"
            )
    finally:
        term.close()
        place.close()


if __name__ == "__main__":
    main()
