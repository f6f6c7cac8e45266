#!/usr/bin/env bash
# Upgrades that never ask, as a table: from 1.2 (whose sample was the
# conffile /etc/tradeloom-maker/items.ini) and from this version, with the
# administrator's catalog changed or not, by plain "apt-get -y", by apt-get
# with --force-confdef --force-confold, and by "dpkg -i" with standard input
# closed; each with no terminal and a time limit. Every case must end fully
# configured at the new version, with the expected catalog in use: the
# administrator's where they changed it (still at its path, nothing left
# beside it), else the new version's sample (an unchanged 1.2 catalog gone,
# and its folder with it); and no warning from dpkg (such as "unable to
# delete old directory").
# Then "apt-get remove" keeps the administrator's catalog.
. "$(dirname "$0")/common.sh"

if [ -n "$PKG_WAS_INSTALLED" ]; then
    echo "tradeloom-maker was installed before this check: the upgrade tests (which purge) are skipped."
    finish_part
    exit
fi

catalog=/etc/tradeloom-maker/items.ini
# The administrator's catalog: 7 items, which no sample has.
admin=$PKG_TMP/items-admin.ini
printf '[system]\r\nitemscount=7\r\n\r\n[items]\r\n1=Admin sword\r\n' >"$admin"

version=$(dpkg-deb -f "$PKG_DEB" Version)
next_version=$(dpkg-deb -f "$PKG_NEXT_DEB" Version)
old_version=$(dpkg-deb -f "$PKG_OLD_DEB" Version)
check "the upgrades go up: $old_version < $version < $next_version" \
    bash -c 'dpkg --compare-versions "$1" lt "$2" && dpkg --compare-versions "$2" lt "$3"' _ \
    "$old_version" "$version" "$next_version"
next_items=$(dpkg-deb --fsys-tarfile "$PKG_NEXT_DEB" | tar -xOf - ./usr/share/tradeloom-maker/items.ini |
    sed -n 's/^itemscount=\([0-9]*\).*/\1/p')

# upgrade HOW DEB: the upgrade as a timer or CI job runs it: a new session
# (no terminal), nothing on standard input, at most 5 minutes.
upgrade() {
    local how=$1 deb=$2
    case $how in
        apt) timeout 300 setsid $sudo apt-get install -y -qq "$deb" ;;
        apt-confold) timeout 300 setsid $sudo apt-get install -y -qq \
            -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold "$deb" ;;
        dpkg) timeout 300 setsid $sudo dpkg -i "$deb" ;;
    esac >"$PKG_TMP/upgrade.log" 2>&1 </dev/null
}

rows=()
# one_case FROM-DEB TO-DEB CHANGED(yes/no) HOW
one_case() {
    local from=$1 to=$2 changed=$3 how=$4 to_version status=0 problems="" items want leftovers
    to_version=$(dpkg-deb -f "$to" Version)
    purge_package || problems+=" not-purged"
    install_deb "$from" || problems+=" install-of-$(dpkg-deb -f "$from" Version)-failed"
    if [ "$changed" = yes ]; then
        $sudo mkdir -p /etc/tradeloom-maker
        $sudo cp "$admin" "$catalog"
    fi
    upgrade "$how" "$to" || status=$?
    [ "$status" -eq 0 ] || { problems+=" exit-$status"; sed 's/^/    /' "$PKG_TMP/upgrade.log" >&2; }
    [ "$(installed_version)" = "$to_version" ] || problems+=" not-configured($(dpkg-query -W -f='${Status}' tradeloom-maker 2>&1))"
    [ -z "$($sudo dpkg --audit 2>&1)" ] || problems+=" dpkg-audit"
    items=$(catalog_items)
    if [ "$changed" = yes ]; then
        want=7
        cmp -s "$catalog" "$admin" || problems+=" admin-catalog-not-at-its-path"
    else
        want=$([ "$to" = "$PKG_NEXT_DEB" ] && echo "$next_items" || echo 300)
        [ ! -e "$catalog" ] || problems+=" $catalog-left"
        [ ! -e /etc/tradeloom-maker ] || problems+=" /etc/tradeloom-maker-left"
    fi
    ! grep -i 'warning' "$PKG_TMP/upgrade.log" >&2 || problems+=" warned"
    [ "$items" = "$want" ] || problems+=" catalog-of-${items:-?}-items"
    leftovers=$(ls -d "$catalog".* /etc/tradeloom-maker.* 2>/dev/null | tr '\n' ' ' || true)
    [ -z "$leftovers" ] || problems+=" left:$leftovers"
    rows+=("$(printf '%-8s %-12s %-8s %-13s %-6s %-14s %s' "$(dpkg-deb -f "$from" Version)" "$to_version" \
        "$changed" "$how" "$status" "$items items" "${problems:- ok}")")
    local what="from $(dpkg-deb -f "$from" Version), catalog changed: $changed, $how"
    if [ -z "$problems" ]; then ok "$what"; else fail "$what:$problems"; fi
}

for from in old new; do
    for changed in no yes; do
        for how in apt apt-confold dpkg; do
            if [ $from = old ]; then
                one_case "$PKG_OLD_DEB" "$PKG_DEB" $changed $how
            else
                one_case "$PKG_DEB" "$PKG_NEXT_DEB" $changed $how
            fi
        done
    done
done

echo "--- Upgrades (exit: the upgrade command's status; catalog: what the program reads)"
printf '%-8s %-12s %-8s %-13s %-6s %-14s %s\n' from to changed how exit catalog result
printf '%s\n' "${rows[@]}"

# The last case left the administrator's catalog at this version's next.
if $sudo apt-get remove -y -qq tradeloom-maker >"$PKG_TMP/apt.log" 2>&1 </dev/null; then
    check "apt-get remove keeps the administrator's catalog, removes the program" \
        test -f "$catalog" -a ! -e /usr/bin/tradeloom-maker
else
    cat "$PKG_TMP/apt.log" >&2
    fail "apt-get remove tradeloom-maker"
fi

finish_part
