# shellcheck shell=bash disable=SC2154,SC2034
# (bench/run sets the variables this part reads: root, bin, out, work and the rest; the w_ tables
# are read by their names, through wrow.)
# Sourced by bench/run: the Windows edition under Wine 8 beside the Linux edition, on the same
# Xvfb and openbox: start to window (with the prefix's wineserver already up, and from cold),
# CPU running and idle over a minute of the program and of the wineserver, memory, and the .exe
# sizes. The builds are made with the project's toolchain files into build-bench/win32 and
# build-bench/win64; a fresh prefix is made in the sitting's own folder.
echo
echo "== windows"
declare -A exe
for target in win32:i686 win64:x86_64; do
    dir=$bin/${target%%:*}
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF \
        -DCMAKE_TOOLCHAIN_FILE="$root/win32/toolchain-${target#*:}.cmake" >/dev/null
    cmake --build "$dir" --target stopwatch -j"$(nproc)" >/dev/null
    exe[${target%%:*}]=$dir/win32/stopwatch.exe
done

export WINEPREFIX=$work/wineprefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
/usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
/usr/lib/wine/wineserver -w

declare -A loader
loader[linux]=
loader[win64]=/usr/lib/wine/wine64
loader[win32]=/usr/lib/wine/wine
wine_names=(linux win64 win32)
wineserver_pid() { # the wineserver of this sitting's prefix
    local p
    for p in $(pgrep wineserver || true); do
        if { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
            echo "$p"
            break
        fi
    done
    return 0
}
server_ns() { # nanoseconds the wineserver's threads have been on a CPU
    local s t n=0
    s=$(wineserver_pid)
    [ -n "$s" ] || { echo 0; return; }
    for t in /proc/"$s"/task/*; do n=$((n + $(cut -d' ' -f1 "$t/schedstat"))); done
    echo "$n"
}
measure_wine() { # runs measure for $pid and adds the wineserver's CPU % over the same minute
    local n0 n1 t0 t1 line
    n0=$(server_ns) t0=$(date +%s.%N)
    line=$(measure)
    n1=$(server_ns) t1=$(date +%s.%N)
    echo "$line $(awk -v a="$n0" -v b="$n1" -v s="$t0" -v e="$t1" 'BEGIN {printf "%.3f", 100 * (b - a) / 1e9 / (e - s)}')"
}

declare -A w_warm w_cold w_run w_idle w_srv_run w_srv_idle w_rss w_srv_rss w_size
for name in "${wine_names[@]}"; do
    if [ "$name" = linux ]; then
        cmd=("$bin/stopwatch/stopwatch")
        w_size[$name]=$(stat -c %s "$bin/stopwatch/stopwatch")
    else
        w_size[$name]=$(stat -c %s "${exe[$name]}")
        if ! "${loader[$name]}" --version >/dev/null 2>&1; then
            echo "$name: not run, ${loader[$name]} does not start on this machine" >&2
            for a in w_warm w_cold w_run w_idle w_srv_run w_srv_idle w_rss w_srv_rss; do
                declare -n v=$a
                v["$name"]="not run"
                unset -n v
            done
            continue
        fi
        cmd=("${loader[$name]}" "${exe[$name]}")
    fi
    # Wine's programs keep no lock in /run/user, and its server is one for the whole prefix: not
    # in mount namespaces of their own, as in the tests.
    locks=$MAPWAIT_LOCKS
    [ "$name" = linux ] || locks=
    echo "-- $name" >&2
    times=()
    if [ "$name" != linux ]; then
        # From cold: no wineserver for the prefix, so it and the prefix's services start too.
        for _ in 1 2 3; do
            /usr/lib/wine/wineserver -w
            MAPWAIT_LOCKS=$locks launch "${cmd[@]}"
            times+=("$ms")
            stop
        done
        w_cold[$name]=$(printf '%s\n' "${times[@]}" | median)
        times=()
        # The last cold start's server may linger a few seconds; a second one cannot start.
        /usr/lib/wine/wineserver -w
        /usr/lib/wine/wineserver -p
    fi
    MAPWAIT_LOCKS=$locks launch "${cmd[@]}"
    stop
    for _ in 1 2 3 4 5; do
        MAPWAIT_LOCKS=$locks launch "${cmd[@]}"
        times+=("$ms")
        stop
    done
    w_warm[$name]=$(printf '%s\n' "${times[@]}" | median)

    MAPWAIT_LOCKS=$locks launch "${cmd[@]}"
    sleep 2
    start_stopwatch stopwatch "$wid"
    sleep 1
    read -r "w_run[$name]" _ _ "w_srv_run[$name]" < <(measure_wine)
    w_rss[$name]=$(status_kb "$pid" VmRSS)
    s=$(wineserver_pid)
    w_srv_rss[$name]=$([ -n "$s" ] && status_kb "$s" VmRSS || echo -)
    stop
    MAPWAIT_LOCKS=$locks launch "${cmd[@]}"
    sleep 3
    read -r "w_idle[$name]" _ _ "w_srv_idle[$name]" < <(measure_wine)
    stop
    if [ "$name" = linux ]; then
        w_srv_run[$name]=- w_srv_idle[$name]=- w_srv_rss[$name]=- w_cold[$name]=-
    else
        /usr/lib/wine/wineserver -k
    fi
    echo "$name: start ${w_warm[$name]} ms, running ${w_run[$name]} %, idle ${w_idle[$name]} %, rss ${w_rss[$name]} kB" >&2
done

{
    echo "| measure | Linux (Qt) | win64 under Wine | win32 under Wine |"
    echo "|---|---|---|---|"
    wrow() { # label, array name, unit
        local -n values=$2
        local n v
        printf '| %s |' "$1"
        for n in linux win64 win32; do
            v=${values[$n]:--}
            case $v in -|"not run") printf ' %s |' "$v" ;; *) printf ' %s %s |' "$v" "$3" ;; esac
        done
        echo
    }
    wrow "start to window, wineserver up, median of 5" w_warm ms
    wrow "start to window from cold, median of 3" w_cold ms
    wrow "CPU running, ${minute} s, the program (utime+stime)" w_run "%"
    wrow "... and the wineserver (schedstat)" w_srv_run "%"
    wrow "CPU idle, ${minute} s, the program" w_idle "%"
    wrow "... and the wineserver" w_srv_idle "%"
    wrow "VmRSS after the running minute" w_rss kB
    wrow "... and the wineserver" w_srv_rss kB
    wrow "size of the program file (stripped .exe; Linux: with symbols)" w_size bytes
} >"$out/windows.md"
cat "$out/windows.md"
