#!/bin/sh
# The Windows stage of the tests: every unit-test program of the Windows build under wine, then
# the Windows client under wine against the Linux server (WindowsClientTest of test_integration).
#   scripts/windows-test.sh WINDOWS_BUILD_DIR LINUX_TEST_BUILD_DIR
# Wine runs in a prefix of its own under the Windows build folder; its server is started here and
# stopped at the end.
set -eu

WINDOWS=$(cd "$1" && pwd)
LINUX=$(cd "$2" && pwd)
JOBS=${JOBS:-8}

export WINEPREFIX="$WINDOWS/wine"
export WINEDEBUG=-all
# No browser or .NET runtime to offer on the prefix's first start: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
export QUILLET_WINE="$(command -v wine)"

# The prefix is made by the first program: made here once, not by eight at the same time. Then
# one wine server serves every program, so that no start waits for a server of its own. The
# services that wine starts with the first program under that server live as long as it does: they
# are started here, away from the tests' output, which they would otherwise hold open.
wine cmd /c exit < /dev/null > /dev/null 2>&1 || true
wineserver -w
wineserver -p
trap 'wineserver -k || true' EXIT
wine cmd /c exit < /dev/null > /dev/null 2>&1 || true

echo "windows-test: unit tests under wine"
(cd "$WINDOWS/quillet" && ctest --output-on-failure -j "$JOBS")

echo "windows-test: the Windows client with the Linux server"
QUILLET_WINDOWS_BIN="$WINDOWS/quillet/bin" "$LINUX/bin/test_integration" --gtest_filter='WindowsClientTest.*'
