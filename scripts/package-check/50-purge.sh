#!/usr/bin/env bash
# Purging leaves nothing: no file of the package in /usr, no
# /etc/tradeloom-maker (the administrator's catalog included), and nothing
# of ours in the caches the package's triggers update (MIME database, menu
# entries, icons, manual pages).
. "$(dirname "$0")/common.sh"

if [ -n "$PKG_WAS_INSTALLED" ]; then
    echo "tradeloom-maker was installed before this check: left installed (now the new build)."
    finish_part
    exit
fi

# What the package put there, from the package itself.
dpkg-deb -c "$PKG_DEB" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' >"$PKG_TMP/files"
if $sudo apt-get purge -y -qq tradeloom-maker >"$PKG_TMP/apt.log" 2>&1 </dev/null; then
    ok "apt-get purge tradeloom-maker"
else
    cat "$PKG_TMP/apt.log" >&2
    fail "apt-get purge tradeloom-maker"
fi
left=""
while read -r f; do
    if [ -e "$f" ] || [ -L "$f" ]; then left+=" $f"; fi
done <"$PKG_TMP/files"
for f in /etc/tradeloom-maker /usr/share/tradeloom-maker /usr/share/doc/tradeloom-maker /opt/tradeloom-maker \
    /usr/lib/tradeloom-maker; do
    if [ -e "$f" ] || [ -L "$f" ]; then left+=" $f"; fi
done
check "no file of the package is left in /usr or /etc (left:${left:- none})" test -z "$left"
caches=$(grep -l -r -a -e 'x-multisell' -e "$app_id" -e 'tradeloom-maker' \
    /usr/share/mime /usr/share/applications /usr/share/icons/hicolor/icon-theme.cache 2>/dev/null | tr '\n' ' ' || true)
check "no cache names it: MIME database, menu entries, icons (named in: ${caches:-none})" test -z "$caches"
check "man no longer finds the manual page" bash -c '! man -w tradeloom-maker >/dev/null 2>&1'
check "dpkg knows nothing of it" \
    bash -c '[ -z "$(dpkg-query -W -f="\${Status}" tradeloom-maker 2>/dev/null | grep -v not-installed)" ]'

finish_part
