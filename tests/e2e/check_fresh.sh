#!/usr/bin/env bash
# The README's commands on Debian systems as new as they come: a minimal Debian 12 and 13 made
# with debootstrap from the mirror this machine's apt uses. In each, a clone of the commit under
# test runs `./setup.sh run` twice (the second installs nothing) and must open the window each
# time; in Debian 12 the .deb is then built as the README says, installed, started, removed and
# purged, and none of its files may be left. Each system runs in a mount and PID namespace of its
# own, so its mounts never reach this machine and its processes all end with it.
# The bare systems are kept as tarballs in BUILD_DIR/fresh; each run unpacks a pristine copy.
# Needs root, debootstrap, network to the mirror, and Xvfb, openbox, xdotool, xprop, xwininfo.
# Usage: check_fresh.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1 build_dir=$2
skip() {
    echo "SKIP: $*"
    exit 77
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
[ "$(id -u)" -eq 0 ] || skip "needs root to make and enter Debian systems with debootstrap and chroot"
command -v debootstrap >/dev/null || skip "debootstrap not installed (Debian package debootstrap); ./setup.sh test installs it"
command -v unshare >/dev/null || skip "unshare not installed (Debian package util-linux)"
for tool in Xvfb:xvfb openbox:openbox xdotool:xdotool xprop:x11-utils xwininfo:x11-utils; do
    command -v "${tool%%:*}" >/dev/null || fail "${tool%%:*} not installed (Debian package ${tool#*:}); ./setup.sh test installs it"
done
commit=$(git -C "$source_dir" rev-parse --verify -q HEAD 2>/dev/null) ||
    skip "no commit to clone in $source_dir: $(git -C "$source_dir" rev-parse HEAD 2>&1 | head -n 1)"
# The window's caption while idle, as the program has it.
caption=$(sed -n 's/.*FormCaption = "\(.*\)";.*/\1/p' "$source_dir/core/Texts.h")
[ -n "$caption" ] || fail "no FormCaption in core/Texts.h"

# The first archive of the machine's apt sources that serves a release itself (not its
# -updates or -security).
mirror=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '
    function take() { if (uri != "" && main && deb) { print uri; found = 1; exit } }
    /^[ \t]*$/ { take(); uri = ""; main = 0; deb = 0; next }
    tolower($1) == "types:" { for (i = 2; i <= NF; i++) if ($i == "deb") deb = 1 }
    tolower($1) == "uris:" { uri = $2 }
    tolower($1) == "suites:" { for (i = 2; i <= NF; i++) if ($i !~ /-/) main = 1 }
    END { if (!found) take() }')
if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
    mirror=$(sed -e 's/\[[^]]*\]//' /etc/apt/sources.list | awk '$1 == "deb" && $3 !~ /-/ { print $2; exit }')
fi
[ -n "$mirror" ] || skip "no Debian archive in /etc/apt/sources.list.d/*.sources or /etc/apt/sources.list"

fresh=$build_dir/fresh
mkdir -p "$fresh"
echo "commit $commit, mirror $mirror, systems kept in $fresh"
git -C "$source_dir" bundle create "$fresh/commit.bundle" HEAD 2>/dev/null

# The test's own X server and window manager, which the systems' programs show their windows on.
xvfb_pid='' wm_pid='' inner_pid='' root=''
cleanup() {
    # The namespace's first process takes every other one with it when it is killed.
    if [ -n "$inner_pid" ]; then kill -KILL "$inner_pid" 2>/dev/null || true; fi
    if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    rm -f "$fresh/commit.bundle"
}
trap cleanup EXIT
# So that a test stopped from outside cleans up too.
trap 'exit 1' INT TERM HUP
# Each ends when this script does, even when it is killed.
exec 3< <(setpriv --pdeathsig TERM Xvfb -displayfd 1 -nolisten tcp -screen 0 1280x1024x24 -noreset 2>"$fresh/xvfb.log")
xvfb_pid=$!
read -r -t 30 number <&3 || fail "Xvfb gave no display number: $(cat "$fresh/xvfb.log")"
export DISPLAY=:$number
setpriv --pdeathsig TERM openbox --sm-disable >"$fresh/openbox.log" 2>&1 &
wm_pid=$!
# Up once it has set up the screen (work area, client list), not at its first sign of life.
wm_up() {
    local props name
    props=$(xprop -root 2>/dev/null) || return 1
    for name in _NET_SUPPORTING_WM_CHECK _NET_WORKAREA _NET_CLIENT_LIST; do
        grep -q "^$name(" <<<"$props" || return 1
    done
}
for _ in $(seq 150); do
    wm_up && break
    kill -0 "$wm_pid" 2>/dev/null || fail "openbox ended: $(cat "$fresh/openbox.log")"
    sleep 0.1
done
wm_up || fail "openbox did not come up on $DISPLAY: $(cat "$fresh/openbox.log")"

# Waits until the window shows, and sets id to it, or until the system's steps have ended. In
# this shell, not a subshell, so that a signal to stop is taken within a second.
window() {
    while kill -0 "$inner_pid" 2>/dev/null; do
        id=$(xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null | head -n 1) || true
        [ -z "$id" ] || return 0
        sleep 1
    done
    return 1
}
# Clicks the close button of the window manager's title bar, and waits until the window is gone.
close() {
    local id=$1 x y width right top
    x=$(xwininfo -id "$id" | awk '/Absolute upper-left X:/ { print $4 }')
    y=$(xwininfo -id "$id" | awk '/Absolute upper-left Y:/ { print $4 }')
    width=$(xwininfo -id "$id" | awk '/Width:/ { print $2 }')
    read -r right top < <(xprop -id "$id" _NET_FRAME_EXTENTS | awk -F'[=,]' '{ print $3, $4 }') || true
    [ -n "$top" ] || fail "the window $id has no frame of the window manager's"
    xdotool mousemove $((x + width + right - top / 2)) $((y - top / 2)) click 1
    for _ in $(seq 300); do
        xwininfo -id "$id" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "the window $id did not close"
}

# Makes the bare system of a release once, and keeps it as a tarball.
base() {
    local release=$1 start=$SECONDS
    [ -f "$fresh/$release.tar" ] && return 0
    rm -rf "$fresh/$release.debootstrap"
    debootstrap --variant=minbase --include=git,ca-certificates "$release" \
        "$fresh/$release.debootstrap" "$mirror" >"$fresh/$release.debootstrap.log" 2>&1 ||
        fail "debootstrap $release: $(tail -n 20 "$fresh/$release.debootstrap.log")"
    tar -C "$fresh/$release.debootstrap" -cf "$fresh/$release.tar.new" .
    mv "$fresh/$release.tar.new" "$fresh/$release.tar"
    rm -rf "$fresh/$release.debootstrap" "$fresh/$release.debootstrap.log"
    echo "$release: debootstrap $((SECONDS - start)) s"
}

# What runs inside a system, as root with no locale, from the clone's top: the README's commands.
read -r -d '' steps <<'EOF' || true
set -euo pipefail
step() { echo "== $1: $((SECONDS - since)) s"; since=$SECONDS; }
since=$SECONDS
git clone -q /tmp/commit.bundle /root/stopwatch
cd /root/stopwatch
git checkout -q "$COMMIT"
./setup.sh run
step "first ./setup.sh run, to the window closed"
./setup.sh run >/tmp/second.log 2>&1 || { cat /tmp/second.log; exit 1; }
if grep -q '^Installing:' /tmp/second.log; then
    echo "the second ./setup.sh run installed packages again:"
    grep '^Installing:' /tmp/second.log
    exit 1
fi
step "second ./setup.sh run, to the window closed"
[ "$PACKAGE" = yes ] || exit 0
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends dpkg-dev file
cpack --config build/CPackConfig.cmake -B build/package
deb=$(echo build/package/stopwatch_*.deb)
[ -f "$deb" ] || { echo "cpack made no build/package/stopwatch_*.deb"; exit 1; }
step "the package built"
# What the package would add: whatever is there already (/usr/bin) is not its alone.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' | grep -v '^/*$' |
    while read -r path; do [ -e "$path" ] || [ -L "$path" ] || echo "$path"; done >/tmp/new-paths
grep -qx /usr/bin/stopwatch /tmp/new-paths || { echo "the package brings no new /usr/bin/stopwatch"; exit 1; }
DEBIAN_FRONTEND=noninteractive apt-get install -y "./$deb"
dpkg -L stopwatch >/tmp/listed
grep -qx /usr/bin/stopwatch /tmp/listed || { echo "dpkg -L stopwatch names no /usr/bin/stopwatch"; exit 1; }
step "the package installed"
/usr/bin/stopwatch
step "the installed program, to the window closed"
apt-get remove -y stopwatch
apt-get purge -y stopwatch
if dpkg-query -W -f='${Status}\n' stopwatch 2>/dev/null | grep -qv 'not-installed'; then
    echo "dpkg still knows stopwatch after the purge: $(dpkg-query -W -f='${Status}' stopwatch)"
    exit 1
fi
# Of what dpkg listed, all that the package brought must be gone.
left=$({ grep -Fxf /tmp/new-paths /tmp/listed || true; } | while read -r path; do
    if [ -e "$path" ] || [ -L "$path" ]; then echo "$path"; fi
done)
[ -z "$left" ] || { echo "left after the purge:"; echo "$left"; exit 1; }
step "removed and purged"
EOF

# Unpacks a pristine copy of the release's system and runs the steps in it, in namespaces of
# its own; the window of each `./setup.sh run` and of the installed program is closed as a user
# closes it.
try() {
    local release=$1 package=$2 windows=$3 log start status=0 id seen=0
    base "$release"
    start=$SECONDS
    root=$fresh/$release.root
    log=$fresh/$release.log
    rm -rf "$root"
    mkdir -p "$root"
    tar -C "$root" -xf "$fresh/$release.tar"
    echo "$release: unpacked in $((SECONDS - start)) s"
    cp "$fresh/commit.bundle" "$root/tmp/commit.bundle"
    mkdir -p "$root/tmp/.X11-unix"
    # Mounted in the new mount namespace alone, so this machine never sees them and nothing is
    # left mounted when its last process ends. The namespace's first process, and with it every
    # other one, ends when this script does.
    # shellcheck disable=SC2016 # the inner shell expands them
    setpriv --pdeathsig KILL unshare --mount --pid --fork --kill-child --propagation private -- /bin/sh -eu -c '
        root=$1
        mount -t proc proc "$root/proc"
        mount -t sysfs sysfs "$root/sys"
        mount -t tmpfs tmpfs "$root/run"
        mount --rbind /dev "$root/dev"
        mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
        if [ -f /etc/resolv.conf ]; then mount --bind /etc/resolv.conf "$root/etc/resolv.conf"; fi
        shift
        exec chroot "$root" "$@"' sh "$root" \
        env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
        DISPLAY="$DISPLAY" COMMIT="$commit" PACKAGE="$package" \
        ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL} \
        bash -c "$steps" >"$log" 2>&1 &
    inner_pid=$!
    for what in $windows; do
        window || break
        echo "$release: the window of $what is open, after $((SECONDS - start)) s"
        close "$id"
        seen=$((seen + 1))
    done
    wait "$inner_pid" || status=$?
    inner_pid=''
    { grep '^== ' "$log" || true; } | sed "s/^== /$release: /"
    if [ "$status" -ne 0 ]; then
        tail -n 40 "$log"
        fail "$release: the steps ended with status $status (the whole output: $log)"
    fi
    [ "$seen" -eq "$(echo "$windows" | wc -w)" ] ||
        fail "$release: the steps ended after $seen of the windows of $windows (the whole output: $log)"
    for proc in /proc/[0-9]*; do
        case $(readlink "$proc/root" 2>/dev/null) in "$root" | "$root"/*)
            fail "$release: process ${proc#/proc/} still runs in the system" ;;
        esac
    done
    if awk -v r="$root" '$5 == r || index($5, r "/") == 1' /proc/self/mountinfo | grep -q .; then
        fail "$release: something is still mounted in $root"
    fi
    rm -rf "$root"
    echo "$release: all done in $((SECONDS - start)) s"
}

try bookworm yes "setup.sh-run setup.sh-run-again /usr/bin/stopwatch"
try trixie no "setup.sh-run setup.sh-run-again"
