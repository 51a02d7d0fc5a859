#!/usr/bin/env bash
# Drives the built launcher in a real terminal under tmux, as a user would: changes a setting that the
# player then shows, plays three tagged files with long names and stops the list with Esc in the second,
# plays a member of each kind of archive, a catalogue entry from drive A:, and goes to the shell and back.
#   in_tmux.sh SUITE_DIR
set -euo pipefail
suite=$1
work=$(mktemp -d)
session="sonvexa-test-$$"
trap 'tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$work"' EXIT

# shellcheck source=../support/tmux_screen.sh
source "$(dirname "$0")/../support/tmux_screen.sh"
keys() { tmux send-keys -t "$session" "$@"; }

music="$work/My Music"
mkdir -p "$work/suite" "$work/tmp" "$music/Archives" "$work/floppy" "$work/catalogue" "$work/members"
for file in launcher SXPCLASS.OVL SXSCLASS.OVL SONVEX.000 PKUNZIP.EXE LHA.EXE PAK.EXE; do cp "$suite/$file" "$work/suite/"; done
printf 'Sonvexa v2.00 - Configuration\r\n\r\n[Sonvexa Display Mode]\r\n0\r\n[Device]\r\nPC Speaker\r\n' \
  >"$work/suite/SONVEX.CFG"

# The demo tune under another name and title, which the player's header shows.
titled() {
  cp "$suite/demo/DEMO.MOD" "$1"
  printf '%s' "$2" | dd of="$1" bs=1 conv=notrunc status=none
  head -c $((20 - ${#2})) /dev/zero | dd of="$1" bs=1 seek=${#2} conv=notrunc status=none
}
titled "$music/First Song With A Long Name.mod" FirstSong
titled "$music/Second Song With A Long Name.mod" SecondSong
titled "$music/Third Song With A Long Name.mod" ThirdSong

# An LZH archive of one stored member, written here: the host's LZH tool only unpacks.
stored_lzh() {
  python3 - "$1" "$2" <<'PY'
import struct, sys
archive, member = sys.argv[1], sys.argv[2]
data = open(member, "rb").read()
crc = 0
for byte in data:
    crc ^= byte
    for _ in range(8):
        crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
name = member.rsplit("/", 1)[-1].encode()
body = b"-lh0-" + struct.pack("<IIIBBB", len(data), len(data), 0, 0x20, 0, len(name)) + name
body += struct.pack("<H", crc)
open(archive, "wb").write(bytes([len(body), sum(body) & 0xFF]) + body + data + b"\0")
PY
}

# One archive of each kind that the host's tools can make, in the order that the selector lists them, as
# extension:title of its member; a kind whose tool is missing is left out.
members=()
titled "$work/members/ARCSONG.MOD" ArcMember
if command -v arc >/dev/null; then
  (cd "$work/members" && arc a "$music/Archives/SONG.ARC" ARCSONG.MOD >/dev/null) && members+=(ARC:ArcMember)
else
  echo "no arc here: no ARC member is played" >&2
fi
titled "$work/members/LZHSONG.MOD" LzhMember
if command -v python3 >/dev/null; then
  stored_lzh "$music/Archives/SONG.LZH" "$work/members/LZHSONG.MOD" && members+=(LZH:LzhMember)
else
  echo "no python3 here: no LZH member is played" >&2
fi
titled "$work/members/ZIPSONG.MOD" ZipMember
if command -v zip >/dev/null; then
  (cd "$work/members" && zip -q "$music/Archives/SONG.ZIP" ZIPSONG.MOD) && members+=(ZIP:ZipMember)
else
  echo "no zip here: no ZIP member is played" >&2
fi

# The catalogue on PATH names an archive that lies on the diskette in A:.
titled "$work/members/CATSONG.MOD" CatalogueSong
catalogue_ready=false
if command -v python3 >/dev/null; then
  stored_lzh "$work/floppy/CAT.LZH" "$work/members/CATSONG.MOD"
  python3 - "$work/catalogue/LZMODARC" <<'PY'
import sys
def text(value, size):
    return bytes([len(value)]) + value.encode().ljust(size - 1, b"\0")
record = text("0001 Catalogue song", 26) + text("CATSONG.MOD", 13) + text("8520", 11) + text("CAT.LZH", 13)
open(sys.argv[1], "wb").write(record)
PY
  catalogue_ready=true
fi

cd "$music"
tmux new-session -d -s "$session" -x 80 -y 25 "TERM=xterm-256color TMP='$work/tmp' SONVEXA_PCM='$work/out.pcm' SONVEXA_DRIVES='A=$work/floppy' \
  PATH='$work/catalogue:$PATH' SHELL=/bin/sh PS1='in-the-shell\$ ' '$work/suite/launcher'; echo \$? >'$work/exit'; sleep 60"
wait_for "Press Enter"
keys Enter
wait_for "k free"

# The mixer panel, with the card's port left to be searched for, shows the card's levels.
keys F9
wait_for "Mixer Control"
levels=$(screen | grep -E '([0-9]{2}  ){11}[0-9]{2}')
[[ $levels =~ (0[1-9]|1[0-5]) ]] || { echo "the mixer panel shows no level: $levels" >&2; exit 1; }
keys Escape
wait_for "k free"

# Settings: the Setup menu's fourth entry loops the module; closing the menu writes the file.
keys M-s
wait_for "Loop"
keys Down Down Down Enter Escape
loop_saved() { tr -d '\r' <"$work/suite/SONVEX.CFG" | grep -A1 -x '\[LoopModule\]' | grep -qx TRUE; }
for _ in $(seq 100); do loop_saved && break; sleep 0.1; done
loop_saved || { echo "the setting was not saved:" >&2; cat "$work/suite/SONVEX.CFG" >&2; exit 1; }

# Three tagged files: N fades the first out, which ends it without Esc; Esc in the second ends the list.
keys F3
wait_for "FIRST"
keys Down Down Space Space Space F10
wait_for "FirstSong"
screen | grep -q "Loop           ON" || { echo "the player did not see the setting" >&2; screen >&2; exit 1; }
keys N
wait_for "SecondSong"
keys Escape
sleep 3
if screen | grep -qF ThirdSong; then echo "the third file played after Esc" >&2; exit 1; fi
keys Escape
wait_for "k free"

# A member of each archive: the selector goes into the Archives folder and tags them all.
if ((${#members[@]} > 0)); then
  keys F3
  wait_for "ARCHIVES"
  keys Down Enter
  wait_for "SONG."
  keys Down
  for _ in "${members[@]}"; do keys Space; done
  keys F10
  # Each archive asks for its member, which then plays.
  for member in "${members[@]}"; do
    wait_for "═ SONG.${member%%:*} ═"
    keys Enter
    wait_for "${member#*:}"
    keys N
  done
  wait_for "F10: Continue"
  keys Escape
  wait_for "k free"
fi

# The catalogue: its entry's archive is found on A:, unpacked and played.
if $catalogue_ready; then
  keys M-f
  wait_for "catalogue"
  keys c
  wait_for "Catalogue song"
  keys Enter
  wait_for CatalogueSong
  keys Escape
  wait_for "k free"
fi

# The DOS shell is the user's shell on the plain terminal, and EXIT comes back to the desktop.
keys M-f
wait_for "shell"
keys s
wait_for "in-the-shell$"
keys -l "echo the shell ran"
keys Enter
wait_for "the shell ran"
keys -l exit
keys Enter
wait_for "k free"

keys M-x
for _ in $(seq 100); do [[ -s "$work/exit" ]] && break; sleep 0.1; done
[[ $(cat "$work/exit") == 0 ]] || { echo "exit code $(cat "$work/exit")" >&2; exit 1; }
# Each file played for a while: what reached the host (48 kHz stereo) is more than 3 s, louder than silence.
od -An -v -t d2 "$work/out.pcm" | awk '
  { for (i = 1; i <= NF; ++i) { n++; v = $i < 0 ? -$i : $i; if (v > peak) peak = v } }
  END { printf "%.1f s of sound, peak %d\n", n / 96000, peak; exit !(n > 3 * 96000 && peak > 1000) }'
