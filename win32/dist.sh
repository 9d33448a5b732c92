#!/usr/bin/env bash
# Makes the Windows packages from the two cross builds:
#   dist/stopwatch-VERSION-win32.zip, dist/stopwatch-VERSION-win64.zip (the program, its licence
#   and a short README) and dist/stopwatch-VERSION-setup.exe (the NSIS installer).
#   win32/dist.sh [BUILD32 BUILD64 OUTDIR] (defaults: build/win32 build/win64 dist)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
b32=$(realpath "${1:-$root/build/win32}")
b64=$(realpath "${2:-$root/build/win64}")
out=${3:-$root/dist}
mkdir -p "$out"
out=$(realpath "$out")
version=$(sed -n 's/^#define STOPWATCH_VERSION_TEXT "\(.*\)"/\1/p' "$b64/win32/Version.h")
[ -n "$version" ] || { echo "no version in $b64/win32/Version.h" >&2; exit 1; }

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# The zips' README says to unpack and run, the installed one how to uninstall.
sh "$root/win32/readme.sh" zip "$stage/README.txt"
sh "$root/win32/readme.sh" setup "$stage/README-setup.txt"
sed 's/$/\r/' "$root/LICENSE" >"$stage/LICENSE.txt"

for arch in win32 win64; do
    build=$b32
    [ $arch = win64 ] && build=$b64
    name=stopwatch-$version-$arch
    mkdir -p "$stage/$arch/$name"
    cp "$build/win32/stopwatch.exe" "$stage/README.txt" "$stage/LICENSE.txt" "$stage/$arch/$name/"
    rm -f "$out/$name.zip"
    (cd "$stage/$arch" && cmake -E tar cf "$out/$name.zip" --format=zip "$name")
done

# makensis reads its arguments in the locale's character set: paths of any name need UTF-8,
# also where LANG is unset.
LC_ALL=C.UTF-8 makensis -V2 -INPUTCHARSET UTF8 "-DVERSION=$version" "-DWIN32_EXE=$b32/win32/stopwatch.exe" \
    "-DWIN64_EXE=$b64/win32/stopwatch.exe" "-DLICENSE=$stage/LICENSE.txt" \
    "-DREADME=$stage/README-setup.txt" "-DOUTFILE=$out/stopwatch-$version-setup.exe" \
    "$root/win32/installer.nsi"
ls -l "$out"/stopwatch-"$version"-*
