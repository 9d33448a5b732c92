#!/bin/sh
# Fails when shellcheck finds anything in a shell script of the tree: *.sh, *.bash, and files
# without an extension whose first line starts a shell. Build trees and packages are not looked
# at. Run from the top of the tree: tools/check-shell.sh [shellcheck]
set -eu
checker=${1:-shellcheck}
list=$(mktemp)
trap 'rm -f "$list"' EXIT
find . \( -path ./.git -o -path './build*' -o -path ./dist \) -prune -o -type f -print |
    LC_ALL=C sort >"$list"
set --
while IFS= read -r f; do
    case ${f##*/} in
    *.sh | *.bash) set -- "$@" "$f" ;;
    *.*) ;;
    *) if head -n 1 "$f" | grep -Eq '^#!.*[/ ](ba|da)?sh( |$)'; then set -- "$@" "$f"; fi ;;
    esac
done <"$list"
[ $# -gt 0 ] || {
    echo "no shell scripts found from $(pwd)" >&2
    exit 1
}
echo "shellcheck: $*"
"$checker" -x "$@"
