# Cross-building for 64-bit Windows with Debian's mingw-w64 (posix threads, for std::thread).
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/windows-mingw.cmake -DQUILLET_WINDOWS_DEPS=PREFIX …
# PREFIX holds the libraries that scripts/windows-deps.sh built; only they and mingw's own are
# found, never the build machine's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUILLET_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUILLET_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILLET_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILLET_MINGW}-windres)
set(CMAKE_AR ${QUILLET_MINGW}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${QUILLET_MINGW}-ranlib CACHE FILEPATH "")

# The prefix travels into try_compile projects too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLET_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${QUILLET_MINGW})
if(QUILLET_WINDOWS_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${QUILLET_WINDOWS_DEPS})
  set(ENV{PKG_CONFIG_LIBDIR} ${QUILLET_WINDOWS_DEPS}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs and tests run under wine on the build machine.
find_program(QUILLET_WINE wine)
if(QUILLET_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLET_WINE})
endif()
