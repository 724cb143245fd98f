#!/bin/sh
# Runs the services' postinst scripts in a mount namespace of their own, over copies of /etc and
# an empty /var/lib, so the machine's users and folders are never touched. Prints "ok WHAT" or
# "FAILED: WHAT" per check. Needs root and unshare; run by unpacked_packages_test.sh as
#   unshare --mount --propagation private sh postinst_in_namespace.sh WORK SERVER_POSTINST WEB_POSTINST RELAY_POSTINST
set -eu

work=$1
server_postinst=$2
web_postinst=$3
relay_postinst=$4

# The copies go in place first; nothing below runs unless both are there.
cp -a /etc "$work/etc"
echo "copy of /etc" >"$work/etc/quillet-test-marker"
mkdir -p "$work/var-lib"
mount --bind "$work/etc" /etc
mount --bind "$work/var-lib" /var/lib
if [ ! -f /etc/quillet-test-marker ] || [ -n "$(ls -A /var/lib)" ]; then
    echo "FAILED: the namespace's /etc and /var/lib are not the copies; postinst not run"
    exit 0
fi

check() {
    what=$1
    shift
    if "$@" >/dev/null 2>&1; then echo "ok $what"; else echo "FAILED: $what"; fi
}
mode_owner() { stat -c '%a %U' "$1"; }

sh "$server_postinst" configure >"$work/postinst.out" 2>&1 || echo "FAILED: server postinst: $(cat "$work/postinst.out")"
check "adduser has nothing to warn of" sh -c "! grep -qi warning '$work/postinst.out'"
check "the first start is told" grep -q "QuilletServer init --data /var/lib/quillet" "$work/postinst.out"
check "the service user is created" getent passwd quillet
check "the service user has no login shell" test "$(getent passwd quillet | cut -d: -f7)" = /usr/sbin/nologin
check "the service user is a system user" test "$(id -u quillet)" -lt 1000
check "the data folder is made 0700 for quillet" test "$(mode_owner /var/lib/quillet)" = "700 quillet"

# An administrator's folder and configuration as they were left.
printf '<QuilletServer>kept</QuilletServer>\n' >/var/lib/quillet/QuilletServer.xml
chmod 0750 /var/lib/quillet
chmod 0640 /var/lib/quillet/QuilletServer.xml
sh "$server_postinst" configure >"$work/postinst.out" 2>&1 || echo "FAILED: server postinst again: $(cat "$work/postinst.out")"
check "an existing data folder keeps its mode" test "$(mode_owner /var/lib/quillet)" = "750 quillet"
check "an existing configuration keeps its bytes" test "$(cat /var/lib/quillet/QuilletServer.xml)" = "<QuilletServer>kept</QuilletServer>"
check "an existing configuration keeps its mode" test "$(stat -c %a /var/lib/quillet/QuilletServer.xml)" = 640
check "the user is there once" test "$(grep -c '^quillet:' /etc/passwd)" = 1

sh "$web_postinst" configure >"$work/postinst.out" 2>&1 || echo "FAILED: web postinst: $(cat "$work/postinst.out")"
check "the web service's data folder is made 0700 for quillet" test "$(mode_owner /var/lib/quillet-web)" = "700 quillet"
check "an existing user keeps its home" test "$(getent passwd quillet | cut -d: -f6)" = /var/lib/quillet

sh "$relay_postinst" configure >"$work/postinst.out" 2>&1 || echo "FAILED: relay postinst: $(cat "$work/postinst.out")"
check "the relay's state folder for its pins is made 0700 for quillet" test "$(mode_owner /var/lib/quillet-relay)" = "700 quillet"
check "the relay's first start is told" grep -q "/etc/quillet/QuilletRelay.xml" "$work/postinst.out"
