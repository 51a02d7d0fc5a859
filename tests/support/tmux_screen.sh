# Looks at a program that runs in the tmux session "$session": sourced by the tests that run a built
# program in a real terminal.

# The screen as text.
screen() { tmux capture-pane -t "$session" -p; }

# Waits up to 10 s for the text to appear on the screen; shows the screen when it does not.
wait_for() {
  for _ in $(seq 100); do
    if screen | grep -qF "$1"; then return 0; fi
    sleep 0.1
  done
  echo "never saw: $1" >&2
  screen >&2
  return 1
}
