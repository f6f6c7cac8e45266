# Shared by the parts of scripts/check-package: source it, do not run it.
# The driver exports: PKG_BUILD (the build folder), PKG_TMP (a scratch folder
# removed at the end), PKG_DEB (the package), PKG_OLD_DEB (1.2, built from
# the git history), PKG_NEXT_DEB (a later version of this package with a
# changed sample), PKG_WAS_INSTALLED (non-empty when the package was
# installed before the check: then nothing that purges runs).

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
. scripts/lib.sh

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
app_id=org.example.tradeloom.maker

passed=0
failed=0
ok() { echo "ok: $*"; passed=$((passed + 1)); }
fail() { echo "FAILED: $*" >&2; failed=$((failed + 1)); }
check() { # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then ok "$what"; else fail "$what"; fi
}
# The driver adds up the parts' counts; a part ends with: finish_part
finish_part() {
    echo "$passed $failed" >>"$PKG_TMP/counts"
    [ "$failed" -eq 0 ]
}

# installed_version: the version dpkg has fully installed, else nothing.
installed_version() {
    dpkg-query -W -f='${Status} ${Version}' tradeloom-maker 2>/dev/null |
        sed -n 's/^install ok installed //p'
}

# purge_package: gone, with its configuration, whatever state it was in.
purge_package() {
    $sudo dpkg --purge tradeloom-maker >/dev/null 2>&1 </dev/null || true
    [ -z "$(dpkg-query -W -f='${Status}' tradeloom-maker 2>/dev/null | grep -v 'not-installed')" ]
}

# install_deb DEB: as on a clean machine: apt-get, no terminal, no question.
install_deb() {
    $sudo apt-get install -y -qq "$1" >"$PKG_TMP/apt.log" 2>&1 </dev/null ||
        { cat "$PKG_TMP/apt.log" >&2; return 1; }
}

# catalog_items: the number of items of the catalog the installed program
# reads for a user with nothing of their own, as --check reports it.
catalog_items() {
    local home=$PKG_TMP/probe-home
    rm -rf "$home"
    mkdir -p "$home"
    printf '<list>\n<item id="1">\n<ingredient id="99999999" count="1" enchant="0"/>\n<production id="1" count="1" enchant="0"/>\n</item>\n</list>\n' \
        >"$home/probe.xml"
    (cd "$home" && env -u XDG_CONFIG_HOME HOME="$home" tradeloom-maker --check probe.xml 2>&1 || true) |
        sed -n 's/.*(IDs 1 to \([0-9]*\)).*/\1/p'
}
