# Shared by the scripts: source it, do not run it.

TRADELOOM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The version, from its one home: project(VERSION) in CMakeLists.txt.
tradeloom_version() {
    sed -n 's/^project([^)]*VERSION \([0-9.]*\).*/\1/p' "$TRADELOOM_ROOT/CMakeLists.txt"
}

# A build folder configured with another compiler once cannot be reused:
# start it over. Usage: fresh_build_dir DIR COMPILER-PATTERN (e.g. clang, g\+\+)
fresh_build_dir() {
    if [ -f "$1/CMakeCache.txt" ] && ! grep -q "^CMAKE_CXX_COMPILER:.*$2" "$1/CMakeCache.txt"; then
        rm -rf "$1"
    fi
}

# Starts Xvfb on a free display it picks itself (-displayfd) and exports
# DISPLAY; the server's pid is in XVFB_PID. Usage: start_xvfb [screen-size]
start_xvfb() {
    local fifo display
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "${1:-1024x768x24}" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    XVFB_PID=$!
    read -r -t 20 display <"$fifo" || true
    rm -f "$fifo"
    if [ -z "$display" ]; then
        echo "Xvfb did not start." >&2
        return 1
    fi
    export DISPLAY=":$display"
}
