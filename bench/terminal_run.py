"""Runs the suite's programs in a real terminal and listens to what they play.

A program runs in a tmux window of a server of its own; its sound goes to a pipe that a thread reads,
noting when each piece arrives. From those arrivals follows when each sample is heard. Through
SONVEXA_PCM a piece is heard from the moment it arrives or the previous one ends, whichever is later, so
a piece that comes late shows as a gap. Through the audio device, SDL's disk driver writes each piece as
it plays it, so a piece is heard when it arrives; through a sound server of the bench's own, a recorder
of its silent sink writes what the sink plays, 10 ms at a time. CPU time and memory come from /proc.
"""

import array
import os
import shutil
import subprocess
import tempfile
import threading
import time

RATE = 48_000  # frames a second, two samples a frame
FRAME_BYTES = 4


class Listener:
    """Reads a pipe of 48 kHz stereo sound and keeps when each piece of it arrived."""

    def __init__(self, fifo, paced_by_writer=False):
        # A writer that is itself the device (SDL's disk driver) delivers each piece when it is played;
        # a program that writes to the pipe ahead of time is heard at the pace of the sound.
        self.paced_by_writer = paced_by_writer
        self.fifo = fifo
        self.pieces = []  # (arrival, bytes)
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        # Opening for reading and writing keeps the pipe open between two writers (one player after
        # another) and never blocks.
        fd = os.open(self.fifo, os.O_RDWR)
        while True:
            data = os.read(fd, 1 << 16)
            if not data:
                break
            self.pieces.append((time.time(), data))

    def timeline(self):
        """Samples (left, right, ...) and, for each piece, (first frame, heard from, arrival)."""
        samples = array.array("h")
        marks = []
        pending = b""
        heard_end = None
        for arrival, data in list(self.pieces):
            data = pending + data
            whole = len(data) - len(data) % FRAME_BYTES
            pending = data[whole:]
            frames = whole // FRAME_BYTES
            if frames == 0:
                continue
            start = arrival if heard_end is None or self.paced_by_writer else max(arrival, heard_end)
            marks.append((len(samples) // 2, start, arrival))
            samples.frombytes(data[:whole])
            heard_end = start + frames / RATE
        return Sound(samples, marks)


class Sound:
    """What was heard, with the wall time of every frame."""

    def __init__(self, samples, marks):
        self.samples = samples
        self.marks = marks
        self.frames = len(samples) // 2

    def time_of(self, frame):
        lo, hi = 0, len(self.marks) - 1
        while lo < hi:
            mid = (lo + hi + 1) // 2
            if self.marks[mid][0] <= frame:
                lo = mid
            else:
                hi = mid - 1
        first, start, _ = self.marks[lo]
        return start + (frame - first) / RATE

    def frame_at(self, when):
        """The first frame heard at or after wall time `when`."""
        for i, (first, start, _) in enumerate(self.marks):
            end_frame = self.marks[i + 1][0] if i + 1 < len(self.marks) else self.frames
            end = start + (end_frame - first) / RATE
            if end > when:
                return first + max(0, int((when - start) * RATE))
        return self.frames

    def activity(self, frame, count):
        """The largest step from one sample to the next of a side in `count` frames from `frame`.

        Music moves from sample to sample; the slow drift of a level that the DC filter takes back
        after the music stops hardly does, so this sees the music stop where a peak would not.
        """
        begin = max(2, frame * 2)
        end = min(len(self.samples), (frame + count) * 2)
        s = self.samples
        return max((abs(s[i] - s[i - 2]) for i in range(begin, end)), default=0)

    def windows(self, frame, end, width):
        """(first frame, activity) of each window of `width` frames from `frame` up to `end`."""
        return [(f, self.activity(f, width)) for f in range(frame, min(end, self.frames), width)]

    def first_loud(self, threshold, from_frame=0):
        for f in range(from_frame, self.frames):
            i = f * 2
            if abs(self.samples[i]) > threshold or abs(self.samples[i + 1]) > threshold:
                return f
        return None

    def gaps(self, longer_than):
        """Stretches of wall time in which nothing was there to be heard: (when, seconds)."""
        found = []
        for i in range(1, len(self.marks)):
            first, start, arrival = self.marks[i]
            prev_first, prev_start, _ = self.marks[i - 1]
            prev_end = prev_start + (first - prev_first) / RATE
            if arrival - prev_end > longer_than:
                found.append((prev_end, arrival - prev_end))
        return found


class Terminal:
    """A tmux server of its own with one window of the given size."""

    def __init__(self, columns=80, rows=25):
        self.socket = f"sxbench{os.getpid()}_{id(self)}"
        self.columns = columns
        self.rows = rows

    def tmux(self, *arguments):
        return subprocess.run(
            ["tmux", "-L", self.socket, "-f", "/dev/null", *arguments],
            capture_output=True,
            text=True,
            check=False,
        ).stdout

    def start(self, command):
        self.tmux(
            "new-session", "-d", "-s", "t", "-x", str(self.columns), "-y", str(self.rows), command
        )

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "t", *keys)

    def screen(self):
        return self.tmux("capture-pane", "-t", "t", "-p")

    def wait_for(self, text, seconds=10):
        give_up = time.time() + seconds
        while time.time() < give_up:
            if text in self.screen():
                return True
            time.sleep(0.02)
        return False

    def pane_pid(self):
        out = self.tmux("display-message", "-p", "-t", "t", "#{pane_pid}").strip()
        return int(out) if out else None

    def close(self):
        self.tmux("kill-server")


def children(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def cpu_seconds(pid):
    """Time that all threads of a process have run on a CPU so far, in seconds.

    The scheduler's own count, exact to the nanosecond: the tick-sampled times of /proc/PID/stat miss
    or overcharge a process that wakes for a few microseconds fifty times a second.
    """
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except OSError:
            pass  # a thread that has just ended
    return total / 1e9


def memory_kb(pid, field):
    """A line of /proc/PID/status such as VmRSS or VmHWM, in kB."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def cpu_share(pid, seconds):
    """The share of one core that a process takes over `seconds` of wall time, in percent."""
    t0, c0 = time.time(), cpu_seconds(pid)
    time.sleep(seconds)
    t1, c1 = time.time(), cpu_seconds(pid)
    return 100 * (c1 - c0) / (t1 - t0)


def load_average():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


class SoundServer:
    """A PulseAudio server of its own with a sink that plays to nowhere, and a recorder of that sink."""

    def __init__(self, directory, fifo, listener):
        self.runtime = os.path.join(directory, "runtime")
        os.mkdir(self.runtime, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime)
        self.server = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
             "-L", "module-null-sink sink_name=bench rate=48000", "-L", "module-native-protocol-unix"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        give_up = time.time() + 5
        while subprocess.run(["pactl", "info"], env=env, capture_output=True).returncode != 0:
            if time.time() > give_up:
                raise RuntimeError("the sound server did not start")
            time.sleep(0.05)
        with open(fifo, "wb") as out:
            self.recorder = subprocess.Popen(
                ["parec", "-d", "bench.monitor", "--rate=48000", "--channels=2", "--format=s16le",
                 "--latency-msec=10"], env=env, stdout=out)
        # A new server plays nothing for about two seconds; the program starts once the recorder hears it.
        give_up = time.time() + 5
        while not listener.pieces and time.time() < give_up:
            time.sleep(0.05)
        time.sleep(0.3)

    def close(self):
        for process in (self.recorder, self.server):
            process.terminate()
            process.wait()


class Workplace:
    """A copy of the suite, a music folder, a temporary directory and a sound pipe, gone afterwards."""

    def __init__(self, suite, config=None, sound="pipe"):
        self.dir = tempfile.mkdtemp(prefix="sxbench")
        self.suite = os.path.join(self.dir, "suite")
        shutil.copytree(suite, self.suite)
        self.music = os.path.join(self.dir, "music")
        self.tmp = os.path.join(self.dir, "tmp")
        os.mkdir(self.music)
        os.mkdir(self.tmp)
        if config is not None:
            with open(os.path.join(self.suite, "SONVEX.CFG"), "w", newline="") as f:
                f.write(config)
        # "pipe": the sound goes to the pipe through SONVEXA_PCM, and the machine keeps to the wall clock.
        # "device": it goes through the audio device, with its queue and its clock, to SDL's disk
        # driver, which writes each buffer to the pipe as a sound card would play it.
        # "server": it goes to the sound server of its own, whose recorder writes to the pipe.
        self.sound = sound
        self.fifo = os.path.join(self.dir, "sound.pcm")
        os.mkfifo(self.fifo)
        self.listener = Listener(self.fifo, paced_by_writer=sound != "pipe")
        self.server = SoundServer(self.dir, self.fifo, self.listener) if sound == "server" else None

    def command(self, program, *arguments, stamp=True):
        """A shell line for tmux that notes the wall time, then starts `program` in the music folder."""
        quoted = " ".join(f"'{a}'" for a in arguments)
        stamp_part = f"date +%s.%N > '{self.dir}/started'; " if stamp else ""
        if self.sound == "device":
            sound = f"SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='{self.fifo}'"
            errors = f"2>'{self.dir}/stderr'"
        elif self.sound == "server":
            sound = f"XDG_RUNTIME_DIR='{self.server.runtime}'"
            errors = f"2>'{self.dir}/stderr'"
        else:
            sound = f"SONVEXA_PCM='{self.fifo}'"
            errors = ""
        return (
            f"cd '{self.music}' && {stamp_part}TERM=xterm-256color TMP='{self.tmp}' {sound} "
            f"exec '{self.suite}/{program}' {quoted} {errors}"
        )

    def started(self):
        with open(os.path.join(self.dir, "started")) as f:
            return float(f.read())

    def close(self):
        if self.server is not None:
            self.server.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def config_text(device, rate, loop=True):
    lines = [
        "Sonvexa v2.00 - Configuration",
        "",
        "[Sonvexa Display Mode]",
        "0",  # the standard player for every module
        "[Device]",
        device,
        "[Frequency]",
        str(rate),
        str(rate),
        "[LoopModule]",
        "TRUE" if loop else "FALSE",
        "[SoundBlaster]",
        "544",
        "7",
        "1",
    ]
    return "\r\n".join(lines) + "\r\n"


def tiny_module(rows=64):
    """A four-channel module whose looped square wave sounds from its first row to its end."""
    header = bytearray(20 + 31 * 30)
    header[0:4] = b"tone"
    record = 20
    header[record : record + 6] = b"square"
    header[record + 23] = 32  # 64 bytes
    header[record + 25] = 48  # volume
    header[record + 29] = 32  # loop of 64 bytes
    body = bytearray([1, 127]) + bytearray(128) + b"M.K."
    pattern = bytearray()
    for row in range(64):
        for channel in range(4):
            note = row == 0 and channel in (0, 1)
            pattern += bytes([0, 214 if note else 0, 0x10 if note else 0, 0])
    if rows < 64:
        # A pattern break on the last row that plays ends the song there.
        at = ((rows - 1) * 4 + 2) * 4
        pattern[at + 2] = 0x0D
    sample = bytes(0x30 if i < 32 else 0xD0 for i in range(64))
    return bytes(header) + body + pattern + sample
