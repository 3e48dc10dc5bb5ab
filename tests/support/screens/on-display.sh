#!/usr/bin/env bash
# Runs a test program on an X display of its own (Xvfb), on the platform the shop's desktop
# uses (xcb), not the offscreen one: fonts resolve there as they do at the counter. With
# --window-manager first, a window manager manages the display's windows, as on the shop's
# computer (it places, frames and activates them): openbox, or the one named after it
# (openbox, metacity, xfwm4, icewm, fluxbox).
set -euo pipefail
manager=
if [[ "${1:-}" == --window-manager ]]; then
    manager=openbox
    shift
    case "${1:-}" in
        openbox | metacity | xfwm4 | icewm | fluxbox)
            manager=$1
            shift
            ;;
    esac
fi
fifo=$(mktemp -u)
mkfifo "$fifo"
home=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
xvfb=$!
manager_pid=
bus_pid=
trap '[[ -n $manager_pid ]] && kill $manager_pid 2>/dev/null; [[ -n $bus_pid ]] && kill $bus_pid 2>/dev/null; kill $xvfb 2>/dev/null; rm -rf "$fifo" "$home"' EXIT
read -r -t 20 number <"$fifo"
export DISPLAY=":$number" QT_QPA_PLATFORM=xcb
if [[ -n $manager ]]; then
    # Its settings and cache stay in a folder of its own; no accessibility bus is started.
    own=(env HOME="$home" XDG_CONFIG_HOME="$home" XDG_CACHE_HOME="$home" XDG_DATA_HOME="$home"
         NO_AT_BRIDGE=1 GTK_A11Y=none)
    case $manager in
        openbox) "${own[@]}" openbox --sm-disable >/dev/null 2>&1 & ;;
        metacity) "${own[@]}" metacity >/dev/null 2>&1 & ;;
        xfwm4)
            # xfwm4 reads its settings from xfconfd, which a session bus of its own starts.
            bus=$("${own[@]}" dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1)
            bus_pid=$(sed -n 2p <<<"$bus")
            "${own[@]}" DBUS_SESSION_BUS_ADDRESS="$(sed -n 1p <<<"$bus")" \
                xfwm4 --compositor=off --sm-client-disable >/dev/null 2>&1 &
            ;;
        icewm) "${own[@]}" icewm >/dev/null 2>&1 & ;;
        fluxbox) "${own[@]}" fluxbox >/dev/null 2>&1 & ;;
    esac
    manager_pid=$!
    # The window manager has taken the display once the root window names its check window.
    for _ in $(seq 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        kill -0 $manager_pid 2>/dev/null || { echo "$manager did not start" >&2; exit 1; }
        sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" \
        || { echo "$manager did not take the display" >&2; exit 1; }
fi
"$@"
