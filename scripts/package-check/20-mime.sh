#!/usr/bin/env bash
# The MIME type of shop files: before and after the package is installed,
# the default applications of the XML types are the same (gio and xdg-mime
# ask); ours is the default for application/x-multisell+xml only; a shop file
# is recognised as one by its content, other XML is not: a document whose
# root element is "list" is a shop, one with a <list> nested or in a comment
# is not (first with the package's type alone, in a database of its own).
. "$(dirname "$0")/common.sh"

# The documents: NAME=TYPE, the files made below.
files=$PKG_TMP/mime-files
mkdir -p "$files"
printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<!-- Created with Tradeloom maker v1.2 by Orvend -->\r\n<list>\r\n\r\n</list>\r\n' \
    >"$files/3001.xml"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<list>\n<item id="1"/>\n</list>\n' >"$files/declared.xml"
printf '<list>\n</list>\n' >"$files/bare.xml"
printf '<list/>\n' >"$files/empty.xml"
printf '<?xml version="1.0"?>\n<list\n  id="7"/>\n' >"$files/attributes.xml"
printf '<?xml version="1.0"?>\n<config><list/></config>\n' >"$files/config.xml"
printf '<?xml version="1.0"?>\n<config>\n  <list>\n    <entry/>\n  </list>\n</config>\n' >"$files/nested.xml"
printf '<?xml version="1.0"?>\n<!-- Each <list> below is a group of options. -->\n<settings/>\n' >"$files/comment.xml"
printf '<listing/>\n' >"$files/listing.xml"
printf '<svg xmlns="http://www.w3.org/2000/svg" width="1" height="1"/>\n' >"$files/picture.svg"
cases=(3001.xml=application/x-multisell+xml declared.xml=application/x-multisell+xml
    bare.xml=application/x-multisell+xml empty.xml=application/x-multisell+xml
    attributes.xml=application/x-multisell+xml config.xml=application/xml nested.xml=application/xml
    comment.xml=application/xml listing.xml=application/xml picture.svg=image/svg+xml)
# type_cases WHAT ENV...: gio's type of each document, with that environment.
type_cases() {
    local what=$1 pair file want got
    shift
    for pair in "${cases[@]}"; do
        file=${pair%%=*}
        want=${pair#*=}
        got=$(env "$@" gio info -a standard::content-type "$files/$file" | sed -n 's/.*standard::content-type: //p')
        check "gio ($what): $file is $want (it says $got)" test "$got" = "$want"
    done
}

# The package's type in a database of its own (update-mime-database), over
# the system's: this holds whether the package is installed or not.
own=$PKG_TMP/mime-own
mkdir -p "$own/data/mime/packages" "$own/home"
dpkg-deb --fsys-tarfile "$PKG_DEB" | tar -xOf - ./usr/share/mime/packages/tradeloom-maker.xml \
    >"$own/data/mime/packages/tradeloom-maker.xml"
check "update-mime-database takes the package's type" \
    bash -c 'update-mime-database "$1" 2>"$2" && ! grep -i -e warn -e error "$2"' _ "$own/data/mime" "$own/update.log"
check "the database has its root element: list" grep -qx ' list application/x-multisell+xml' "$own/data/mime/XMLnamespaces"
type_cases "the package's type alone" HOME="$own/home" XDG_DATA_HOME="$own/data" XDG_DATA_DIRS=/usr/share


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

type_cases "installed" -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CURRENT_DESKTOP HOME="$home"

finish_part
