#!/bin/sh
# Runs a Windows program under Wine for CTest: wine-run.sh LOADER PROGRAM [ARGS...]
# The prefix is the build tree's own (made once, under a lock, since tests start side by side),
# unless WINEPREFIX names one; no Wine dialogs, no desktop menu entries, no debug noise.
set -eu
loader=$1
shift
if [ -z "${WINEPREFIX:-}" ]; then
    dir=$PWD
    while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
    [ -f "$dir/CMakeCache.txt" ] || dir=${TMPDIR:-/tmp}
    WINEPREFIX=$dir/wineprefix
fi
export WINEPREFIX
# Console programs: no window of Wine's may open on a desktop the tests run beside.
unset DISPLAY WAYLAND_DISPLAY
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
if [ ! -f "$WINEPREFIX/.made" ]; then
    mkdir -p "$WINEPREFIX"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.made" ]; then
            /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || /usr/lib/wine/wine wineboot -i >/dev/null 2>&1
            /usr/lib/wine/wineserver -w
            touch "$WINEPREFIX/.made"
        fi
    ) 9>"$WINEPREFIX.lock"
fi
exec "$loader" "$@"
