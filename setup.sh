#!/usr/bin/env bash
# Installs what is missing on Debian 12, builds into build/, then starts the stopwatch
# ("run", the default) or runs every test ("test"). Safe to run again: it installs only what
# is missing and rebuilds only what changed. "windows" builds only the Windows edition, with
# mingw-w64 into build/win32 and build/win64, and its packages into dist/; "test" builds it too
# and runs its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-run}
case $mode in run | test | windows) ;; *)
    echo "usage: $0 [run|test|windows]" >&2
    exit 2
    ;;
esac

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

packages=(
    cmake g++ make pkg-config qt6-base-dev libgl-dev doctest-dev
    # xcb: what the X11 window manager supports, and the window's legacy X11 names
    libxcb1-dev
    # fonts the window names resolve to faces with Cyrillic
    fonts-liberation fonts-dejavu-core fontconfig
    # real-window tests: an X server, a window manager, and tools that act as the user
    xvfb openbox xdotool x11-utils xclip
    # ... a camera and a reader for what the window shows
    imagemagick tesseract-ocr tesseract-ocr-eng tesseract-ocr-rus
    # desktop file and AppStream checks, and the Debian package
    desktop-file-utils appstream file dpkg-dev
    # regional formats and time zones for the date and time tests
    locales tzdata
)
if [ "$mode" = test ]; then
    # real-window tests on a panel that shows captions (tint2), and in a Wayland session with
    # XWayland (mutter on a private bus, Qt's Wayland plugin, and a window to put over ours)
    packages+=(tint2 mutter xwayland dbus qt6-wayland xterm)
    # dbus-launch, which libdbus runs to start a bus when a program has none: the test that the
    # program starts none needs it there to be tempted
    packages+=(dbus-x11)
    # ... window managers without stay-on-top (twm, weston's for XWayland), and screen sizes
    # changed while running
    packages+=(twm weston x11-xserver-utils)
    # ... and a dark colour scheme for Qt programs outside KDE
    packages+=(qt6ct)
    # the format check
    packages+=(clang-format)
    # Debian's checks of the package: lintian, and hardening-check from devscripts
    packages+=(lintian devscripts)
fi
if [ "$mode" != run ]; then
    # the Windows edition: cross compilers, the installer's compiler, and Wine to run both
    # builds (the 32-bit Wine needs the i386 architecture)
    packages+=(mingw-w64 nsis wine wine64 wine32:i386)
    dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386
fi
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

# Warnings are errors where the project checks itself, never in a user's own build.
werror=ON
if [ "$mode" = run ]; then werror=OFF; fi

if [ "$mode" != run ]; then
    for target in win32:i686 win64:x86_64; do
        cmake -S . -B "build/${target%%:*}" -DCMAKE_BUILD_TYPE=Release -DSTOPWATCH_WERROR=$werror \
            -DCMAKE_TOOLCHAIN_FILE="$PWD/win32/toolchain-${target#*:}.cmake"
        cmake --build "build/${target%%:*}" -j"$(nproc)"
    done
    win32/dist.sh build/win32 build/win64 dist
    if [ "$mode" = windows ]; then exit 0; fi
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTOPWATCH_WERROR=$werror
cmake --build build -j"$(nproc)"

if [ "$mode" = run ]; then
    exec ./build/stopwatch
fi
# The core's tests and the Qt edition's offscreen tests once more under AddressSanitizer and
# UBSan; the first report ends the program and so fails its test.
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DSTOPWATCH_SANITIZE=ON -DSTOPWATCH_WERROR=ON
cmake --build build/asan -j"$(nproc)"
status=0
ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir build/asan --output-on-failure --no-tests=error -j"$(nproc)" || status=1

# The core and the Windows units under Wine, each build in a prefix of its own; then everything
# of the native build, the Windows edition's real-window tests included.
ctest --test-dir build/win64 --output-on-failure --no-tests=error -j"$(nproc)" || status=1
if /usr/lib/wine/wine --version >/dev/null 2>&1; then
    ctest --test-dir build/win32 --output-on-failure --no-tests=error -j"$(nproc)" || status=1
else
    echo "build/win32: built and checked but not run: this kernel runs no 32-bit programs," \
        "so Wine runs no 32-bit Windows programs here"
fi
ctest --test-dir build --output-on-failure --no-tests=error -j"$(nproc)" || status=1
exit $status
