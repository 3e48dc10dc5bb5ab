#!/usr/bin/env bash
# Runs a test program on an X display of its own (Xvfb), on the platform the shop's desktop
# uses (xcb), not the offscreen one: fonts resolve there as they do at the counter. With
# --window-manager first, openbox manages the display's windows, as on the shop's computer
# (it places, frames and activates them).
set -euo pipefail
manager=
if [[ "${1:-}" == --window-manager ]]; then
    manager=1
    shift
fi
fifo=$(mktemp -u)
mkfifo "$fifo"
home=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
xvfb=$!
openbox_pid=
trap '[[ -n $openbox_pid ]] && kill $openbox_pid 2>/dev/null; kill $xvfb 2>/dev/null; rm -rf "$fifo" "$home"' EXIT
read -r -t 20 number <"$fifo"
export DISPLAY=":$number" QT_QPA_PLATFORM=xcb
if [[ -n $manager ]]; then
    # Its settings and cache stay in a folder of its own.
    HOME="$home" XDG_CONFIG_HOME="$home" XDG_CACHE_HOME="$home" XDG_DATA_HOME="$home" \
        openbox --sm-disable >/dev/null 2>&1 &
    openbox_pid=$!
    # The window manager has taken the display once the root window names its check window.
    for _ in $(seq 150); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        kill -0 $openbox_pid 2>/dev/null || { echo "openbox did not start" >&2; exit 1; }
        sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" \
        || { echo "openbox did not take the display" >&2; exit 1; }
fi
"$@"
