#!/usr/bin/env bash
# The MIME type of shop files: before and after the package is installed,
# the default applications of the XML types are the same (gio and xdg-mime
# ask); ours is the default for application/x-multisell+xml only; a shop file
# is recognised as one by its content, other XML is not.
. "$(dirname "$0")/common.sh"

if [ -n "$PKG_WAS_INSTALLED" ]; then
    echo "tradeloom-maker was installed before this check: the MIME defaults before installing are not known; skipped."
    finish_part
    exit
fi
purge_package

# A user with nothing of their own, so that only the system's defaults count.
home=$PKG_TMP/mime-home
mkdir -p "$home"
as_user() { env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CURRENT_DESKTOP HOME="$home" "$@"; }
types=(application/xml text/xml image/svg+xml application/xhtml+xml application/rss+xml application/x-multisell+xml)
# defaults: one line a type: TYPE gio=... xdg-mime=...
defaults() {
    local t
    for t in "${types[@]}"; do
        printf '%-28s gio: %s | xdg-mime: %s\n' "$t" \
            "$(as_user gio mime "$t" 2>&1 | head -n 1 | sed 's/.*: //')" \
            "$(as_user xdg-mime query default "$t" 2>/dev/null)"
    done
}
defaults >"$PKG_TMP/mime-before"
install_deb "$PKG_DEB" || { fail "apt-get install $(basename "$PKG_DEB")"; finish_part; exit; }
defaults >"$PKG_TMP/mime-after"

echo "--- Default applications before installing:"
sed 's/^/  /' "$PKG_TMP/mime-before"
echo "--- and after:"
sed 's/^/  /' "$PKG_TMP/mime-after"
check "application/xml, text/xml, SVG, XHTML and RSS keep their default applications" \
    test "$(head -n 5 "$PKG_TMP/mime-before")" = "$(head -n 5 "$PKG_TMP/mime-after")"
check "our menu entry is the default for application/x-multisell+xml (gio and xdg-mime)" \
    test "$(tail -n 1 "$PKG_TMP/mime-after" | tr -s ' ')" = \
    "application/x-multisell+xml gio: $app_id.desktop | xdg-mime: $app_id.desktop"

files=$PKG_TMP/mime-files
mkdir -p "$files"
printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<!-- Created with Tradeloom maker -->\r\n<!-- A shop -->\r\n<list>\r\n\r\n</list>\r\n' \
    >"$files/3001.xml"
printf '<list>\n</list>\n' >"$files/bare.xml"
printf '<?xml version="1.0"?>\n<config><list/></config>\n' >"$files/config.xml"
printf '<svg xmlns="http://www.w3.org/2000/svg" width="1" height="1"/>\n' >"$files/picture.svg"
type_of() { as_user gio info -a standard::content-type "$1" | sed -n 's/.*standard::content-type: //p'; }
for pair in 3001.xml=application/x-multisell+xml bare.xml=application/x-multisell+xml \
    config.xml=application/xml picture.svg=image/svg+xml; do
    file=${pair%%=*}
    want=${pair#*=}
    got=$(type_of "$files/$file")
    check "gio: $file is $want (it says $got)" test "$got" = "$want"
done

finish_part
