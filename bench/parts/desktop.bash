# shellcheck shell=bash disable=SC2154
# (bench/run sets the variables this part reads: root, bin, out, work and the rest.)
# Sourced by bench/run: what the running caption costs the rest of the desktop. Each window
# manager and panel comes up on its own Xvfb with its own runtime directory, home and session
# bus; then the CPU of the window manager and of the panel (with every process they start) is
# taken over a minute with the stopwatch idle, and over a minute with it running, when its
# caption and icon name change. The X server and the services the session bus started are
# counted apart.
echo
echo "== desktop"
# BENCH_DESKTOPS may name fewer of them (bench/run installs what they need).
read -r -a desktops <<<"${BENCH_DESKTOPS:-$desktops_all}"

tree_pids() { # pid...: these processes and all they started
    ps -e -o pid=,ppid= | awk -v roots="$*" '
        BEGIN {n = split(roots, r, " "); for (i = 1; i <= n; i++) keep[r[i]] = 1}
        {parent[$1] = $2; pids[NR] = $1}
        END {
            for (grew = 1; grew;) {
                grew = 0
                for (i in pids) if (!(pids[i] in keep) && (parent[pids[i]] in keep)) {keep[pids[i]] = 1; grew = 1}
            }
            for (q in keep) print q
        }'
}
groups=(wm panel xserver bus stopwatch)
members() { # file: "group pid" for every process of every group
    local g p ours shell=$BASHPID
    for g in "${groups[@]}"; do
        [ -z "${group[$g]:-}" ] || tree_pids "${group[$g]}" | sed "s/^/$g /"
    done >"$1"
    # What mapwait started has been left to init too, but is in its group already.
    ours=" $(tree_pids "$shell" | tr '\n' ' ') $(cut -d' ' -f2 "$1" | tr '\n' ' ') "
    # What the session bus started has left the tree of this script for init's; it is found by
    # this desktop's display in its environment. A panel's applets that the bus started for it
    # (mate-panel's window list is one) count as the panel, the rest as the bus's services.
    for p in /proc/[0-9]*; do
        p=${p#/proc/}
        [[ $ours != *" $p "* ]] || continue
        grep -qzx "DISPLAY=$DISPLAY" "/proc/$p/environ" 2>/dev/null || continue
        case $(readlink "/proc/$p/exe" 2>/dev/null) in
        */"$panel"/*) echo "panel $p" ;;
        *) echo "bus $p" ;;
        esac
    done >>"$1"
}
snapshot() { # file [members]: "group tid ns" for every thread of every group
    local g p t
    [ -n "${2:-}" ] || { members "$dw/members"; set -- "$1" "$dw/members"; }
    while read -r g p; do
        for t in /proc/"$p"/task/*; do
            [ -r "$t/schedstat" ] && printf '%s %s %s\n' "$g" "${t##*/}" "$(cut -d' ' -f1 "$t/schedstat" 2>/dev/null)"
        done 2>/dev/null
    done <"$2" >"$1"
}
cpu_delta() { # before after seconds: % of a core for each group, in the order of groups
    awk -v t="$3" -v order="${groups[*]}" '
        NR == FNR {a[$1 " " $2] = $3; next}
        {k = $1 " " $2; d[$1] += $3 - (k in a ? a[k] : 0)}
        END {n = split(order, g, " "); for (i = 1; i <= n; i++) printf "%.3f ", 100 * d[g[i]] / 1e9 / t; print ""}' \
        "$1" "$2"
}
settle() { # seconds: wait until the window manager and the panel use under 2 % of a core
    local t0=$SECONDS wm_cpu panel_cpu
    while [ $((SECONDS - t0)) -lt "$1" ]; do
        snapshot "$dw/settle-a"
        sleep 2
        snapshot "$dw/settle-b"
        read -r wm_cpu panel_cpu _ < <(cpu_delta "$dw/settle-a" "$dw/settle-b" 2)
        awk -v a="$wm_cpu" -v b="$panel_cpu" 'BEGIN {exit !(a + b < 2)}' && return 0
    done
    return 1
}

measure_for() { # label seconds: one line of CPU per group into the desktop's result
    local t0 t1
    # Who counts is settled first, so that only reading the counters falls inside the time.
    members "$dw/measured"
    snapshot "$dw/a" "$dw/measured"
    t0=$(date +%s.%N)
    sleep "$2"
    snapshot "$dw/b" "$dw/measured"
    t1=$(date +%s.%N)
    echo "$1: $(cpu_delta "$dw/a" "$dw/b" "$(awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}')")" >>"$dw/result"
}
shown() { # window: its caption twice, a second apart, so that the result shows it moving
    local a b
    a=$(xprop -id "$1" _NET_WM_NAME | sed 's/.*= //')
    sleep 1
    b=$(xprop -id "$1" _NET_WM_NAME | sed 's/.*= //')
    echo "caption: $a, a second later $b" >>"$dw/result"
}

for d in "${desktops[@]}"; do
    echo "-- $d" >&2
    rm -f "$out/desktop-$d.txt"
    (
        dw=$work/desktop-$d
        mkdir -p "$dw"
        mkdir -m 0700 "$dw/run" "$dw/home"
        export HOME=$dw/home XDG_RUNTIME_DIR=$dw/run XDG_CONFIG_HOME=$dw/home/.config \
            XDG_CACHE_HOME=$dw/home/.cache XDG_DATA_HOME=$dw/home/.local/share
        unset FONTCONFIG_FILE
        dpids=()
        trap 'for p in "${dpids[@]}"; do kill "$p" 2>/dev/null || true; done; sleep 1' EXIT
        declare -A group
        Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$dw/display" 2>"$dw/xvfb.log" &
        dpids+=($!)
        group[xserver]=$!
        until [ -s "$dw/display" ]; do sleep 0.05; done
        DISPLAY=:$(head -1 "$dw/display")
        export DISPLAY
        dbus-daemon --session --nofork --print-address=3 3>"$dw/bus" >/dev/null 2>&1 &
        dpids+=($!)
        group[bus]=$!
        until [ -s "$dw/bus" ]; do sleep 0.05; done
        DBUS_SESSION_BUS_ADDRESS=$(head -1 "$dw/bus")
        export DBUS_SESSION_BUS_ADDRESS
        wm=${d%%+*} panel=${d#*+}
        case $wm in
        xfwm4)
            # The panel's own default layout, so that it does not ask how to start.
            mkdir -p "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
            cp /etc/xdg/xfce4/panel/default.xml "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml"
            ;;
        kwin_x11) export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5 ;;
        esac
        began=$SECONDS
        "$wm" >"$dw/wm.log" 2>&1 &
        dpids+=($!)
        group[wm]=$!
        for _ in $(seq 300); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
            sleep 0.1
        done
        MAPWAIT_SECONDS=180 launch "$panel"
        dpids=("$pid" "${dpids[@]}")
        group[panel]=$pid
        if [ "$panel" = plasmashell ]; then
            # Plasma's default task manager shows icons only; the one with text shows captions.
            sleep 5
            dbus-send --session --print-reply --dest=org.kde.plasmashell /PlasmaShell \
                org.kde.PlasmaShell.evaluateScript string:'var p = panels()[0];
                var w = p.widgets("org.kde.plasma.icontasks");
                for (var i = 0; i < w.length; ++i) w[i].remove();
                p.addWidget("org.kde.plasma.taskmanager");' >"$dw/script.log" 2>&1 ||
                echo "$d: the task manager with text could not be set up" >&2
        fi
        settled=yes
        settle 120 || settled=no
        up=$((SECONDS - began))

        echo "up $up $settled" >"$dw/result"

        launch "$bin/stopwatch/stopwatch"
        dpids=("$pid" "${dpids[@]}")
        group[stopwatch]=$pid
        sleep 3
        settle 30 || true
        measure_for "stopwatch idle" "$minute"
        xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
        sleep 0.3
        xdotool key F5
        sleep 2
        shown "$wid"
        import -window root "$out/desktop-$d.png" 2>/dev/null
        measure_for "stopwatch running" "$minute"
        stop
        # The floor's running window for a third of the time each: without names, with the
        # icon name on every tick (as before the caption followed the time), with the caption
        # also changing at most four times a second, and with both at most four times.
        for names in none -1 250 "250 250"; do
            case $names in
            none) launch "$bin/floor" ;;
            *)
                read -r -a shown_names <<<"$names"
                launch "$bin/floor" --names "${shown_names[@]}"
                ;;
            esac
            group[stopwatch]=$pid
            dpids=("$pid" "${dpids[@]}")
            sleep 2
            shown "$wid"
            case $names in
            none) label="floor, no names" ;;
            -1) label="floor, icon name every tick" ;;
            "250 250") label="floor, icon name and caption every 250 ms" ;;
            *) label="floor, icon name every tick, caption every $names ms" ;;
            esac
            measure_for "$label" $((minute / 3))
            stop
        done
        cp "$dw/result" "$out/desktop-$d.txt"
    ) || true
    [ -s "$out/desktop-$d.txt" ] || echo "$d down" >"$out/desktop-$d.txt"
done

{
    echo "| desktop | what runs | window manager | panel | **both** | X server | bus services | the program |"
    echo "|---|---|---|---|---|---|---|---|"
    for d in "${desktops[@]}"; do
        read -r _ up settled <"$out/desktop-$d.txt"
        if [ "${up:-down}" = down ]; then
            echo "| $d | did not come up | | | | | | |"
            continue
        fi
        [ "$settled" = yes ] || up="$up, still busy then"
        echo "| $d (up in $up s) | | | | | | | |"
        awk -F': ' 'NF == 2 && $1 != "caption" {
            split($2, c, " ")
            printf "| | %s | %s %% | %s %% | **%.3f %%** | %s %% | %s %% | %s %% |\n", $1, c[1], c[2], c[1] + c[2], c[3], c[4], c[5]
        }' "$out/desktop-$d.txt"
    done
    echo
    echo "CPU in % of one core by schedstat, $minute s for the stopwatch, $((minute / 3)) s for the floor;"
    echo "a process counts with every process it started. Captions seen while running:"
    for d in "${desktops[@]}"; do
        grep '^caption' "$out/desktop-$d.txt" | sed "s/^/- $d: /"
    done
} >"$out/desktop.md"
cat "$out/desktop.md"
