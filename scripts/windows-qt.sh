#!/bin/sh
# Cross-builds Qt 6 Base (Core, Gui, Widgets; Test) for mingw-w64 from Debian's qt6-base source
# package, with this machine's Qt of the same version as the host tools (moc, rcc, uic):
#   scripts/windows-qt.sh WINDOWS_BUILD_DIR     (after scripts/windows-deps.sh WINDOWS_BUILD_DIR/deps)
# Into WINDOWS_BUILD_DIR/qt/prefix. Not part of make test: it is the first step towards the tray
# client and the wizard on Windows, and its cost is told in the README.
set -eu

DIR=$(cd "$1" && pwd)
DEPS=$DIR/deps
APT=$DEPS/apt
QT=$DIR/qt
JOBS=${JOBS:-8}
TOOLCHAIN=$(cd "$(dirname "$0")/.." && pwd)/cmake/windows-mingw.cmake
[ -f "$APT/lists/.updated" ] || { echo "windows-qt: run scripts/windows-deps.sh $DIR/deps first" >&2; exit 1; }
mkdir -p "$QT/src"

APT_OPTIONS="-o Dir::Etc::SourceList=$APT/sources.list -o Dir::Etc::SourceParts=$APT/sources.list.d
  -o Dir::State::Lists=$APT/lists -o Dir::Cache=$APT/cache -o Debug::NoLocking=1 -o APT::Sandbox::User=root"
host=$(dpkg-query -W -f '${Version}' qt6-base-dev)
source=$(ls -d "$QT"/src/qtbase-everywhere-src-* "$QT"/src/qt6-base-* 2>/dev/null | head -n 1 || true)
if [ -z "$source" ]; then
  # shellcheck disable=SC2086
  (cd "$QT/src" && apt-get $APT_OPTIONS -qq source "qt6-base=$host" > /dev/null)
  source=$(ls -d "$QT"/src/qtbase-everywhere-src-* "$QT"/src/qt6-base-* 2>/dev/null | head -n 1)
fi
echo "windows-qt: $(basename "$source"), host tools $host"

cmake -S "$source" -B "$QT/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -Wno-dev \
  -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DQUILLET_WINDOWS_DEPS="$DEPS/prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_INSTALL_PREFIX="$QT/prefix" -DBUILD_SHARED_LIBS=OFF \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_network=OFF \
  -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_zstd=OFF \
  -DFEATURE_tabletevent=OFF
cmake --build "$QT/build" -j "$JOBS"
cmake --install "$QT/build"
du -sh "$QT/prefix"
