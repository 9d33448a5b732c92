# shellcheck shell=bash disable=SC2154
# (bench/run sets the variables this part reads: root, bin, out, work and the rest.)
# Sourced by bench/run: the Windows edition's log under Wine 8. A bare edit control
# (bench/wine/append.cpp) shows what is Wine's own: the cost of a line appended at 1, 1,000 and
# 10,000 lines with the control's word breaks, with a word-break procedure of the program's and
# without word wrap, and a line without blanks pasted whole at doubling lengths. Then the
# program, driven from another Windows program (bench/wine/drive.cpp): laps as a key flood
# brings them, and pastes of three shapes at 100,000, 1,000,000 and 10,000,000 characters, each
# cut after WINELOG_CAP seconds (default 600). With -b, the program as built at that revision
# too. The Windows programs are built with the project's x86_64 toolchain file.
echo
echo "== winelog"
wl_laps=${WINELOG_LAPS:-10000}
wl_cap=${WINELOG_CAP:-600}
wl=$bin/winelog
mkdir -p "$wl"
wl_build() { # source tree, build folder: the 64-bit stopwatch.exe
    cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF \
        -DCMAKE_TOOLCHAIN_FILE="$1/win32/toolchain-x86_64.cmake" >/dev/null
    cmake --build "$2" --target stopwatch -j"$(nproc)" >/dev/null
}
wl_build "$root" "$wl/win64"
declare -A wl_exe=([now]=$wl/win64/win32/stopwatch.exe)
wl_names=(now)
if [ -n "$revision" ]; then
    wl_before=$(git -C "$root" rev-parse --short "$revision")
    mkdir -p "$work/winelog-before"
    git -C "$root" archive "$revision" | tar -x -C "$work/winelog-before"
    wl_build "$work/winelog-before" "$work/winelog-before/build"
    wl_exe[$wl_before]=$work/winelog-before/build/win32/stopwatch.exe
    wl_names=("$wl_before" now)
fi
x86_64-w64-mingw32-windres -I "$root/win32" "$root/bench/wine/append.rc" -O coff -o "$wl/append.res"
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -municode -static -o "$wl/append.exe" \
    "$root/bench/wine/append.cpp" "$wl/append.res" -lpsapi -lgdi32 -luser32
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -static -o "$wl/drive.exe" \
    "$root/bench/wine/drive.cpp" -lpsapi -luser32

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wl_prefix=$work/winelog-prefix
WINEPREFIX=$wl_prefix /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
WINEPREFIX=$wl_prefix /usr/lib/wine/wineserver -w
wl_fresh() { # a copy of the booted prefix for one program, so no copy refuses to start
    rm -rf "$work/winelog-run"
    cp -a "$wl_prefix" "$work/winelog-run"
    export WINEPREFIX=$work/winelog-run
}
wl_end() {
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    /usr/lib/wine/wineserver -w 2>/dev/null || true
    unset WINEPREFIX
}

{
    echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
    for mode in wrap proc nowrap; do
        wl_fresh
        echo "-- bare control, $mode, $wl_laps lines"
        timeout $((wl_cap * 3)) /usr/lib/wine/wine64 "$wl/append.exe" append "$mode" "$wl_laps" || echo "cut"
        wl_end
    done
    for chars in 10000 20000 40000; do
        for mode in wrap nowrap; do
            wl_fresh
            echo "-- bare control, one line of $chars characters pasted whole, $mode"
            timeout "$wl_cap" /usr/lib/wine/wine64 "$wl/append.exe" paste "$mode" line "$chars" || echo "cut"
            wl_end
        done
    done
    for name in "${wl_names[@]}"; do
        wl_fresh
        echo "-- stopwatch ($name), $wl_laps laps"
        /usr/lib/wine/wine64 "${wl_exe[$name]}" &
        wl_pid=$!
        timeout $((wl_cap * 3)) /usr/lib/wine/wine64 "$wl/drive.exe" laps "$wl_laps" || echo "cut"
        kill "$wl_pid" 2>/dev/null || true
        wl_end
        for shape in line paragraph lines; do
            for chars in 100000 1000000 10000000; do
                wl_fresh
                echo "-- stopwatch ($name), paste: $shape"
                /usr/lib/wine/wine64 "${wl_exe[$name]}" &
                wl_pid=$!
                timeout "$wl_cap" /usr/lib/wine/wine64 "$wl/drive.exe" paste "$shape" "$chars" ||
                    echo "$shape $chars chars: cut after $wl_cap s"
                kill "$wl_pid" 2>/dev/null || true
                wl_end
            done
        done
    done
    echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
} 2>&1 | tee "$out/winelog.txt"
