#!/usr/bin/env bash
# Installs what is missing on Debian 12, builds into build/, then starts the stopwatch
# ("run", the default: only what building and running it needs, no tests, on Debian 13 too) or
# runs every test ("test"). Safe to run again: it installs only what is missing and rebuilds
# only what changed. "windows" builds only the Windows edition, with mingw-w64 into build/win32
# and build/win64, and its packages into dist/; "test" builds it too, with warnings as errors
# into build/checked/, and runs its tests under Wine. Each build is a preset of
# CMakePresets.json.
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

# What building and running the program needs, on Debian 12 and 13 alike.
packages=(
    cmake g++ make pkg-config qt6-base-dev libgl-dev
    # xcb: what the X11 window manager supports, and the window's legacy X11 names
    libxcb1-dev
    # fonts the window names resolve to faces with Cyrillic
    fonts-liberation fonts-dejavu-core fontconfig
    # the toolkit's own texts in Russian: the log's context menu, the message box's button
    qt6-translations-l10n
)
if [ "$mode" != run ]; then
    # the core's tests
    packages+=(doctest-dev)
    # real-window tests: an X server, a window manager, and tools that act as the user
    packages+=(xvfb openbox xdotool x11-utils xclip)
    # ... a camera and a reader for what the window shows
    packages+=(imagemagick tesseract-ocr tesseract-ocr-eng tesseract-ocr-rus)
    # desktop file and AppStream checks, and the Debian package
    packages+=(desktop-file-utils appstream file dpkg-dev)
    # regional formats and time zones for the date and time tests
    packages+=(locales tzdata)
fi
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
    # the format check and the shell scripts' check
    packages+=(clang-format shellcheck)
    # the core's fuzz targets: Debian's clang with libFuzzer and the sanitizers' run-time
    packages+=(clang libclang-rt-dev)
    # ... a keyboard layout with dead keys for the real-window key tests
    packages+=(x11-xkb-utils)
    # ... and the input methods that hold a dead key or Compose sequence while the keys come
    packages+=(ibus fcitx5 fcitx5-frontend-qt6)
    # ... and what window managers do to the window from outside: kwin (with its decoration) as
    # well as openbox, and wmctrl to ask them as their menus do
    packages+=(kwin-x11 kwin-style-breeze wmctrl)
    # Debian's checks of the package: lintian, and hardening-check from devscripts
    packages+=(lintian devscripts)
    # ... and minimal Debian systems, for the README's commands on a new machine
    packages+=(debootstrap)
    # a screen reader that speaks the window: Orca, with speech-dispatcher and espeak-ng
    packages+=(orca speech-dispatcher speech-dispatcher-espeak-ng at-spi2-core)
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
    # Waits for another apt or dpkg to finish rather than failing at once.
    as_root apt-get -o DPkg::Lock::Timeout=900 update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y \
        --no-install-recommends "${missing[@]}"
fi

# The tests' regional formats.
if [ "$mode" != run ]; then
    for loc in ru_RU en_US ar_EG; do
        if ! locale -a 2>/dev/null | grep -qix "$loc.utf8"; then
            as_root sed -i -E "s/^# *($loc\.UTF-8 UTF-8)/\1/" /etc/locale.gen
            grep -q "^$loc.UTF-8 UTF-8" /etc/locale.gen || echo "$loc.UTF-8 UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
            need_locales=1
        fi
    done
    if [ -n "${need_locales:-}" ]; then as_root locale-gen; fi
fi

# Every core builds and tests at once, unless the caller says otherwise.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

if [ "$mode" != run ]; then
    # The tests' builds treat warnings as errors, a user's do not.
    suffix=
    [ "$mode" = windows ] || suffix=-checked
    for arch in win32 win64; do
        cmake --preset $arch$suffix
        cmake --build --preset $arch$suffix
    done
    if [ "$mode" = windows ]; then
        win32/dist.sh build/win32 build/win64 dist
        exit 0
    fi
    win32/dist.sh build/checked/win32 build/checked/win64 dist
fi

if [ "$mode" = run ]; then
    # A user's own build, without the tests: warnings are no errors there, so a newer compiler
    # never stops it.
    cmake --preset native
    cmake --build --preset native
    exec ./build/stopwatch
fi

# The core's tests and the Qt edition's offscreen tests once more under AddressSanitizer and
# UBSan; the first report ends the program and so fails its test.
cmake --preset asan
cmake --build --preset asan
status=0
ctest --preset asan || status=1

# The core's fuzz targets, built with clang, each run for a short fixed time from its seeds.
cmake --workflow --preset fuzz || status=1

# The core and the Windows units under Wine, each build in a prefix of its own.
ctest --preset win64-checked || status=1
if /usr/lib/wine/wine --version >/dev/null 2>&1; then
    ctest --preset win32-checked || status=1
else
    echo "build/checked/win32: built and checked but not run: this kernel runs no 32-bit" \
        "programs, so Wine runs no 32-bit Windows programs here"
fi
# Then everything of the native build with warnings as errors, the Windows edition's
# real-window tests included.
cmake --workflow --preset test || status=1
exit $status
