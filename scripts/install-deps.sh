#!/bin/sh
# Installs every Debian package that the build, the tests, the benchmarks and the fuzzers need;
# does nothing when they are all present.
set -eu

PACKAGES="
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libtinyxml2-dev libzip-dev zlib1g-dev libzstd-dev libssl-dev libcurl4-openssl-dev libcpp-httplib-dev openssl
  libqrcodegencpp-dev zbar-tools
  qt6-base-dev qt6-svg-dev qt6-translations-l10n libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libexpat1-dev rsync unison syncthing curl time vde2 iproute2 iputils-ping
  xvfb xauth fonts-dejavu-core
  dpkg-dev file scdoc lintian python3
  mingw-w64 g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64
"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

if [ -z "$missing" ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "install-deps: installing$missing"
$SUDO apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
