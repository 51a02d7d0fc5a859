#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, which ends with it. Standard input and output are
# the command's.
set -euo pipefail

dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" 2>"$dir/log" </dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$dir"' EXIT

for _ in $(seq 200); do
  [[ -s "$dir/display" ]] && break
  kill -0 "$server" 2>/dev/null || { cat "$dir/log" >&2; exit 125; }
  sleep 0.05
done
[[ -s "$dir/display" ]] || { echo "Xvfb did not start" >&2; exit 125; }

DISPLAY=":$(head -n 1 "$dir/display")" "$@"
