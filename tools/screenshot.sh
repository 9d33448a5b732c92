#!/usr/bin/env bash
# Makes the README's picture from the real program: a run with a few laps, on an X server and
# window manager of its own, so it can be made again after the window changes.
# Usage: tools/screenshot.sh [PROGRAM [OUTPUT.png]]
#   (defaults: build/stopwatch, or build/checked/stopwatch when only the tests' build is there;
#   docs/screenshot.png)
set -euo pipefail
cd "$(dirname "$0")/.."
built=build/stopwatch
[ -x "$built" ] || [ ! -x build/checked/stopwatch ] || built=build/checked/stopwatch
program=$(realpath "${1:-$built}")
out=${2:-docs/screenshot.png}
for tool in Xvfb openbox xdotool xprop import; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed; ./setup.sh installs it" >&2; exit 1; }
done

tmp=$(mktemp -d)
pids=()
cleanup() {
    # Newest first, each by its own id; the server last.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$tmp"
}
trap cleanup EXIT

# Polls a condition, given as a command, for up to ten seconds.
until_true() {
    for _ in $(seq 200); do
        if "$@"; then return 0; fi
        sleep 0.05
    done
    echo "timed out waiting for: $*" >&2
    return 1
}

Xvfb -displayfd 1 -nolisten tcp -noreset -screen 0 800x600x24 >"$tmp/display" 2>"$tmp/xvfb.log" &
pids+=($!)
until_true grep -q . "$tmp/display"
DISPLAY=:$(cat "$tmp/display")
export DISPLAY
mkdir -m 700 "$tmp/home" "$tmp/run"
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home XDG_CACHE_HOME=$tmp/home XDG_RUNTIME_DIR=$tmp/run
unset WAYLAND_DISPLAY XAUTHORITY SESSION_MANAGER
export QT_QPA_PLATFORM=xcb
# The dates in the status strip and the log in Russian, where the locale is there.
if locale -a 2>/dev/null | grep -qix 'ru_RU.utf8'; then export LC_ALL=ru_RU.UTF-8; else export LC_ALL=C.UTF-8; fi

openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
pids+=($!)
# Until openbox has set up its screen: a window mapped sooner may never be managed.
until_true sh -c 'xprop -root _NET_WORKAREA | grep -q ='

"$program" >"$tmp/stopwatch.log" 2>&1 &
pids+=($!)
window=
found() { window=$(xdotool search --all --onlyvisible --pid "${pids[-1]}" --name 'секундомера' | head -n1); [ -n "$window" ]; }
until_true found
until_true sh -c "[ \"\$(xdotool getactivewindow)\" = $window ]"

# Seconds shown on the task bar button, 0 while it shows no time.
shown() {
    xprop -id "$window" -notype _NET_WM_ICON_NAME |
        sed -n 's/.*"\([0-9]*\):\([0-9]*\):\([0-9]*\)\.\([0-9]*\)"/\1 \2 \3 \4/p' |
        awk '{ print ($1 * 3600 + $2 * 60 + $3) * 100 + $4 }'
}
reached() { [ "$(shown)" -ge "$1" ] 2>/dev/null; }
# Larger than it opens, as a user would pull it, so the whole log of the run shows.
xdotool windowsize "$window" 440 270
until_true sh -c "xwininfo -id $window | grep -q 'Height: 270'"
xdotool key F5
for at in 73 158 241 326; do
    until_true reached "$at"
    xdotool key space
done
until_true reached 352

mkdir -p "$(dirname "$out")"
import -frame -window "$window" -strip "$out"
echo "wrote $out"
