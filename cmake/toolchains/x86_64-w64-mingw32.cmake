# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the -posix
# flavour: its libstdc++ has std::thread).
#
#   cmake -S . -B build-windows \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake \
#     -DVYSADEK_WINDOWS_DEPS=/path/to/the/libraries
#
# VYSADEK_WINDOWS_DEPS is the folder scripts/windows/deps.sh installs SDL and
# the rest into; it is searched before the compiler's own folder, and it is
# where pkg-config looks (never at the build machine's own .pc files).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_vysadek_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_vysadek_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_vysadek_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_vysadek_triple}-windres)
set(CMAKE_AR ${_vysadek_triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_vysadek_triple}-ranlib CACHE FILEPATH "")
set(CMAKE_STRIP ${_vysadek_triple}-strip CACHE FILEPATH "")

if(NOT VYSADEK_WINDOWS_DEPS AND DEFINED ENV{VYSADEK_WINDOWS_DEPS})
  set(VYSADEK_WINDOWS_DEPS "$ENV{VYSADEK_WINDOWS_DEPS}")
endif()
# try_compile() projects read this file again; they need the folder too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VYSADEK_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${_vysadek_triple})
if(VYSADEK_WINDOWS_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH "${VYSADEK_WINDOWS_DEPS}")
  set(ENV{PKG_CONFIG_LIBDIR} "${VYSADEK_WINDOWS_DEPS}/lib/pkgconfig")
else()
  set(ENV{PKG_CONFIG_LIBDIR} "/usr/${_vysadek_triple}/lib/pkgconfig")
endif()
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs the build runs (the tests) go through Wine.
find_program(VYSADEK_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VYSADEK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VYSADEK_WINE})
endif()
