#!/usr/bin/env python3
"""Does the music go on while the disk is busy or the terminal stops reading?

    bench/stall_figures.py SUITE_DIR MODULE [--megabytes N] [--pause S]

Copy: the standard player plays MODULE in tmux while its Minishell copies a file of N MB (200 by
default). Stalled terminal: the player runs on a pseudo-terminal of this script's own, whose reader stops
for S seconds while the screen keeps changing. For each, the gaps in the sound that reached the pipe and
the stretches in which it stood still longer than 30 ms.
"""

import argparse
import fcntl
import os
import shutil
import struct
import subprocess
import sys
import termios
import threading
import time

from terminal_run import RATE, Terminal, Workplace, config_text, load_average

WINDOW = RATE // 200  # 5 ms


def report(title, sound, begin, end):
    """Prints the gaps and still stretches of the sound heard between wall times `begin` and `end`."""
    first, last = sound.frame_at(begin), sound.frame_at(end)
    gaps = [(at, length) for at, length in sound.gaps(0.005) if begin <= at <= end]
    still = []
    run_start = None
    for frame, activity in sound.windows(first, last, WINDOW):
        if activity < 20:
            run_start = frame if run_start is None else run_start
            continue
        if run_start is not None and (frame - run_start) / RATE > 0.03:
            still.append((sound.time_of(run_start), (frame - run_start) / RATE))
        run_start = None
    heard = (last - first) / RATE
    print(f"{title}: {end - begin:.1f} s of wall time, {heard:.1f} s of sound heard in it")
    longest = max((g for _, g in gaps), default=0)
    print(f"  gaps over 5 ms: {len(gaps)}, longest {longest * 1000:.0f} ms")
    longest = max((g for _, g in still), default=0)
    print(f"  sound standing still over 30 ms: {len(still)}, longest {longest * 1000:.0f} ms")


def copy_trial(args):
    place = Workplace(args.suite, config_text("SoundBlaster Pro (DMA)", 22000))
    shutil.copy(args.module, os.path.join(place.music, "SONG.MOD"))
    with open(os.path.join(place.music, "BIG.BIN"), "wb") as f:
        block = os.urandom(1 << 20)
        for _ in range(args.megabytes):
            f.write(block)
    target = os.path.join(place.music, "COPY.BIN")
    term = Terminal()
    try:
        term.start(place.command("SXPCLASS.OVL", "SONG.MOD"))
        if not term.wait_for("Mix rate"):
            sys.exit("the playing screen never showed:\n" + term.screen())
        time.sleep(1)
        term.keys("F10")
        time.sleep(0.5)
        begin = time.time()
        term.keys("-l", "COPY BIG.BIN COPY.BIN")
        term.keys("Enter")
        size = args.megabytes << 20
        give_up = time.time() + 120
        while time.time() < give_up and not (os.path.exists(target) and os.path.getsize(target) == size):
            time.sleep(0.05)
        copied = time.time()
        time.sleep(0.5)
        term.keys("-l", "EXIT")
        term.keys("Enter", "Escape")
        time.sleep(0.5)
        done = os.path.exists(target) and os.path.getsize(target) == size
        print(f"copy of {args.megabytes} MB {'finished' if done else 'did not finish'} "
              f"in {copied - begin:.1f} s")
        report("while the Minishell copies", place.listener.timeline(), begin, copied)
    finally:
        term.close()
        place.close()


def stalled_terminal_trial(args):
    place = Workplace(args.suite, config_text("SoundBlaster Pro (DMA)", 22000))
    shutil.copy(args.module, os.path.join(place.music, "SONG.MOD"))
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    environment = dict(os.environ, TERM="xterm-256color", TMP=place.tmp, SONVEXA_PCM=place.fifo)
    player = subprocess.Popen(
        [os.path.join(place.suite, "SXPCLASS.OVL"), "SONG.MOD"],
        cwd=place.music,
        stdin=slave,
        stdout=slave,
        stderr=slave,
        env=environment,
        start_new_session=True,
    )
    os.close(slave)
    reading = threading.Event()
    reading.set()
    drawn = [0]

    def read_screen():
        while True:
            reading.wait()
            try:
                data = os.read(master, 1 << 16)
            except OSError:
                return
            if not data:
                return
            drawn[0] += len(data)

    threading.Thread(target=read_screen, daemon=True).start()
    try:
        time.sleep(2)
        reading.clear()
        begin = time.time()
        before = drawn[0]
        # Keys that redraw the lower area, so that the screen has plenty to send.
        for _ in range(int(args.pause * 2)):
            os.write(master, b"\x1bOQ" if _ % 2 else b"\x1b[19~")  # F2, F8
            time.sleep(0.5)
        end = time.time()
        reading.set()
        time.sleep(1)
        os.write(master, b"\x1b")
        player.wait(timeout=10)
        print(f"terminal unread for {end - begin:.1f} s ({drawn[0] - before} bytes drawn after it read again); "
              f"player ended with code {player.returncode}")
        report("while the terminal stops reading", place.listener.timeline(), begin, end)
    finally:
        if player.poll() is None:
            player.kill()
        os.close(master)
        place.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("suite")
    parser.add_argument("module")
    parser.add_argument("--megabytes", type=int, default=200)
    parser.add_argument("--pause", type=float, default=10)
    args = parser.parse_args()
    print(f"load average {load_average()}, {os.cpu_count()} cores")
    copy_trial(args)
    stalled_terminal_trial(args)


if __name__ == "__main__":
    main()
