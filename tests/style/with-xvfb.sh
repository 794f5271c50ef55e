#!/usr/bin/env bash
# Runs a command against a private Xvfb server (no window manager, no compositing) and stops
# the server afterwards. Xvfb picks a free display itself, so runs in parallel do not collide.
set -euo pipefail
command -v Xvfb >/dev/null || { echo "with-xvfb: Xvfb is missing (run scripts/setup.sh)" >&2; exit 1; }

fifo="$(mktemp -u)"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$fifo"' EXIT

read -r -t 10 display <"$fifo"
DISPLAY=":$display" "$@"
