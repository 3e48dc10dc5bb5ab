#!/usr/bin/env bash
# Runs a test program on an X display of its own (Xvfb), on the platform the shop's desktop
# uses (xcb), not the offscreen one: fonts resolve there as they do at the counter. With
# --window-manager first, a window manager manages the display's windows, as on the shop's
# computer (it places, frames and activates them): openbox, or the one named after it
# (openbox, metacity, xfwm4, icewm, fluxbox).
#
# The display and its window manager are waited for by their own signs (Xvfb names its display,
# the window manager names its check window on the root window), never for a while. A window
# manager that ends before it took the display is started once more; a second end, or a display
# not up within the bound, fails the run at once with the reason.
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
# On a machine busy with builds and other displays, Xvfb alone took 18 s to name its display;
# the bound only ends a start that will not come.
bound=120

home=$(mktemp -d)
xvfb=
manager_pid=
bus_pid=
spy=
stop() {
    local pid
    for pid in $spy $manager_pid $bus_pid $xvfb; do
        kill "$pid" 2>/dev/null || true
    done
    # A program ending at this moment may still write into the folder: what it left stays.
    rm -rf "$home" 2>/dev/null || true
}
trap stop EXIT

fail() {
    echo "$*" >&2
    exit 1
}

# The last lines a program wrote, for the reason of a failure.
said() {
    [[ -s $1 ]] && echo ": $(tail -n 5 "$1" | paste -sd ' ')"
    return 0
}

# -noreset: without it the server resets as its last client leaves, and a window manager that
# connects during the reset finds no display.
mkfifo "$home/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$home/display" \
    2>"$home/xvfb.log" &
xvfb=$!
# Xvfb writes the number once it takes connections; an Xvfb that ends first closes the pipe.
number=
read -r -t "$bound" number <"$home/display" || true
if [[ -z $number ]]; then
    if kill -0 "$xvfb" 2>/dev/null; then
        fail "Xvfb named no display within $bound s"
    fi
    fail "Xvfb ended before it named a display$(said "$home/xvfb.log")"
fi
export DISPLAY=":$number" QT_QPA_PLATFORM=xcb

if [[ -n $manager ]]; then
    # Its settings and cache stay in a folder of its own; no accessibility bus is started.
    own=(env HOME="$home" XDG_CONFIG_HOME="$home" XDG_CACHE_HOME="$home" XDG_DATA_HOME="$home"
         NO_AT_BRIDGE=1 GTK_A11Y=none)
    if [[ $manager == xfwm4 ]]; then
        # xfwm4 reads its settings from xfconfd, which a session bus of its own starts.
        bus=$("${own[@]}" dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1)
        bus_pid=$(sed -n 2p <<<"$bus")
        own+=(DBUS_SESSION_BUS_ADDRESS="$(sed -n 1p <<<"$bus")")
    fi

    # What the start waits for comes down one stream, a line each: the root window's
    # properties as they change (xprop -spy; the check window is named on it, and xprop spies
    # on no property that does not exist yet), and the window manager's own start and end.
    mkfifo "$home/events"
    exec 4<>"$home/events"
    xprop -root -spy >&4 2>&1 &
    spy=$!

    start_manager() {
        local command
        case $manager in
            openbox) command=(openbox --sm-disable) ;;
            xfwm4) command=(xfwm4 --compositor=off --sm-client-disable) ;;
            *) command=("$manager") ;;
        esac
        {
            "${own[@]}" "${command[@]}" >"$home/manager.log" 2>&1 &
            echo "started $!"
            local status=0
            wait $! || status=$?
            echo "ended $status"
        } >&4 &
    }

    start_manager
    starts=1
    deadline=$((SECONDS + bound))
    while :; do
        left=$((deadline - SECONDS))
        ((left > 0)) || fail "$manager did not take the display within $bound s"
        line=
        if ! read -r -t "$left" line <&4; then
            continue
        fi
        case $line in
            started\ *) manager_pid=${line#started } ;;
            ended\ *)
                manager_pid=
                reason="$manager ended as it started (status ${line#ended })$(said "$home/manager.log")"
                ((starts < 2)) || fail "$reason; it ended again when started once more"
                echo "$reason; started once more" >&2
                starts=2
                start_manager
                ;;
            "_NET_SUPPORTING_WM_CHECK(WINDOW): window id"*) break ;;
        esac
    done
    kill "$spy" 2>/dev/null || true
    spy=
fi
"$@"
