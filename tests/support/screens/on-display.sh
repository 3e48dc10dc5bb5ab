#!/usr/bin/env bash
# Runs a test program on an X display of its own (Xvfb), on the platform the shop's desktop
# uses (xcb), not the offscreen one: fonts resolve there as they do at the counter.
set -euo pipefail
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -f "$fifo"' EXIT
read -r -t 20 number <"$fifo"
export DISPLAY=":$number" QT_QPA_PLATFORM=xcb
"$@"
