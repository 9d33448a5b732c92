#!/usr/bin/env bash
# Installs what is missing on Debian 12, builds into build/, then starts the stopwatch
# ("run", the default) or runs every test ("test"). Safe to run again: it installs only what
# is missing and rebuilds only what changed.
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-run}
case $mode in run | test) ;; *)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

packages=(
    cmake g++ make pkg-config qt6-base-dev libgl-dev
    # fonts the window names resolve to faces with Cyrillic
    fonts-liberation fonts-dejavu-core fontconfig
    # real-window tests: an X server, a window manager, and tools that act as the user
    xvfb openbox xdotool x11-utils xclip
    # ... a camera and a reader for what the window shows
    imagemagick tesseract-ocr tesseract-ocr-eng tesseract-ocr-rus
    # desktop file and AppStream checks, and the Debian package
    desktop-file-utils appstream file dpkg-dev
    # regional formats for the date and time tests
    locales
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

for loc in ru_RU en_US; do
    if ! locale -a 2>/dev/null | grep -qix "$loc.utf8"; then
        as_root sed -i -E "s/^# *($loc\.UTF-8 UTF-8)/\1/" /etc/locale.gen
        grep -q "^$loc.UTF-8 UTF-8" /etc/locale.gen || echo "$loc.UTF-8 UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
        need_locales=1
    fi
done
if [ -n "${need_locales:-}" ]; then as_root locale-gen; fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

if [ "$mode" = run ]; then
    exec ./build/stopwatch
fi
ctest --test-dir build --output-on-failure --no-tests=error -j"$(nproc)"
