#!/usr/bin/env bash
# The package's files, before anything is installed: the menu entry, the
# metainfo and the MIME type validate; lintian --pedantic finds nothing in the
# source package, the .changes and the packages; the layout is the one the
# README tells; the version is the project's; the portable archive holds the
# program and the sample; two builds give the same bytes.
. "$(dirname "$0")/common.sh"

deb=$PKG_DEB
tree=$PKG_TMP/tree
rm -rf "$tree"
mkdir "$tree"
dpkg-deb -x "$deb" "$tree"

check "desktop-file-validate $app_id.desktop" desktop-file-validate "$tree/usr/share/applications/$app_id.desktop"
check "appstreamcli validate $app_id.metainfo.xml" \
    appstreamcli validate --no-net --pedantic "$tree/usr/share/metainfo/$app_id.metainfo.xml"
check "appstreamcli validate-tree on the package's files" appstreamcli validate-tree --no-net "$tree"
check "the MIME type is well-formed XML: /usr/share/mime/packages/tradeloom-maker.xml" \
    xmllint --noout "$tree/usr/share/mime/packages/tradeloom-maker.xml"
check "the menu entry claims only our type, application/x-multisell+xml" \
    test "$(sed -n 's/^MimeType=//p' "$tree/usr/share/applications/$app_id.desktop")" = "application/x-multisell+xml;"

missing_icons=""
for size in 16 22 24 32 48 64 128 256; do
    [ -f "$tree/usr/share/icons/hicolor/${size}x${size}/apps/tradeloom-maker.png" ] || missing_icons+=" $size"
done
check "the icon in every size (missing:${missing_icons:- none})" \
    test -z "$missing_icons" -a -f "$tree/usr/share/icons/hicolor/scalable/apps/tradeloom-maker.svg"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
check "depends on Qt 6 Widgets and the fonts, not on the SVG plugins" \
    bash -c '[[ "$1" == *libqt6widgets6* && "$1" != *libqt6svg6* && "$1" == *fonts-liberation2* && "$1" == *fonts-dejavu-core* ]]' _ "$depends"

# --- Debian's rules ----------------------------------------------------------------

# Every override carries its reason: a comment line right before it.
overrides_have_reasons() {
    awk '/^[[:space:]]*$/ {reason = 0; next}
         /^#/ {reason = 1; next}
         {if (!reason) {print "  override without a reason: " FILENAME ": " $0 > "/dev/stderr"; bad = 1}}
         END {exit bad}' debian/tradeloom-maker.lintian-overrides debian/source/lintian-overrides
}
check "every lintian override has its reason" overrides_have_reasons
# lintian tells what it found on standard output, one tag a line (E:, W:, I:,
# P: pedantic, X: experimental); overridden tags are not shown. Any tag fails.
for what in "$PKG_BUILD"/tradeloom-maker_*.dsc "$PKG_BUILD"/tradeloom-maker_*.changes; do
    lintian --pedantic -I -E --fail-on none "$what" >"$PKG_TMP/lintian.log" 2>"$PKG_TMP/lintian.err" ||
        { cat "$PKG_TMP/lintian.err" >&2; fail "lintian ran on $(basename "$what")"; }
    if grep -Eq '^[EWIPX]: ' "$PKG_TMP/lintian.log"; then
        sed 's/^/  /' "$PKG_TMP/lintian.log" >&2
        fail "lintian --pedantic -I -E finds nothing in $(basename "$what")"
    else
        ok "lintian --pedantic -I -E finds nothing in $(basename "$what")"
    fi
done

check "a debug symbols package: $(basename "$(ls "$PKG_BUILD"/tradeloom-maker-dbgsym_*.deb)")" \
    test "$(dpkg-deb -f "$PKG_BUILD"/tradeloom-maker-dbgsym_*.deb Package)" = tradeloom-maker-dbgsym
check "no conffile (the sample is not configuration)" \
    bash -c '! dpkg-deb --ctrl-tarfile "$1" | tar -tf - | grep -q conffiles' _ "$deb"
check "nothing in /etc, /opt or /usr/lib" \
    test ! -e "$tree/etc" -a ! -e "$tree/opt" -a ! -e "$tree/usr/lib"
check "the program is /usr/bin/tradeloom-maker, a file" test -f "$tree/usr/bin/tradeloom-maker" -a ! -L "$tree/usr/bin/tradeloom-maker"
check "the sample catalog is /usr/share/tradeloom-maker/items.ini" \
    cmp -s "$tree/usr/share/tradeloom-maker/items.ini" resources/items.ini
check "the manual page, the copyright file and the changelog are there" \
    test -f "$tree/usr/share/man/man1/tradeloom-maker.1.gz" \
    -a -f "$tree/usr/share/doc/tradeloom-maker/copyright" \
    -a -f "$tree/usr/share/doc/tradeloom-maker/changelog.Debian.gz"
debversion=$(dpkg-deb -f "$deb" Version)
# mandoc and groff (as man runs it) find nothing to say about the manual page.
man_page_lints_clean() {
    local out
    out=$(zcat "$tree/usr/share/man/man1/tradeloom-maker.1.gz" | mandoc -T lint -W all 2>&1) &&
        [ -z "$out" ] && out=$(man --warnings -l "$tree/usr/share/man/man1/tradeloom-maker.1.gz" 2>&1 >/dev/null) &&
        [ -z "$out" ] || { printf '%s\n' "$out" | sed 's/^/  /' >&2; return 1; }
}
check "mandoc -T lint and man --warnings find nothing in the manual page" man_page_lints_clean
check "the package's version is the changelog's latest: $debversion" \
    test "$debversion" = "$(tradeloom_debian_version)"
check "the package's version is the project's $(tradeloom_version) with a Debian revision" \
    test "${debversion%-*}" = "$(tradeloom_version)" -a "${debversion%-*}" != "$debversion"
check "the upstream tarball is the project's version: tradeloom-maker_$(tradeloom_version).orig.tar.xz" \
    test -f "$PKG_BUILD/tradeloom-maker_$(tradeloom_version).orig.tar.xz"
# Installed-Size counts each file once (the issue of old: a link counted as
# a second copy of the program), in KiB rounded up per file, 1 KiB for each
# folder; dpkg adds its maintainer scripts, a few KiB.
size_files=$(find "$tree" -mindepth 1 \( -type f -printf '%s\n' \) -o \( ! -type f -printf '1024\n' \) |
    awk '{t += int(($1 + 1023) / 1024)} END {print t}')
installed_size=$(dpkg-deb -f "$deb" Installed-Size)
check "Installed-Size is the files' size: $installed_size KiB for $size_files KiB of files and folders" \
    test "$installed_size" -ge "$size_files" -a "$installed_size" -le $((size_files + 16))
archive=$(ls "$PKG_BUILD"/tradeloom-maker-*-linux-*.tar.gz)
check "the portable archive holds the program and a real items.ini, nothing else" \
    test "$(tar -tvzf "$archive" | awk '{print substr($1, 1, 1) " " $NF}' | sed 's|[^ /]*/||' | sort | tr '\n' ' ')" = \
    "- items.ini - tradeloom-maker d  "
check "the portable program is the packaged one" \
    bash -c 'tar -xzOf "$1" --wildcards "*/tradeloom-maker" | cmp -s - "$2"' _ "$archive" "$tree/usr/bin/tradeloom-maker"

# --- Reproducible: a second build elsewhere gives the same bytes ---------------------

if [ -n "${PKG_SECOND_BUILD:-}" ]; then
    for f in "$PKG_BUILD"/tradeloom-maker*_*.deb "$PKG_BUILD"/tradeloom-maker_*.orig.tar.xz \
        "$PKG_BUILD"/tradeloom-maker_*.debian.tar.xz "$PKG_BUILD"/tradeloom-maker_*.dsc "$archive"; do
        name=$(basename "$f")
        if cmp -s "$f" "$PKG_SECOND_BUILD/$name"; then
            ok "reproducible: $name is the same in a second build"
        else
            fail "reproducible: $name is the same in a second build"
            # What differs: the files' listing (names, sizes, times) and the
            # control files.
            case $name in *.deb)
                diff <(dpkg-deb --fsys-tarfile "$f" | tar -tv --full-time) \
                    <(dpkg-deb --fsys-tarfile "$PKG_SECOND_BUILD/$name" | tar -tv --full-time) >&2 || true
                diff <(dpkg-deb -I "$f") <(dpkg-deb -I "$PKG_SECOND_BUILD/$name") >&2 || true;;
            esac
        fi
    done
fi

finish_part
