#!/bin/sh
# The Debian packages of this build, unpacked into a temporary root (never installed): every
# program runs from there and answers --version and --help, its man page names the options its
# --help names, every program finds the site settings in the root's PREFIX/share/quillet, and
# systemd-analyze (where there is one) accepts the units with the programs where they point, also
# for an installation under another prefix.
#
# usage: unpacked_packages_test.sh BUILD_DIR PREFIX BINDIR DATADIR MANDIR
#   the build's install prefix and its folders for programs, shared data and man pages (relative
#   to the prefix or absolute, as GNUInstallDirs gives them)
set -u

build=$1
prefix=$2
# A folder of the installation: absolute as given, else below the prefix.
below() {
    case "$2" in
        /*) echo "$2" ;;
        *) echo "$1/$2" ;;
    esac
}
bindir=$(below "$prefix" "$3")
datadir=$(below "$prefix" "$4")
mandir=$(below "$prefix" "$5")
# The units: the system's own folders for /usr, else the same folders below the prefix.
if [ "$prefix" = /usr ]; then
    system_units=/lib/systemd/system
    user_units=/usr/lib/systemd/user
else
    system_units=$prefix/lib/systemd/system
    user_units=$prefix/lib/systemd/user
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
root=$work/root
passed=0
failed=0

pass() { passed=$((passed + 1)); }
fail() {
    failed=$((failed + 1))
    echo "FAILED: $*"
}

# Packing alone: the programs are built already. gzip keeps the time down; what is inside is the
# same as in the xz packages of `make deb`.
if ! cpack --config "$build/CPackConfig.cmake" -B "$work/debs" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip \
    >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "0 passed, 1 failed"
    exit 1
fi

mkdir -p "$root"
for package in quillet-server quillet-relay quillet-web quillet-client quillet-common; do
    deb=$(ls "$work/debs/${package}_"*.deb 2>/dev/null | head -n 1)
    if [ -z "$deb" ]; then
        fail "no package $package"
        continue
    fi
    dpkg-deb -x "$deb" "$root" && pass || fail "dpkg-deb -x $deb"
done
version=$(dpkg-deb -f "$(ls "$work/debs/quillet-server_"*.deb | head -n 1)" Version)

# Dependencies come from the libraries the programs link; the services' maintainer script is
# shell that runs.
for package in quillet-server quillet-relay quillet-web quillet-client; do
    deb=$(ls "$work/debs/${package}_"*.deb 2>/dev/null | head -n 1)
    [ -n "$deb" ] || continue
    depends=$(dpkg-deb -f "$deb" Depends)
    case "$depends" in
        *"libc6 (>="*) pass ;;
        *) fail "$package: Depends without the linked libraries: $depends" ;;
    esac
done
for package in quillet-server quillet-relay quillet-web; do
    deb=$(ls "$work/debs/${package}_"*.deb 2>/dev/null | head -n 1)
    [ -n "$deb" ] || continue
    dpkg-deb -e "$deb" "$work/control-$package"
    script=$work/control-$package/postinst
    [ -x "$script" ] && sh -n "$script" && grep -q "adduser --quiet --system" "$script" && pass ||
        fail "$package: no postinst that creates the service user"
    for script in prerm postrm; do
        [ -x "$work/control-$package/$script" ] && sh -n "$work/control-$package/$script" && pass ||
            fail "$package: no $script that runs"
    done
    grep -q "deb-systemd-invoke stop" "$work/control-$package/prerm" && pass || fail "$package: prerm does not stop the service"
done

known="QuilletServer QuilletRelay QuilletWeb QuilletClient QuilletServerRemote Hashwright"
programs=$known
# A program still being built joins its package once its target exists.
if [ -x "$build/bin/QuilletSetup" ]; then programs="$programs QuilletSetup"; fi

# Options named in a text: every --word, once each.
options() { grep -o -e '--[a-z][a-z-]*' | sort -u; }

for program in $programs; do
    bin=$root$bindir/$program
    if [ ! -x "$bin" ]; then
        fail "$program is in no package"
        continue
    fi
    # No display: --help and --version must not need one.
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin" --version 2>&1)
    status=$?
    [ $status -eq 0 ] && [ "$out" = "$program $version" ] && pass ||
        fail "$program --version: exit $status, '$out' (package version $version)"
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin" --help >"$work/help" 2>&1
    status=$?
    [ $status -eq 0 ] && [ -s "$work/help" ] && pass || fail "$program --help: exit $status: $(cat "$work/help")"

    page=$root$mandir/man1/$program.1.gz
    if [ ! -f "$page" ]; then
        case " $known " in
            *" $program "*) fail "$program has no man page" ;;
            *) echo "note: $program has no man page yet (packaging/man/$program.1.scd)" ;;
        esac
        continue
    fi
    # scdoc writes "\-" for a dash in roff.
    gzip -dc "$page" | sed 's/\\-/-/g' | options >"$work/page-options"
    options <"$work/help" >"$work/help-options"
    if cmp -s "$work/help-options" "$work/page-options"; then
        pass
    else
        fail "$program: the options of --help and of the man page differ (< help, > man page):
$(diff "$work/help-options" "$work/page-options")"
    fi
done

# What the services' postinst does, run where it cannot touch this machine.
if [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null 2>&1 && unshare --mount true 2>/dev/null &&
    [ -f "$work/control-quillet-server/postinst" ] && [ -f "$work/control-quillet-web/postinst" ] &&
    [ -f "$work/control-quillet-relay/postinst" ]; then
    mkdir -p "$work/namespace"
    unshare --mount --propagation private sh "$(dirname "$0")/postinst_in_namespace.sh" "$work/namespace" \
        "$work/control-quillet-server/postinst" "$work/control-quillet-web/postinst" \
        "$work/control-quillet-relay/postinst" >"$work/namespace.out" 2>&1
    while IFS= read -r line; do
        case "$line" in
            "ok "*) pass ;;
            "FAILED: "*) fail "${line#FAILED: }" ;;
        esac
    done <"$work/namespace.out"
    grep -q "^ok " "$work/namespace.out" || fail "postinst checks did not run: $(cat "$work/namespace.out")"
else
    echo "not root or no mount namespace: postinst not run"
fi

# Each program that reads the site settings without a window, run so that it reads them. A value
# refused by name shows which file was read: the administrator's /etc/quillet/QuilletSite.xml of
# the root first, and the shipped /usr/share/quillet/QuilletSite.xml once there is none.
etc_site=$root/etc/quillet/QuilletSite.xml
share_site=$root$datadir/quillet/QuilletSite.xml
conffiles=$work/control-quillet-common/conffiles
dpkg-deb -e "$(ls "$work/debs/quillet-common_"*.deb | head -n 1)" "$work/control-quillet-common"
grep -qx /etc/quillet/QuilletSite.xml "$conffiles" 2>/dev/null && pass ||
    fail "quillet-common does not mark /etc/quillet/QuilletSite.xml as a conffile"
read_site_check() {
    file=$1
    while read -r program args; do
        out=$(echo "a password" | env -u QUILLET_SITE "$root$bindir/$program" $args 2>&1)
        status=$?
        [ $status -ne 0 ] && echo "$out" | grep -q "$file: StoredTextMask" && pass ||
            fail "$program $args did not read $file (exit $status): $out"
    done <<EOF2
QuilletServer --config $work/missing.xml
QuilletRelay --config $work/missing.xml
QuilletWeb --config $work/missing.xml
QuilletClient --once --base $work/client-base
Hashwright --stdin
EOF2
}
if [ -f "$etc_site" ] && [ -f "$share_site" ]; then
    cmp -s "$etc_site" "$share_site" && pass || fail "$etc_site is not the shipped $share_site"
    sed -i 's|<StoredTextMask>[^<]*</StoredTextMask>|<StoredTextMask>300</StoredTextMask>|' "$etc_site" "$share_site"
    read_site_check "/etc/quillet/QuilletSite.xml"
    rm "$etc_site"
    read_site_check "$(basename "$datadir")/quillet/QuilletSite.xml"
else
    fail "quillet-common holds no $etc_site and $share_site"
fi

# The units name programs of the package and pass systemd's own check. The host's targets and
# /bin/kill stand in for the system a package is installed on.
if command -v systemd-analyze >/dev/null 2>&1 && [ -d /lib/systemd/system ]; then
    mkdir -p "$root/lib/systemd/system" "$root/bin"
    cp /lib/systemd/system/*.target "$root/lib/systemd/system/" 2>/dev/null
    cp /bin/kill "$root/bin/kill"
    for unit in quilletserver.service quillet-relay.service quillet-web.service; do
        if [ ! -f "$root$system_units/$unit" ]; then
            fail "no unit $system_units/$unit"
            continue
        fi
        out=$(systemd-analyze verify --man=no --root="$root" "$system_units/$unit" 2>&1)
        status=$?
        [ $status -eq 0 ] && pass || fail "systemd-analyze verify $unit: $out"
    done
    user_unit=$root$user_units/quillet-client.service
    if [ -f "$user_unit" ]; then
        # The user unit is checked as a system unit of the same root: the same file syntax and
        # the same check of the program it starts.
        cp "$user_unit" "$root/lib/systemd/system/quillet-client.service"
        sed -i 's/^WantedBy=default.target/WantedBy=multi-user.target/' "$root/lib/systemd/system/quillet-client.service"
        out=$(systemd-analyze verify --man=no --root="$root" /lib/systemd/system/quillet-client.service 2>&1)
        status=$?
        [ $status -eq 0 ] && pass || fail "systemd-analyze verify quillet-client.service: $out"
    else
        fail "no user unit quillet-client.service"
    fi
    grep -q "^ExecReload=/bin/kill -HUP \$MAINPID" "$root$system_units/quilletserver.service" && pass ||
        fail "quilletserver.service reloads without SIGHUP"
    # Under ProtectSystem=strict a service writes only to its state folder.
    while read -r unit folder; do
        grep -qx "StateDirectory=$folder" "$root$system_units/$unit" && pass ||
            fail "$unit has no state folder /var/lib/$folder"
    done <<EOF2
quilletserver.service quillet
quillet-relay.service quillet-relay
quillet-web.service quillet-web
EOF2
else
    echo "systemd-analyze not here: units not checked"
fi

# Installed with another prefix, the unit stays below it and starts the program installed there.
other=$work/prefix
if cmake --install "$build" --prefix "$other" --component server >"$work/install.log" 2>&1; then
    unit=$other/lib/systemd/system/quilletserver.service
    grep -q "^ExecStart=$(below "$other" "$3")/QuilletServer " "$unit" 2>/dev/null && pass ||
        fail "unit for the prefix $other: $(grep -s ExecStart "$unit" || echo "no $unit")"
    if command -v systemd-analyze >/dev/null 2>&1 && [ -d /lib/systemd/system ] && [ -f "$unit" ]; then
        out=$(systemd-analyze verify --man=no "$unit" 2>&1)
        status=$?
        [ $status -eq 0 ] && pass || fail "systemd-analyze verify $unit: $out"
    fi
else
    fail "cmake --install --prefix $other: $(cat "$work/install.log")"
fi

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
