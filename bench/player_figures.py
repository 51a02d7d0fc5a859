#!/usr/bin/env python3
"""A module player's figures in a real terminal: CPU share, memory, first sound and key to sound.

    bench/player_figures.py SUITE_DIR MODULE [--seconds S] [--trials N] [--sound pipe|device|server]
                            [--program SXPCLASS.OVL|SXPADV.OVL] [--busy N]

Plays MODULE (an 8-channel module is the usual load) with the channel view on an 80x25 tmux window at
22 kHz. The sound goes to a pipe: through SONVEXA_PCM, through the audio device and its queue to SDL's
disk driver, or through a stream of a PulseAudio server that the bench starts for itself (the programs'
way to a desktop's sound) to its sink's recorder. CPU share is the scheduler's count over S seconds of play, memory the resident set. First
sound is the time from the program's start to the first sample above -50 dBFS that is heard. A key is
heard when, after the number keys of all channels are typed at once, the sound stops moving. Through the
audio device, dropouts are the stretches of at least 1 ms of exact silence on both sides, up to the end of
one of its buffers, while the CPU share is measured: the device plays silence when its queue has run dry.
Through the server they are stretches of at least 5 ms of exact silence on both sides.
With --busy N, N loops of this script's own keep cores busy the whole time. The server and its recorder
come with `tools/install-packages bench`.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

from terminal_run import RATE, Terminal, Workplace, config_text, cpu_share, load_average, memory_kb

WINDOW = RATE // 200  # 5 ms


def mute_delay(sound, when):
    """Seconds from `when` until the sound stops moving: below 5% of its level for 25 ms."""
    at = sound.frame_at(when)
    before = [p for _, p in sound.windows(max(0, at - RATE // 2), at, WINDOW)]
    if not before:
        return None
    level = statistics.median(before)
    if level < 100:
        return None  # nothing to hear before the key: no measure
    windows = sound.windows(at, at + RATE, WINDOW)
    for i, (frame, _) in enumerate(windows):
        if max(p for _, p in windows[i : i + 5]) < 0.05 * level:
            return sound.time_of(frame) - when
    return None


# The audio device's buffer, in frames. When its queue runs dry, the device fills the rest of a buffer
# with silence, so a dropout ends where a buffer ends; silence in the music mostly does not.
DEVICE_FRAMES = 512


def dropouts(sound, first, last, at_buffer_ends=True):
    """Stretches of at least 1 ms in frames [first, last) where both sides are exactly 0 up to the end of a
    device buffer, or of at least 5 ms anywhere: (frame, ms)."""
    found = []
    run = 0
    s = sound.samples
    for f in range(first, min(last, sound.frames)):
        if s[2 * f] == 0 and s[2 * f + 1] == 0:
            run += 1
            continue
        long_enough = run >= RATE // 1000 and f % DEVICE_FRAMES == 0 if at_buffer_ends else run >= RATE // 200
        if long_enough:
            found.append((f - run, run * 1000 / RATE))
        run = 0
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("suite")
    parser.add_argument("module")
    parser.add_argument("--channels", type=int, default=8, help="channels that the number keys mute")
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--rate", type=int, default=22000)
    parser.add_argument("--device", default="SoundBlaster Pro (DMA)")
    parser.add_argument("--trials", type=int, default=5)
    parser.add_argument("--sound", choices=("pipe", "device", "server"), default="pipe")
    parser.add_argument("--program", default="SXPCLASS.OVL", help="SXPCLASS.OVL or SXPADV.OVL")
    parser.add_argument("--busy", type=int, default=0, help="cores kept busy while it runs")
    args = parser.parse_args()

    loops = [
        subprocess.Popen(["nice", "-n", "0", sys.executable, "-c", "while True: pass"]) for _ in range(args.busy)
    ]

    place = Workplace(args.suite, config_text(args.device, args.rate), args.sound)
    name = os.path.basename(args.module)
    shutil.copy(args.module, os.path.join(place.music, name))
    term = Terminal()
    try:
        term.start(place.command(args.program, name))
        if not term.wait_for("Mix rate"):
            sys.exit("the playing screen never showed:\n" + term.screen())
        pid = term.pane_pid()
        started = place.started()
        give_up = time.time() + 5
        while (first := place.listener.timeline().first_loud(100)) is None and time.time() < give_up:
            time.sleep(0.1)
        if first is None:
            sys.exit("no sound reached the pipe")
        first_sound = place.listener.timeline().time_of(first) - started

        time.sleep(1)
        measured_from = time.time()
        share = cpu_share(pid, args.seconds)
        measured_to = time.time()
        resident = memory_kb(pid, "VmRSS")
        peak_resident = memory_kb(pid, "VmHWM")

        mute_keys = "".join(str(c % 10) for c in range(1, args.channels + 1))
        # Each trial mutes all channels and, a while later, lets them sound again.
        presses = []
        for _ in range(args.trials):
            presses.append(time.time())
            term.keys("-l", mute_keys)
            time.sleep(1.2)
            term.keys("-l", mute_keys)
            time.sleep(1.2)
        term.keys("Escape")
        time.sleep(0.5)
        sound = place.listener.timeline()
        muted = [d for w in presses if (d := mute_delay(sound, w)) is not None]
        dropped = dropouts(
            sound, sound.frame_at(measured_from), sound.frame_at(measured_to), at_buffer_ends=args.sound == "device"
        )

        print(f"load average at the end {load_average()}, {os.cpu_count()} cores, {args.busy} kept busy")
        print(f"{name}: {args.device} at {args.rate} Hz, channel view, 80x25 tmux, sound to the {args.sound}")
        print(f"CPU share over {args.seconds:.0f} s:  {share:.2f}% of a core (target 1.5%)")
        print(f"resident memory:       {resident / 1024:.1f} MB, peak {peak_resident / 1024:.1f} MB (target 30 MB)")
        print(f"first sound:           {first_sound * 1000:.0f} ms after the start (target 150 ms)")

        def summary(delays):
            if not delays:
                return "not measured"
            ms = sorted(d * 1000 for d in delays)
            return f"median {statistics.median(ms):.0f} ms, worst {ms[-1]:.0f} ms of {len(ms)}"

        print(f"mute keys heard:       {summary(muted)} (target 200 ms)")
        if args.sound != "pipe":
            longest = max((ms for _, ms in dropped), default=0)
            print(f"dropouts in {args.seconds:.0f} s:      {len(dropped)}, longest {longest:.1f} ms")
    finally:
        term.close()
        place.close()
        for loop in loops:
            loop.kill()
            loop.wait()


if __name__ == "__main__":
    main()
