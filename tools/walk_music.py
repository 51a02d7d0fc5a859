#!/usr/bin/env python3
"""Plays every file of a music folder from the launcher, as a user would, and tells what happened.

    tools/walk_music.py SUITE MUSIC [--modes ...] [--devices ...] [--heights 25 50]
                        [--sizes 80x24 132x60] [--seconds 8] [--jobs 4] [--out DIR]

For each mode, device, screen height and terminal size, a copy of SUITE (in a folder with blanks in its
name) starts in tmux beside a copy of MUSIC whose folder has a long name. The walk closes the welcome box,
sets the mode with its Alt key, opens the selector, walks into the folder, tags every file it lists and
plays them: it picks the first member of each archive, lets each program play for a while, then moves on
with N (Esc in the VOC and CMF player, which has no N) and finally leaves with Esc and Alt-X.

For every file the table tells which program the launcher started, whether the screen looked right (no
error box, the player's own screen), whether sound was heard (the level of every quarter second through
SONVEXA_PCM), and whether the program and the launcher ended as expected. Each screen is kept in --out.
"""

import argparse
import concurrent.futures
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bench"))
from terminal_run import RATE, Listener, Terminal, children  # noqa: E402

MODE_KEYS = {"classic": ("M-1", 0), "advanced": ("M-2", 1), "automatic": ("M-3", 3)}
EXTENSIONS = {
    "classic": "ZIP LZH PAK ARC MOD WOW 8CM 6CM NST STM S3M OKT 669 P16 MED",
    "advanced": "ZIP LZH PAK ARC MOD 8CM 6CM NST STM S3M AMF",
    "automatic": "ZIP LZH PAK ARC MOD WOW 8CM 6CM NST STM S3M OKT 669 P16 MED AMF CMF ROL VOC",
}
ARCHIVES = ("ZIP", "LZH", "PAK", "ARC")
COLUMNS = ("config", "file", "program", "screen", "sound", "exit")
WINDOW = RATE // 4  # frames in one level reading
QUIET_DB = -60.0  # a quarter second below this counts as silence


def config_text(device, mode):
    lines = [
        "Sonvexa v2.00 - Configuration",
        "",
        "[Sonvexa Display Mode]",
        str(mode),
        "[Device]",
        device,
        "[SoundBlaster]",
        "544",
        "7",
        "1",
    ]
    return "\r\n".join(lines) + "\r\n"


def level_db(samples, first, count):
    begin, end = first * 2, min(len(samples), (first + count) * 2)
    if end <= begin:
        return -120.0
    total = sum(s * s for s in samples[begin:end])
    rms = math.sqrt(total / (end - begin))
    return 20 * math.log10(rms / 32768) if rms > 0 else -120.0


class Run:
    """One program that the launcher started for one tagged file."""

    def __init__(self, program, argument, started):
        self.program = program
        self.argument = argument
        self.started = started
        self.ended = None
        self.how = ""  # how it ended
        self.screen = ""
        self.box = ""  # a box that the launcher showed after it

    def name(self):
        return re.split(r"[\\/]", self.argument)[-1] if self.argument else ""


def process_name(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            words = [w.decode(errors="replace") for w in f.read().split(b"\0") if w]
    except OSError:
        return None, []
    return (os.path.basename(words[0]) if words else None), words[1:]


def launcher_pid(terminal):
    pane = terminal.pane_pid()
    for _ in range(100):
        for pid in children(pane) if pane else []:
            if process_name(pid)[0] == "launcher":
                return pid
        time.sleep(0.05)
        pane = pane or terminal.pane_pid()
    return None


def selector_count(screen):
    match = re.search(r"(\d{3}) file\(s\)", screen)
    return int(match.group(1)) if match else None


def running(pid):
    return os.path.exists(f"/proc/{pid}")


def wait_end(pid, seconds):
    give_up = time.time() + seconds
    while running(pid) and time.time() < give_up:
        time.sleep(0.02)
    return not running(pid)


def follow(terminal, run, pid, seconds):
    """Lets one program play for `seconds`, keeps its screen from half way, then moves on as a user would."""
    shot_at = run.started + seconds / 2
    while running(pid) and time.time() < run.started + seconds:
        screen = terminal.screen()
        if not run.screen and time.time() >= shot_at:
            run.screen = screen
        if "Press <ESC>" in screen:
            break  # the program's own message box
        time.sleep(0.05)
    screen = terminal.screen()
    if not running(pid):
        run.how = "ended by itself"
    elif "Press <ESC>" in screen:
        run.box = box_text(screen)
        terminal.keys("Escape")
        run.how = "ended after Esc on its box" if wait_end(pid, 5) else "box stays after Esc"
    else:
        key = "Escape" if run.program == "SXPFM.OVL" else "N"
        terminal.keys(key)
        name = "Esc" if key == "Escape" else key
        run.how = f"ended after {name}" if wait_end(pid, 15) else f"runs on after {name}"
    run.screen = run.screen or screen
    run.ended = time.time()


def walk(suite, music, mode, device, height, size, seconds, out, fast):
    columns, rows = (int(v) for v in size.split("x"))
    label = f"{mode}-{'dma' if 'DMA' in device else 'speaker'}-{height}-{size}"
    shots = os.path.join(out, label)
    os.makedirs(shots, exist_ok=True)
    work = tempfile.mkdtemp(prefix="walk ")
    suite_copy = os.path.join(work, "my suite copy")
    shutil.copytree(suite, suite_copy)
    with open(os.path.join(suite_copy, "SONVEX.CFG"), "w", newline="") as f:
        # The mode starts elsewhere, so that its Alt key is what sets it.
        f.write(config_text(device, 1 if mode != "advanced" else 0))
    home = os.path.join(work, "Music")
    os.makedirs(home)
    shutil.copytree(music, os.path.join(home, "A Folder Of Music With A Long Name"))
    tmp = os.path.join(work, "tmp")
    os.mkdir(tmp)
    fifo = os.path.join(work, "sound.pcm")
    os.mkfifo(fifo)
    # On the fast clock the programs write sound as fast as they make it, each piece as it is made.
    listener = Listener(fifo, paced_by_writer=fast)
    exit_file = os.path.join(work, "exit")
    terminal = Terminal(columns, rows)
    notes = []
    runs = []
    try:
        terminal.start(
            f"cd '{home}' && TERM=xterm-256color TMP='{tmp}' SONVEXA_PCM='{fifo}' "
            + ("SONVEXA_CLOCK=fast " if fast else "")
            + f"'{suite_copy}/launcher' /{height}; echo $? >'{exit_file}'; sleep 600"
        )
        if not terminal.wait_for("Press Enter", 10):
            notes.append("no welcome box")
        terminal.keys("Enter")
        terminal.wait_for("k free", 5)
        launcher = launcher_pid(terminal)
        terminal.keys(MODE_KEYS[mode][0])
        terminal.keys("F3")
        terminal.wait_for("file(s)", 5)
        terminal.keys("Down", "Enter")  # the only folder beside ".."
        terminal.wait_for("MUSIC\\", 5)
        time.sleep(0.3)
        screen = terminal.screen()
        count = selector_count(screen)
        if count is None:
            notes.append("no file count in the selector")
            count = 3
        tagged = count - 3  # "..", A: and C:
        terminal.keys("Down")
        for _ in range(tagged):
            terminal.keys("Space")
        time.sleep(0.3)
        with open(os.path.join(shots, "selector.txt"), "w") as f:
            f.write(terminal.screen())
        terminal.keys("F10")
        deadline = time.time() + tagged * (seconds + 25) + 30
        quiet_since = time.time()
        seen = set()
        while time.time() < deadline:
            kids = [p for p in children(launcher) if p not in seen]
            if kids:
                pid = kids[0]
                program, arguments = process_name(pid)
                if program in (None, "launcher"):
                    continue  # gone, or not yet the program that it is about to start
                seen.add(pid)
                if program in ("PKUNZIP.EXE", "LHA.EXE", "PAK.EXE"):
                    wait_end(pid, 30)
                    continue
                run = Run(program, arguments[-1] if arguments else "", time.time())
                runs.append(run)
                follow(terminal, run, pid, seconds)
                with open(os.path.join(shots, f"{len(runs):02d}-{run.name()}.txt"), "w") as f:
                    f.write(run.screen)
                quiet_since = time.time()
                continue
            screen = terminal.screen()
            if "Fatal Error" in screen or "Press <ESC>" in screen:
                text = box_text(screen)
                if runs and not runs[-1].box:
                    runs[-1].box = text  # the launcher's box about the program before
                else:
                    notes.append(f"box: {text}")
                terminal.keys("Escape")
                time.sleep(0.5)
                quiet_since = time.time()
                continue
            if re.search(r"═ \S+\.(LZH|ZIP|ARC|PAK) ═", screen):
                terminal.keys("Enter")
                time.sleep(0.3)
                quiet_since = time.time()
                continue
            if ("F10: Continue" in screen or "file(s)" in screen) and time.time() - quiet_since > 2:
                break
            time.sleep(0.05)
        else:
            notes.append("the list did not end in time")
        with open(os.path.join(shots, "after.txt"), "w") as f:
            f.write(terminal.screen())
        terminal.keys("Escape")
        terminal.wait_for("k free", 5)
        terminal.keys("M-x")
        for _ in range(100):
            if os.path.exists(exit_file) and open(exit_file).read().strip():
                break
            time.sleep(0.05)
        code = open(exit_file).read().strip() if os.path.exists(exit_file) else "none"
        if code != "0":
            notes.append(f"launcher exit {code}")
        sound = listener.timeline()
    finally:
        terminal.close()
        shutil.rmtree(work, ignore_errors=True)

    lines = []
    queue = list(runs)
    for file in expected_files(music, mode):
        archive = file.rsplit(".", 1)[1].upper() in ARCHIVES
        match = next(
            (r for r in queue[:1] if (r.argument.startswith(tmp) if archive else r.name().upper() == file.upper())),
            None,
        )
        if match is None:
            lines.append({"config": label, "file": file, "program": "none", "screen": "-", "sound": "-", "exit": "-"})
            continue
        run = queue.pop(0)
        first = sound.frame_at(run.started)
        last = sound.frame_at(run.ended)
        levels = [level_db(sound.samples, f, WINDOW) for f in range(first, last, WINDOW)]
        body = levels[4:] if len(levels) > 6 else levels  # the first second may still be loading
        loud = [v for v in body if v > QUIET_DB]
        longest = run_length = 0
        for v in body:
            run_length = run_length + 1 if v <= QUIET_DB else 0
            longest = max(longest, run_length)
        heard = f"{len(loud)}/{len(body)} loud, {max(levels, default=-120):.0f} dB peak"
        if fast:
            heard = f"{(last - first) / RATE:.1f} s, " + heard
        if longest:
            heard += f", {longest / 4:.2f} s silent"
        lines.append(
            {
                "config": label,
                "file": file + (f" ({run.name()})" if archive else ""),
                "program": run.program,
                "screen": f"box: {run.box}" if run.box else screen_verdict(run),
                "sound": heard,
                "exit": run.how,
            }
        )
    for run in queue:
        notes.append(f"unexpected run: {run.program} {run.argument}")
    return label, lines, notes


def box_text(screen):
    line = next((ln for ln in screen.splitlines() if "Press <ESC>" in ln), "")
    return line.strip(" ║│▓░")


def expected_files(music, mode):
    """The files that the selector lists for a mode, in its order, and whether each is an archive."""
    extensions = EXTENSIONS[mode].split()
    files = [n for n in os.listdir(music) if "." in n and n.rsplit(".", 1)[1].upper() in extensions]
    return sorted(files, key=str.upper)


def screen_verdict(run):
    screen = run.screen
    if "Error" in screen:
        line = next(ln for ln in screen.splitlines() if "Error" in ln)
        return "error: " + line.strip(" ║│▓")
    if run.program == "SXPFM.OVL":
        return "Playing window" if "Playing" in screen else "no Playing window"
    if "Module" in screen and "Position" in screen:
        return "player screen"
    return "other: " + " / ".join(ln.strip() for ln in screen.splitlines() if ln.strip())[:80]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("suite")
    parser.add_argument("music")
    parser.add_argument("--modes", nargs="+", default=list(MODE_KEYS))
    parser.add_argument("--devices", nargs="+", default=["PC Speaker", "SoundBlaster Pro (DMA)"])
    parser.add_argument("--heights", nargs="+", default=["25", "50"])
    parser.add_argument("--sizes", nargs="+", default=["80x24", "132x60"])
    parser.add_argument("--seconds", type=float, default=8)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--out", default="walk-screens")
    parser.add_argument(
        "--fast",
        action="store_true",
        help="the machine's fast clock: each file plays to its end or for --seconds, and its length is told",
    )
    options = parser.parse_args()
    suite = os.path.abspath(options.suite)
    music = os.path.abspath(options.music)
    configs = [
        (mode, device, height, size)
        for mode in options.modes
        for device in options.devices
        for height in options.heights
        for size in options.sizes
    ]
    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        futures = [
            pool.submit(walk, suite, music, *config, options.seconds, os.path.abspath(options.out), options.fast)
            for config in configs
        ]
        print("| config | file | program | screen | sound | exit |")
        print("|---|---|---|---|---|---|")
        for future in futures:
            label, lines, notes = future.result()
            for line in lines:
                print("| " + " | ".join(line[k] for k in COLUMNS) + " |")
            for note in notes:
                print(f"| {label} | - | - | {note} | - | - |")
            sys.stdout.flush()


if __name__ == "__main__":
    main()
