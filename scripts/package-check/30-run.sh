#!/usr/bin/env bash
# The installed program, as a user starts it: the package installs with
# apt-get; the program started by its command on the PATH on a virtual
# display (Xvfb, with a window manager) shows the editor window; the item
# picker finds item 250, which only the sample catalog holds (with no catalog
# that is an error box); Alt+F4 closes it with exit status 0. The same at a
# 2x scale factor: every window exactly twice its size, and a screenshot of
# the editor kept in <build-dir>/editor-2x.png.
. "$(dirname "$0")/common.sh"

deb=$PKG_DEB
# An installation from before keeps its administrator's catalog (as an
# unattended upgrade would); on a fresh machine the options change nothing.
$sudo apt-get install -y -qq --allow-downgrades \
    -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold \
    "$deb" >"$PKG_TMP/apt.log" 2>&1 </dev/null || { cat "$PKG_TMP/apt.log" >&2; exit 1; }
ok "apt-get install $(basename "$deb")"

program=/usr/bin/tradeloom-maker
check "the command on the PATH is $program" test "$(command -v tradeloom-maker)" = "$program"
[ -n "$PKG_WAS_INSTALLED" ] ||
    check "no catalog in /etc: the sample is read (300 items)" \
        test ! -e /etc/tradeloom-maker -a "$(catalog_items)" = 300
check "man finds the manual page" test "$(man -w tradeloom-maker 2>/dev/null)" = /usr/share/man/man1/tradeloom-maker.1.gz
check "the menu entry is installed" test -f "/usr/share/applications/$app_id.desktop"

# The session's own folders, so that nothing is left in the home folder.
mkdir -m 700 "$PKG_TMP/run" "$PKG_TMP/home"
export XDG_RUNTIME_DIR=$PKG_TMP/run XDG_CONFIG_HOME=$PKG_TMP/home/config XDG_CACHE_HOME=$PKG_TMP/home/cache \
    XDG_DATA_HOME=$PKG_TMP/home/data
unset WAYLAND_DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR
export QT_QPA_PLATFORM=xcb

app=""
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null || true
    stop_display
}
trap cleanup EXIT
check "the virtual display answers" start_xvfb 2048x1536x24
check "the window manager runs" start_window_manager

# size_is WINDOW WIDTH HEIGHT
size_is() {
    local geometry
    geometry=$(xwininfo -id "$1" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
    [ "$geometry" = "$2x$3" ] || { echo "  window size $geometry, expected $2x$3" >&2; return 1; }
}

# session SCALE [SCREENSHOT]: one run of the installed program.
session() {
    local s=$1 shot=${2:-} editor picker status caption
    caption=$(editor_caption_regex)
    echo "--- The program at scale factor $s"
    # The run before kept its work (item 250 as the product) as a draft, whose
    # restore question would stand over this run's editor.
    rm -f "$XDG_DATA_HOME"/tradeloom-maker/draft-*.json
    (cd "$PKG_TMP" && QT_SCALE_FACTOR=$s exec tradeloom-maker) >"$PKG_TMP/app.log" 2>&1 &
    app=$!

    if ! editor=$(wait_window "$app" "$caption" 30); then
        fail "the editor window appears"
        cat "$PKG_TMP/app.log" >&2
        kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true; app=""
        return
    fi
    ok "the editor window appears"
    check "the running program is $program" test "$(readlink "/proc/$app/exe")" = "$program"
    check "the editor is ${s}x its size" size_is "$editor" $((743 * s)) $((516 * s))
    sleep 0.5

    # The product's "..." button opens the item picker; typing 250 selects
    # item 250, which the sample catalog has; with no catalog loaded the
    # picker reports "Grid index out of range" in an error box instead.
    xdotool mousemove --window "$editor" $((169 * s)) $((79 * s)) click 1
    if picker=$(wait_window "$app" '^Select Item$' 10); then
        ok "the item picker opens"
        check "the item picker is ${s}x its size" size_is "$picker" $((733 * s)) $((297 * s))
        sleep 0.3
        xdotool mousemove --window "$picker" $((33 * s)) $((280 * s)) click 1
        sleep 0.2
        xdotool type --delay 50 250
        sleep 1
        if [ -n "$(find_window "$app" '^Tradeloom maker$')" ]; then
            fail "the sample catalog is loaded (an error box came up: no item 250)"
            xdotool key --clearmodifiers Return
        else
            ok "the sample catalog is loaded (item 250 found)"
        fi
        sleep 0.2
        xdotool key --clearmodifiers Return # OK: takes item 250 as the product
        for _ in $(seq 50); do [ -z "$(find_window "$app" '^Select Item$')" ] && break; sleep 0.1; done
        check "the item picker closes on Enter" test -z "$(find_window "$app" '^Select Item$')"
    else
        fail "the item picker opens"
    fi

    if [ -n "$shot" ]; then
        sleep 0.5
        import -window "$editor" "$shot" 2>/dev/null &&
            ok "screenshot of the editor: $shot" || fail "screenshot of the editor: $shot"
    fi

    # Closed as a user closes it: Alt+F4 to the window manager, which closes
    # the active window, so the editor is made that first.
    window_manager_runs || echo "  the window manager has ended" >&2
    for _ in $(seq 30); do
        timeout 10 xdotool windowactivate --sync "$editor" 2>/dev/null || true
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$editor" ] && break
        sleep 0.1
    done
    check "the editor is the active window" test "$(xdotool getactivewindow 2>/dev/null)" = "$editor"
    sleep 0.3
    xdotool key --clearmodifiers alt+F4
    for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$app" 2>/dev/null; then
        fail "the program ends on Alt+F4"
        kill "$app" 2>/dev/null || true
        wait "$app" 2>/dev/null || true
    else
        ok "the program ends on Alt+F4"
        status=0
        wait "$app" || status=$?
        check "its exit status is 0 (it was $status)" test "$status" -eq 0
    fi
    app=""
}

session 1
session 2 "$PKG_BUILD/editor-2x.png"
check "the drafts folder is ~/.local/share/tradeloom-maker" test -d "$XDG_DATA_HOME/tradeloom-maker"

finish_part
