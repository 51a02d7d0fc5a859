#!/usr/bin/env bash
# Runs the built launcher at 50 rows in a real terminal under tmux: turns the master volume down in its
# mixer panel, plays the demo tune with the standard player, and reads the screen many times while the
# one program hands the terminal to the other and back. The player must draw at 50 rows over the
# launcher's desktop, no picture of the plain terminal may show in between, and the player's mixer
# panel must show the launcher's setting. Ctrl-Z in the player stops both programs and gives the shell the
# terminal; `fg` brings the player back. After the player the launcher's screen is whole, also when the
# terminal was slow to read the player's last picture.
#   player_in_tmux.sh SUITE_DIR
set -euo pipefail
suite=$1
work=$(mktemp -d)
socket="sonvexa-launcher-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir -p "$work/suite" "$work/tmp" "$work/My Music"
cp "$suite/launcher" "$suite/SXPCLASS.OVL" "$suite/SONVEX.000" "$work/suite/"
cp "$suite/demo/DEMO.MOD" "$work/My Music/Demo Tune.mod"
printf 'Sonvexa v2.00 - Configuration\r\n\r\n[Device]\r\nSoundBlaster Pro (DMA)\r\n[SoundBlaster]\r\n544\r\n7\r\n1\r\n' \
  >"$work/suite/SONVEX.CFG"

tmux_() { tmux -L "$socket" "$@"; }
screen() { tmux_ capture-pane -t t -p; }
wait_for() {
  for _ in $(seq 100); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "never saw: $1" >&2
  screen >&2
  return 1
}
# Reads the screen 60 times in about two seconds, into $work/frames/NAME.N.
watch_switch() {
  mkdir -p "$work/frames"
  for n in $(seq 60); do
    screen >"$work/frames/$1.$n"
    sleep 0.03
  done
}
# The plain terminal holds this line; the full screens cover it.
plain="the plain terminal of the shell"
no_plain_frame() {
  for frame in "$work/frames/$1".*; do
    if grep -qF "$plain" "$frame"; then
      echo "the plain terminal showed while switching ($frame):" >&2
      cat "$frame" >&2
      return 1
    fi
  done
}

# An interactive shell, for its job control, that shows the plain terminal's line and starts the launcher.
cd "$work/My Music"
tmux_ -f /dev/null new-session -d -s t -x 80 -y 50 "PS1='shell\$ ' bash --norc --noprofile"
wait_for 'shell$'
tmux_ send-keys -t t "echo '$plain'; TERM=xterm-256color TMP='$work/tmp' SONVEXA_PCM='$work/out.pcm' \
'$work/suite/launcher' /50" Enter
wait_for "Press Enter to begin"
tmux_ send-keys -t t Enter
wait_for "Alt-X Quit"

# Master volume from 15 down to 9, which the panel shows as 08.
tmux_ send-keys -t t F9
wait_for "Mixer Control"
tmux_ send-keys -t t Down
tmux_ send-keys -t t Down
wait_for " 08  08  14  14 "
tmux_ send-keys -t t Escape

# Classic mode: the module goes to SXPCLASS.
tmux_ send-keys -t t M-1 F3
wait_for "DEMOT"
tmux_ send-keys -t t Down Space F10
watch_switch to_player
wait_for "Sonvexa demo"
no_plain_frame to_player

# The player's screen ends at row 48 and leaves the launcher's status lines below it.
rows=$(screen)
[[ $(sed -n 48p <<<"$rows") == ╚* ]] || { echo "the player is not at 50 rows:" >&2; echo "$rows" >&2; exit 1; }
[[ $(sed -n 50p <<<"$rows") == *"Alt-1 Classic"* ]] || { echo "the launcher's desktop is gone:" >&2; echo "$rows" >&2; exit 1; }

tmux_ send-keys -t t M
wait_for "Mixer Control"
screen | grep -qF " 08  08  14  14 " || { echo "the player's mixer is not the launcher's:" >&2; screen >&2; exit 1; }
tmux_ send-keys -t t Escape
sleep 0.3

tmux_ send-keys -t t C-z
stopped() {
  states=$(ps -o stat= -p "$(pgrep -f "$work/suite/launcher")" -p "$(pgrep -f "$work/suite/SXPCLASS")" | tr -d ' ')
  [[ $(grep -c '^T' <<<"$states") == 2 ]]
}
for _ in $(seq 100); do stopped && break; sleep 0.1; done
stopped || { echo "the launcher and the player did not both stop: $states" >&2; screen >&2; exit 1; }
tmux_ send-keys -t t jobs Enter
wait_for "Stopped"
tmux_ send-keys -t t fg Enter
wait_for "Sonvexa demo"

tmux_ send-keys -t t Escape
watch_switch to_launcher
wait_for "k free"
no_plain_frame to_launcher
sleep 0.3
# The launcher's screen has none of the player's frame lines.
no_player_rows() {
  if grep -q '[║╚╝]' <<<"$1"; then
    echo "rows of the player stay on the launcher's screen$2:" >&2
    echo "$1" >&2
    exit 1
  fi
}
whole=$(screen)
no_player_rows "$whole" ""

# Again, with a terminal that stops reading just as the player ends: the rest of the player's last
# picture has to reach it before the launcher draws over it, or rows of the player stay on the screen.
# The player is held while tmux passes it the Esc, and tmux is held while the player ends.
tmux_ send-keys -t t Down Space F10
wait_for "Sonvexa demo"
player=$(pgrep -f "$work/suite/SXPCLASS")
server=$(tmux_ display-message -p '#{pid}')
kill -STOP "$player"
tmux_ send-keys -t t Escape
sleep 0.3
kill -STOP "$server"
kill -CONT "$player"
sleep 1
kill -CONT "$server"
wait_for "k free"
sleep 0.5
after=$(screen)
no_player_rows "$after" " after a slow terminal"
[[ $after == "$whole" ]] || { echo "the launcher's screen changed:" >&2; diff <(echo "$whole") <(echo "$after") >&2; exit 1; }

tmux_ send-keys -t t Escape
sleep 0.3
tmux_ send-keys -t t M-x
for _ in $(seq 100); do pgrep -f "$work/suite/launcher" >/dev/null || break; sleep 0.1; done
tmux_ send-keys -t t "echo \$? >'$work/exit'" Enter
for _ in $(seq 100); do [[ -s "$work/exit" ]] && break; sleep 0.1; done
[[ $(cat "$work/exit") == 0 ]] || { echo "exit code $(cat "$work/exit")" >&2; exit 1; }
# The player was heard: there is sound, and it is louder than silence.
od -An -v -t d2 "$work/out.pcm" | awk '
  { for (i = 1; i <= NF; ++i) { n++; v = $i < 0 ? -$i : $i; if (v > peak) peak = v } }
  END { printf "%.1f s of sound, peak %d\n", n / 96000, peak; exit !(n > 48000 && peak > 500) }'
