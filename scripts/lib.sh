# Shared by the scripts: source it, do not run it.

TRADELOOM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The version, from its one home: project(VERSION) in CMakeLists.txt.
tradeloom_version() {
    sed -n 's/^project([^)]*VERSION \([0-9.]*\).*/\1/p' "$TRADELOOM_ROOT/CMakeLists.txt"
}

# The package's version: debian/changelog's latest, the project's with its
# Debian revision (1.2.1-1). Needs dpkg-dev.
tradeloom_debian_version() {
    dpkg-parsechangelog -l "$TRADELOOM_ROOT/debian/changelog" -SVersion
}

# A build folder configured with another compiler once cannot be reused:
# start it over. Usage: fresh_build_dir DIR COMPILER-PATTERN (e.g. clang, g\+\+)
fresh_build_dir() {
    if [ -f "$1/CMakeCache.txt" ] && ! grep -q "^CMAKE_CXX_COMPILER:.*$2" "$1/CMakeCache.txt"; then
        rm -rf "$1"
    fi
}

# --- A virtual display for the windows (needs xvfb, x11-utils, xdotool, openbox)

XVFB_PID=""
WM_PID=""

# start_xvfb [screen-size]: starts Xvfb on a free display it picks itself
# (-displayfd), exports DISPLAY, and waits until the display answers. On a
# loaded machine that can take seconds: up to 30 s each for the number and
# the answer; on failure the server's log is shown. The pid is in XVFB_PID.
start_xvfb() {
    local dir answered=""
    dir=$(mktemp -d)
    Xvfb -displayfd 3 -screen 0 "${1:-1024x768x24}" -nolisten tcp 3>"$dir/display" >"$dir/log" 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 300); do
        [ -s "$dir/display" ] && break
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    if [ -s "$dir/display" ]; then
        export DISPLAY=":$(head -n 1 "$dir/display")"
        for _ in $(seq 300); do
            xwininfo -root >/dev/null 2>&1 && { answered=yes; break; }
            sleep 0.1
        done
    fi
    if [ -z "$answered" ]; then
        echo "The virtual display did not come up. Xvfb's log:" >&2
        cat "$dir/log" >&2
        rm -rf "$dir"
        return 1
    fi
    rm -rf "$dir"
}

# window_manager_runs: the window manager started by start_window_manager
# runs and has taken the display.
window_manager_runs() {
    [ -n "$WM_PID" ] && kill -0 "$WM_PID" 2>/dev/null &&
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# start_window_manager: openbox on $DISPLAY (it handles Alt+F4 and
# activation). On a loaded machine it has ended at once, unable to open the
# display, so it is started up to three times, each waited for up to 10 s.
# The pid is in WM_PID; on failure its log is shown.
start_window_manager() {
    local log
    log=$(mktemp)
    for _ in 1 2 3; do
        openbox --config-file /etc/xdg/openbox/rc.xml >"$log" 2>&1 &
        WM_PID=$!
        for _ in $(seq 100); do
            window_manager_runs && break
            kill -0 "$WM_PID" 2>/dev/null || break
            sleep 0.1
        done
        window_manager_runs && break
        kill "$WM_PID" 2>/dev/null || true
        wait "$WM_PID" 2>/dev/null || true
        sleep 1
    done
    if ! window_manager_runs; then
        echo "The window manager did not start. Its log:" >&2
        cat "$log" >&2
        rm -f "$log"
        return 1
    fi
    rm -f "$log"
}

# stop_display: ends the window manager and Xvfb started above.
stop_display() {
    [ -n "$WM_PID" ] && { kill "$WM_PID" 2>/dev/null || true; wait "$WM_PID" 2>/dev/null || true; }
    [ -n "$XVFB_PID" ] && { kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; }
    WM_PID=""
    XVFB_PID=""
}

# find_window PID NAME-REGEX: the visible windows of that process whose
# caption matches, one id a line.
find_window() {
    xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null || true
}

# wait_window PID NAME-REGEX SECONDS: waits until such a window shows and
# prints its id; fails when the time is up or the process has ended.
wait_window() {
    local w
    for _ in $(seq $(($3 * 10))); do
        w=$(find_window "$1" "$2" | head -n 1)
        [ -n "$w" ] && { echo "$w"; return 0; }
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# editor_caption_regex: the editor window's caption, as a regex. It names the
# series (major.minor), not the whole version.
editor_caption_regex() {
    local v
    v=$(tradeloom_version)
    v=$(printf %s "$v" | cut -d. -f1,2)
    echo "^Tradeloom maker v${v//./\\.}\$"
}
