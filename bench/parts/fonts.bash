# shellcheck shell=bash disable=SC2154
# (bench/run sets the variables this part reads: root, bin, out, work and the rest.)
# Sourced by bench/run: start to window with few fonts and with many. "Few" are this machine's
# fonts without fonts-noto (CI's minimal set: Liberation, DejaVu, URW), "many" all of them with
# fonts-noto's 2,600 files. Each program is launched once to warm the caches, then nine times,
# the programs in turn so that a change of load falls on all of them alike.
echo
echo "== fonts"
few=$work/few-fonts.conf
{
    echo '<?xml version="1.0"?>'
    echo '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">'
    echo '<fontconfig>'
    # fontconfig reads a directory with all those below it: name each one but fonts-noto's.
    find /usr/share/fonts /usr/local/share/fonts -mindepth 2 -maxdepth 2 -type d ! -name 'noto*' \
        -printf '  <dir>%p</dir>\n' 2>/dev/null
    echo '  <include ignore_missing="yes">/etc/fonts/conf.d</include>'
    echo '  <cachedir>/var/cache/fontconfig</cachedir>'
    echo '</fontconfig>'
} >"$few"
declare -A font_faces=([few]=$(FONTCONFIG_FILE=$few fc-list | wc -l) [many]=$(fc-list | wc -l))
declare -A font_files=([few]=$(find /usr/share/fonts /usr/local/share/fonts -type f ! -path '*/noto*' \
    \( -name '*.tt[fc]' -o -name '*.ot[fc]' -o -name '*.pf[ab]' -o -name '*.t1' \) 2>/dev/null | wc -l)
    [many]=$(find /usr/share/fonts /usr/local/share/fonts -type f \( -name '*.tt[fc]' -o -name '*.ot[fc]' \
        -o -name '*.pf[ab]' -o -name '*.t1' \) 2>/dev/null | wc -l))

font_names=(floor stopwatch)
declare -A font_cmd=([floor]=$bin/floor [stopwatch]=$bin/stopwatch/stopwatch)
if [ -n "$revision" ]; then
    # The stopwatch as it was at that revision, built as the project builds it.
    before=stopwatch@$(git -C "$root" rev-parse --short "$revision")
    mkdir -p "$work/before"
    git -C "$root" archive "$revision" | tar -x -C "$work/before"
    cmake -S "$work/before" -B "$work/before/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$work/before/build" -j"$(nproc)" --target stopwatch >/dev/null
    font_names=(floor "$before" stopwatch)
    font_cmd[$before]=$work/before/build/stopwatch
fi

declare -A font_ms font_cpu
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)" >"$out/fonts-raw.txt"
for set in few many; do
    if [ "$set" = few ]; then export FONTCONFIG_FILE=$few; else unset FONTCONFIG_FILE; fi
    for n in "${font_names[@]}"; do
        launch_line "${font_cmd[$n]}"
        stop
    done
    for _ in 1 2 3 4 5 6 7 8 9; do
        for n in "${font_names[@]}"; do
            launch_line "${font_cmd[$n]}"
            font_ms[$set,$n]+="$ms "
            font_cpu[$set,$n]+="$cpu_ms "
            stop
        done
    done
    # The same faces on the screen: the window as each build draws it under this set.
    for n in "${font_names[@]}"; do
        [ "$n" != floor ] || continue
        launch_line "${font_cmd[$n]}"
        sleep 1.5
        import -window "$wid" "$out/fonts-$set-${n/@/-}.png" 2>/dev/null
        stop
    done
    for n in "${font_names[@]}"; do
        echo "$set $n: ${font_ms[$set,$n]}ms; on a CPU by then: ${font_cpu[$set,$n]}ms"
    done >>"$out/fonts-raw.txt"
done
unset FONTCONFIG_FILE
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)" >>"$out/fonts-raw.txt"

spread() { # times...: median (lowest–highest)
    printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {printf "%s (%s–%s)", a[int((NR + 1) / 2)], a[1], a[NR]}'
}
font_table() { # array name, what is measured
    local -n times=$1
    echo "| $2, median of 9 (lowest–highest) | few fonts: ${font_files[few]} files, ${font_faces[few]} faces | × floor | fonts-noto: ${font_files[many]} files, ${font_faces[many]} faces | × floor |"
    echo "|---|---|---|---|---|"
    local n set m f
    for n in "${font_names[@]}"; do
        printf '| %s |' "$n"
        for set in few many; do
            # shellcheck disable=SC2086
            read -r m _ <<<"$(spread ${times[$set,$n]})"
            # shellcheck disable=SC2086
            read -r f _ <<<"$(spread ${times[$set,floor]})"
            # shellcheck disable=SC2086
            printf ' %s ms | ×%s |' "$(spread ${times[$set,$n]})" "$(ratio "$m" "$f")"
        done
        echo
    done
    echo
}
{
    font_table font_ms "start to window"
    font_table font_cpu "CPU to window (all threads)"
    if [ -n "$revision" ]; then
        for set in few many; do
            echo "Pixels that differ between the windows of $before and of this tree, $set fonts" \
                "(the status clock's seconds move): $(compare -metric AE "$out/fonts-$set-${before/@/-}.png" \
                    "$out/fonts-$set-stopwatch.png" null: 2>&1 || true)"
        done
    fi
    cat "$out/fonts-raw.txt"
} >"$out/fonts.md"
cat "$out/fonts.md"
