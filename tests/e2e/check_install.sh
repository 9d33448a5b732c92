#!/bin/sh
# Installs the build into a scratch prefix and checks what desktops read from it: the launcher,
# the AppStream entry, and that the program and icons they name are installed with them.
# Usage: check_install.sh CMAKE BUILD_DIR APP_ID
set -eu
cmake=$1 build=$2 id=$3

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
for tool in desktop-file-validate:desktop-file-utils appstreamcli:appstream file:file; do
    command -v "${tool%%:*}" >/dev/null || fail "${tool%%:*} not installed (Debian package ${tool#*:}); ./setup.sh installs it"
done

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share
desktop=$share/applications/$id.desktop
metainfo=$share/metainfo/$id.metainfo.xml
[ -f "$desktop" ] || fail "no $id.desktop installed"
[ -f "$metainfo" ] || fail "no $id.metainfo.xml installed"

# It exits 0 on warnings and hints; they count here.
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
appstreamcli validate --pedantic --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"
# English in the untranslated slots, Russian beside it. Cyrillic letters are two bytes in UTF-8,
# the first of them 0xD0 or 0xD1: matched as bytes, whatever the locale.
cyrillic=$(printf '[\320\321]')
for tag in name summary; do
    grep -q "<$tag xml:lang=\"ru\">" "$metainfo" || fail "the AppStream entry has no Russian $tag"
    ! grep "<$tag>" "$metainfo" | LC_ALL=C grep -q "$cyrillic" ||
        fail "the AppStream entry's $tag is not in English"
done
{ grep -q '<release version=.*>' "$metainfo" &&
    sed -n '/<release /,/<\/release>/p' "$metainfo" | grep -q '<description>'; } ||
    fail "the AppStream entry's release has no description"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the AppStream entry does not launch $id.desktop"

grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the AppStream entry names no MIT licence"
grep -q '^License: Expat' "$share/doc/stopwatch/copyright" 2>/dev/null ||
    fail "no copyright file with the MIT (Expat) licence in share/doc/stopwatch"

program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$prefix/bin/$program" ] || fail "Exec=$program is not installed in bin"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in 16 22 24 32 48 64 128 256 512; do
    png=$share/icons/hicolor/${size}x$size/apps/$icon.png
    file "$png" | grep -q "PNG image data, $size x $size," || fail "no $size x $size icon: $png"
done
svg=$share/icons/hicolor/scalable/apps/$icon.svg
file "$svg" | grep -q "SVG Scalable Vector Graphics image" || fail "no scalable icon: $svg"

# The manual page, compressed, and one that man reads without a warning.
page=$share/man/man1/$program.1.gz
[ -f "$page" ] || fail "no manual page $page"
if command -v man >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) ||
        fail "man cannot read $page"
    [ -z "$warnings" ] || fail "man warns about $page: $warnings"
fi
gzip -t "$share/doc/stopwatch/changelog.Debian.gz" 2>/dev/null || fail "no changelog.Debian.gz in share/doc/stopwatch"
echo "installed desktop files are valid"
