#!/bin/sh
# Writes the README of one Windows package from win32/README.txt: KIND is "zip" (unpack and run)
# or "setup" (installed, removed through Windows), whose lines are marked {zip} and {setup};
# with a byte-order mark and Windows line ends, so that Notepad of Windows 7 reads it as UTF-8.
#   win32/readme.sh KIND OUT
set -eu
kind=$1 out=$2
case $kind in zip | setup) ;; *)
    echo "usage: $0 zip|setup OUT" >&2
    exit 2
    ;;
esac
{
    printf '\357\273\277'
    awk -v kind="$kind" '{
        if (match($0, /^[{][a-z]+[}]/)) {
            if (substr($0, 2, RLENGTH - 2) != kind)
                next
            $0 = substr($0, RLENGTH + 1)
        }
        printf "%s\r\n", $0
    }' "$(dirname "$0")/README.txt"
} >"$out"
