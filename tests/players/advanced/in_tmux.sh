#!/usr/bin/env bash
# Runs the built advanced player in a real terminal under tmux: plays the demo tune, looks at the
# screen, presses keys, and checks the exit code, the quit marker and the sound that reached the host;
# then runs it without a sound card, where it asks for one and ends in order.
#   in_tmux.sh SUITE_DIR
set -euo pipefail
suite=$1
work=$(mktemp -d)
session="sonvexa-adv-$$"
trap 'tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir -p "$work/suite" "$work/tmp" "$work/My Music"
cp "$suite/SXPADV.OVL" "$suite/SONVEX.000" "$work/suite/"
cp "$suite/demo/DEMO.MOD" "$work/My Music/Demo Tune.mod"
printf 'Sonvexa v2.00 - Configuration\r\n\r\n[Device]\r\nSoundBlaster Pro Mixed (2)\r\n[Frequency]\r\n15000\r\n22000\r\n' \
  >"$work/suite/SONVEX.CFG"

# shellcheck source=../../support/tmux_screen.sh
source "$(dirname "$0")/../../support/tmux_screen.sh"
# Runs the player with the card given, in the music folder, and leaves its exit code in $work/exit.
start() {
  rm -f "$work/exit"
  tmux new-session -d -s "$session" -x 80 -y 25 \
    "cd '$work/My Music' && TERM=xterm-256color TMP='$work/tmp' SONVEXA_CARD=$1 SONVEXA_PCM='$work/out.pcm' \
     '$work/suite/SXPADV.OVL' 'Demo Tune.mod'; echo \$? >'$work/exit'; sleep 60"
}
finish() {
  for _ in $(seq 100); do [[ -s "$work/exit" ]] && break; sleep 0.1; done
  [[ $(cat "$work/exit") == 0 ]] || { echo "exit code $(cat "$work/exit")" >&2; exit 1; }
  tmux kill-session -t "$session"
}

start sbpro
wait_for "Sonvexa demo"
wait_for "#2:Sound Blaster Pro"
wait_for "NoiseTracker/ProTracker"
# The music plays before the first key: a second of it reaches the host.
sound_bytes() { stat -c %s "$work/out.pcm" 2>/dev/null || echo 0; }
for _ in $(seq 100); do (($(sound_bytes) >= 192000)) && break; sleep 0.1; done
(($(sound_bytes) >= 192000)) || { echo "no sound before the first key: $(sound_bytes) bytes" >&2; exit 1; }
tmux send-keys -t "$session" F1
wait_for "Keys while a module plays"
tmux send-keys -t "$session" F4
wait_for "Advanced Mode doesn't allow"
tmux send-keys -t "$session" F8
wait_for "bass"
wait_for "Out filter     ON"
sleep 2
tmux send-keys -t "$session" Escape
finish
[[ -e "$work/tmp/THEREISX.TMP" ]] || { echo "no quit marker after Esc" >&2; exit 1; }
# What reached the host is 48 kHz stereo: there must be a second of it, louder than silence.
od -An -v -t d2 "$work/out.pcm" | awk '
  { for (i = 1; i <= NF; ++i) { n++; v = $i < 0 ? -$i : $i; if (v > peak) peak = v } }
  END { printf "%.1f s of sound, peak %d\n", n / 96000, peak; exit !(n > 96000 && peak > 1000) }'

start none
wait_for "Fatal Error"
wait_for "choose a Sound Blaster"
tmux send-keys -t "$session" Escape
finish
[[ ! -e "$work/tmp/THEREISX.TMP" ]] || { echo "a quit marker without play" >&2; exit 1; }
