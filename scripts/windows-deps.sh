#!/bin/sh
# Cross-builds the libraries of the Windows programs from Debian's source packages into a prefix:
#   scripts/windows-deps.sh DIR     (DIR/prefix gets include/, lib/, lib/pkgconfig/)
# Static libraries only, for x86_64-w64-mingw32 with posix threads. Each library is built once:
# a stamp per library names the source version it came from, and a later run skips it.
# The sources come with `apt-get source` through a list of our own (the system's archives as
# deb-src), kept under DIR, so the system's apt state is never touched.
set -eu

DIR=$(mkdir -p "$1" && cd "$1" && pwd)
PREFIX=$DIR/prefix
SRC=$DIR/src
APT=$DIR/apt
JOBS=${JOBS:-8}
HOST=x86_64-w64-mingw32
CC="$HOST-gcc-posix"
CXX="$HOST-g++-posix"
MINGW_LIB=/usr/$HOST/lib
mkdir -p "$PREFIX/lib/pkgconfig" "$PREFIX/include" "$SRC" "$APT/lists/partial" "$APT/cache/archives/partial" "$APT/sources.list.d"

# Every library below, in the order they depend on each other.
LIBRARIES="zlib tinyxml2 libzstd libzip openssl curl googletest httplib"

all_built() {
  for lib in $LIBRARIES; do
    [ -f "$PREFIX/.built-$lib" ] || return 1
  done
}
if all_built; then
  exit 0
fi

APT_OPTIONS="-o Dir::Etc::SourceList=$APT/sources.list -o Dir::Etc::SourceParts=$APT/sources.list.d
  -o Dir::State::Lists=$APT/lists -o Dir::Cache=$APT/cache -o Debug::NoLocking=1
  -o APT::Sandbox::User=root"

# The system's own archives, as source lists.
prepare_sources() {
  [ -f "$APT/lists/.updated" ] && return 0
  : > "$APT/sources.list"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >> "$APT/sources.list"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed 's/^Types:.*/Types: deb-src/' "$f" > "$APT/sources.list.d/$(basename "$f")"
  done
  # shellcheck disable=SC2086
  apt-get $APT_OPTIONS -qq update
  touch "$APT/lists/.updated"
}

# Unpacks the source package into $SRC/NAME-VERSION once; prints that folder.
fetch_source() {
  package=$1
  prepare_sources
  # shellcheck disable=SC2086
  version=$(apt-cache $APT_OPTIONS showsrc "$package" | sed -n 's/^Version: //p' | sort -V | tail -n 1)
  [ -n "$version" ] || { echo "windows-deps: no source package $package" >&2; exit 1; }
  upstream=$(echo "$version" | sed 's/^[0-9]*://; s/-[^-]*$//')
  folder=$(ls -d "$SRC/$package-$upstream" 2>/dev/null || true)
  if [ -z "$folder" ]; then
    # shellcheck disable=SC2086
    (cd "$SRC" && apt-get $APT_OPTIONS -qq source "$package=$version" > /dev/null)
    folder="$SRC/$package-$upstream"
  fi
  [ -d "$folder" ] || { echo "windows-deps: $package did not unpack into $folder" >&2; exit 1; }
  echo "$folder"
}

cmake_build() {
  name=$1 source=$2
  shift 2
  rm -rf "$DIR/build-$name"
  cmake -S "$source" -B "$DIR/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DQUILLET_WINDOWS_DEPS="$PREFIX" \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF -Wno-dev "$@" > "$DIR/build-$name.log" 2>&1 &&
  cmake --build "$DIR/build-$name" -j "$JOBS" >> "$DIR/build-$name.log" 2>&1 &&
  cmake --install "$DIR/build-$name" >> "$DIR/build-$name.log" 2>&1 || failed "$name"
}

failed() {
  tail -n 30 "$DIR/build-$1.log" >&2
  echo "windows-deps: $1 failed to build (whole log: $DIR/build-$1.log)" >&2
  exit 1
}

done_with() {
  echo "$2" > "$PREFIX/.built-$1"
  echo "windows-deps: $1 $2"
}

TOOLCHAIN=$(cd "$(dirname "$0")/.." && pwd)/cmake/windows-mingw.cmake

# Debian's zlib for mingw (libz-mingw-w64-dev), the static archive only: with the import library
# beside it the linker would take the DLL's.
if [ ! -f "$PREFIX/.built-zlib" ]; then
  cp /usr/$HOST/include/zlib.h /usr/$HOST/include/zconf.h "$PREFIX/include/"
  cp "$MINGW_LIB/libz.a" "$PREFIX/lib/"
  cat > "$PREFIX/lib/pkgconfig/zlib.pc" <<EOF
prefix=$PREFIX
Name: zlib
Description: zlib compression library
Version: $(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' /usr/$HOST/include/zlib.h)
Libs: -L\${prefix}/lib -lz
Cflags: -I\${prefix}/include
EOF
  done_with zlib "$(dpkg-query -W -f '${Version}' libz-mingw-w64-dev)"
fi

if [ ! -f "$PREFIX/.built-tinyxml2" ]; then
  s=$(fetch_source tinyxml2)
  cmake_build tinyxml2 "$s" -Dtinyxml2_BUILD_TESTING=OFF
  done_with tinyxml2 "$(basename "$s")"
fi

if [ ! -f "$PREFIX/.built-libzstd" ]; then
  s=$(fetch_source libzstd)
  cmake_build libzstd "$s/build/cmake" -DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_STATIC=ON -DZSTD_BUILD_PROGRAMS=OFF \
    -DZSTD_BUILD_TESTS=OFF -DZSTD_MULTITHREAD_SUPPORT=OFF
  done_with libzstd "$(basename "$s")"
fi

if [ ! -f "$PREFIX/.built-libzip" ]; then
  s=$(fetch_source libzip)
  cmake_build libzip "$s" -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_WINDOWS_CRYPTO=ON -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DBUILD_TOOLS=OFF \
    -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
    -DZLIB_INCLUDE_DIR="$PREFIX/include" -DZLIB_LIBRARY="$PREFIX/lib/libz.a"
  # The static archive needs the system's crypto library as well.
  sed -i 's/^Libs: \(.*\)$/Libs: \1 -lz -lbcrypt -ladvapi32/' "$PREFIX/lib/pkgconfig/libzip.pc"
  done_with libzip "$(basename "$s")"
fi

if [ ! -f "$PREFIX/.built-openssl" ]; then
  s=$(fetch_source openssl)
  rm -rf "$DIR/build-openssl" && mkdir -p "$DIR/build-openssl"
  (cd "$DIR/build-openssl" && "$s/Configure" mingw64 --cross-compile-prefix=$HOST- --prefix="$PREFIX" \
     --libdir=lib no-shared no-tests no-module no-engine threads \
     CC=gcc-posix CXX=g++-posix > "$DIR/build-openssl.log" 2>&1 &&
   make -j "$JOBS" build_libs >> "$DIR/build-openssl.log" 2>&1 &&
   make install_dev >> "$DIR/build-openssl.log" 2>&1) || failed openssl
  done_with openssl "$(basename "$s")"
fi

if [ ! -f "$PREFIX/.built-curl" ]; then
  s=$(fetch_source curl)
  cmake_build curl "$s" -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF \
    -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DCURL_DISABLE_LDAP=ON \
    -DBUILD_CURL_EXE=OFF -DCURL_STATICLIB=ON -DENABLE_MANUAL=OFF -DCURL_ENABLE_EXPORT_TARGET=ON \
    -DZLIB_INCLUDE_DIR="$PREFIX/include" -DZLIB_LIBRARY="$PREFIX/lib/libz.a"
  # The static library's users must say so, or its functions are looked for in a DLL; and they
  # link what it needs (its generated list names the C runtime's own parts and libz by path).
  sed -i -e 's/^Cflags: \(.*\)$/Cflags: \1 -DCURL_STATICLIB/' \
         -e 's/^Libs: .*$/Libs: -L${libdir} -lcurl -lz -lws2_32 -lcrypt32 -lbcrypt -ladvapi32/' \
         -e 's/^Libs.private: .*$/Libs.private:/' "$PREFIX/lib/pkgconfig/libcurl.pc"
  done_with curl "$(basename "$s")"
fi

if [ ! -f "$PREFIX/.built-googletest" ]; then
  s=$(fetch_source googletest)
  cmake_build googletest "$s" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  done_with googletest "$(basename "$s")"
fi

# cpp-httplib is one header; on Windows it needs Winsock and the system's certificate store.
if [ ! -f "$PREFIX/.built-httplib" ]; then
  s=$(fetch_source cpp-httplib)
  cp "$s/httplib.h" "$PREFIX/include/"
  cat > "$PREFIX/lib/pkgconfig/cpp-httplib.pc" <<EOF
prefix=$PREFIX
Name: cpp-httplib
Description: A C++ HTTP/HTTPS server and client library
Version: $(basename "$s" | sed 's/^cpp-httplib-//')
Libs: -lws2_32 -lcrypt32
Cflags: -I\${prefix}/include -DCPPHTTPLIB_OPENSSL_SUPPORT
EOF
  done_with httplib "$(basename "$s")"
fi

echo "windows-deps: every library is in $PREFIX"
