#!/usr/bin/env bash
# Plays the demo tune with a built player in a real terminal under tmux: looks at the screen, presses
# keys, and checks the exit code, the quit marker and the sound that reached the host.
#   in_tmux.sh SUITE_DIR PLAYER
set -euo pipefail
suite=$1
player=$2
work=$(mktemp -d)
session="sonvexa-test-$$"
trap 'tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir -p "$work/suite" "$work/tmp" "$work/My Music"
cp "$suite/$player" "$suite/SONVEX.000" "$work/suite/"
cp "$suite/demo/DEMO.MOD" "$work/My Music/Demo Tune.mod"
printf 'Sonvexa v2.00 - Configuration\r\n\r\n[Device]\r\nPC Speaker\r\n[Frequency]\r\n15000\r\n22000\r\n' \
  >"$work/suite/SONVEX.CFG"

# shellcheck source=../../support/tmux_screen.sh
source "$(dirname "$0")/../../support/tmux_screen.sh"

cd "$work/My Music"
tmux new-session -d -s "$session" -x 80 -y 25 \
  "TERM=xterm-256color TMP='$work/tmp' SONVEXA_PCM='$work/out.pcm' '$work/suite/$player' 'Demo Tune.mod'; echo \$? >'$work/exit'; sleep 60"
wait_for "Sonvexa demo"
wait_for "PC Speaker"
tmux send-keys -t "$session" F1
wait_for "Keys while a module plays"
tmux send-keys -t "$session" F8
wait_for "bass"
sleep 2
tmux send-keys -t "$session" Escape
for _ in $(seq 100); do [[ -s "$work/exit" ]] && break; sleep 0.1; done
[[ $(cat "$work/exit") == 0 ]] || { echo "exit code $(cat "$work/exit")" >&2; exit 1; }
[[ -e "$work/tmp/THEREISX.TMP" ]] || { echo "no quit marker after Esc" >&2; exit 1; }
# What reached the host is 48 kHz stereo: there must be a second of it, louder than silence.
od -An -v -t d2 "$work/out.pcm" | awk '
  { for (i = 1; i <= NF; ++i) { n++; v = $i < 0 ? -$i : $i; if (v > peak) peak = v } }
  END { printf "%.1f s of sound, peak %d\n", n / 96000, peak; exit !(n > 96000 && peak > 1000) }'

# On the Sound Blaster Pro with its port left to be searched for, the mixer panel shows the levels of the
# card that starting the device found.
[[ $player == SXPCLASS.OVL ]] || exit 0
tmux kill-session -t "$session"
printf 'Sonvexa v2.00 - Configuration\r\n\r\n[Device]\r\nSoundBlaster Pro (DMA)\r\n[Frequency]\r\n15000\r\n22000\r\n' \
  >"$work/suite/SONVEX.CFG"
tmux new-session -d -s "$session" -x 80 -y 25 \
  "TERM=xterm-256color TMP='$work/tmp' SONVEXA_PCM=/dev/null '$work/suite/$player' 'Demo Tune.mod'; sleep 60"
wait_for "SoundBlaster Pro (DMA)"
tmux send-keys -t "$session" m
wait_for "Mixer Control"
levels=$(screen | grep -E '([0-9]{2}  ){11}[0-9]{2}')
[[ $levels =~ (0[1-9]|1[0-5]) ]] || { echo "the mixer panel shows no level: $levels" >&2; exit 1; }
