#!/usr/bin/env bash
# Builds the libraries the Windows or the web edition links against, from
# Debian's own source packages at the versions pinned in
# scripts/deps/packages.txt (those the Linux build uses, with Debian's
# patches and security fixes, so text is shaped and drawn and sounds are
# decoded alike), into a cache folder outside the clone. Prints that folder
# on the last line of its output.
#
#   scripts/deps/build-libraries.sh windows   # MinGW-w64
#   scripts/deps/build-libraries.sh web       # Emscripten
#   VYSADEK_DEPS_CACHE: default ~/.cache/vysadek-deps; VYSADEK_JOBS: default 2
#
# The folder is KIND-KEY, KEY a hash of these libraries' pinned versions, this script,
# the toolchain file and the compiler's version: a change to any builds
# afresh; a folder is used only when its stamp (written last) is there.
#
# What differs between the two is said once, below: for Windows SDL,
# SDL_mixer, SDL_ttf and SDL_image become DLLs, and every other library is
# static inside them (FreeType and HarfBuzz in SDL2_ttf.dll, libogg and
# libvorbis in SDL2_mixer.dll) or inside the program (zstd, libwebp's
# decoder); no DLL needs MinGW's runtime DLLs (libgcc, libstdc++ and
# winpthread are linked in statically). For the web everything is static
# and without threads (the page runs the game on the browser's own thread),
# and Emscripten's own SDL ("ports", which would download their sources)
# stays out.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
kind=${1:?windows or web}
jobs=${VYSADEK_JOBS:-2}
table=$here/packages.txt
cache=${VYSADEK_DEPS_CACHE:-$HOME/.cache/vysadek-deps}

libraries=(libzstd libsdl2 freetype harfbuzz libsdl2-ttf libogg libvorbis libsdl2-mixer
           libsdl2-image libwebp)

case $kind in
  windows)
    toolchain=$root/cmake/toolchains/x86_64-w64-mingw32.cmake
    command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
      { echo "x86_64-w64-mingw32-g++-posix is missing (Debian: g++-mingw-w64-x86-64-posix)" >&2; exit 1; }
    compiler="$(x86_64-w64-mingw32-gcc-posix -dumpversion) $(cat "$toolchain")"
    for_whom="for Windows"
    ;;
  web)
    command -v emcc >/dev/null || { echo "emcc is missing (Debian: emscripten)" >&2; exit 1; }
    # emcc's optimising link runs Debian's acorn through node.
    export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
    compiler=$(emcc --version | head -1)
    for_whom="for the web"
    ;;
  *) echo "build-libraries.sh: windows or web, not '$kind'" >&2; exit 1 ;;
esac

# The pinned versions of these libraries (not of the rest of the table).
pins=$(for name in "${libraries[@]}"; do awk -F= -v n="$name" '$1 == n' "$table"; done)
key=$( { echo "$kind"; echo "$pins"; cat "$0"; echo "$compiler"; } | sha256sum | cut -c1-12)
prefix=$cache/$kind-$key
stamp=$prefix/.built
if [ -f "$stamp" ]; then
  echo "$prefix"
  exit 0
fi
# One build of a folder at a time: a second run (two worktrees, a test beside
# CI) waits for the first and then uses what it built, instead of removing
# the folder under it.
mkdir -p "$cache"
exec 9>"$prefix.lock"
flock 9
if [ -f "$stamp" ]; then
  echo "$prefix"
  exit 0
fi

# The sources, checked (scripts/deps/debian-sources.sh), one folder each.
declare -A src version
while IFS= read -r dir; do
  for name in "${libraries[@]}"; do
    case ${dir##*/} in "$name"-[0-9]*) [ -z "${src[$name]:-}" ] && src[$name]=$dir ;; esac
  done
done < <("$here/debian-sources.sh" "$cache/debian-sources" "${libraries[@]}")
for name in "${libraries[@]}"; do
  [ -n "${src[$name]:-}" ] || { echo "no source of $name" >&2; exit 1; }
  version[$name]=$(awk -F= -v n="$name" '$1 == n { print $2 }' "$table")
done

rm -rf "$prefix"
work=$cache/work-$kind-$key
rm -rf "$work"
mkdir -p "$prefix" "$work"

# ---- the toolchains' differences
case $kind in
  windows)
    # No runtime DLLs beside SDL's own: everything the compiler brings is static.
    static_runtime="-static-libgcc -static-libstdc++ -Wl,-Bstatic,--whole-archive -lwinpthread -Wl,--no-whole-archive,-Bdynamic"
    configure=(cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVYSADEK_WINDOWS_DEPS="$prefix"
               -DCMAKE_SHARED_LINKER_FLAGS="$static_runtime" -DCMAKE_EXE_LINKER_FLAGS="$static_runtime")
    sdl_shared=ON     # SDL and its three libraries: DLLs
    threads=()
    webp_simd=()
    ogg_sizes=()
    ;;
  web)
    # -sUSE_SDL=0: Emscripten's own SDL stays out; the libraries find each
    # other in the prefix only.
    configure=(emcmake cmake -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
               -DCMAKE_C_FLAGS="-sUSE_SDL=0" -DCMAKE_CXX_FLAGS="-sUSE_SDL=0")
    sdl_shared=OFF
    threads=(-DSDL_PTHREADS=OFF -DSDL_THREADS=OFF)
    webp_simd=(-DWEBP_ENABLE_SIMD=OFF)
    # libogg measures its integer types with CMake's check_type_size, which
    # reads the size out of the program it built: Emscripten's is JavaScript
    # beside WebAssembly, and the sizes come out wrong. WebAssembly's (wasm32)
    # are these.
    ogg_sizes=()
    for t in INT16:2 UINT16:2 U_INT16:2 INT32:4 UINT32:4 U_INT32:4 INT64:8 SHORT:2 INT:4 LONG:4 LONG_LONG:8; do
      ogg_sizes+=(-DHAVE_${t%:*}_SIZE=TRUE -D${t%:*}_SIZE=${t#*:})
    done
    ;;
esac
lib=$prefix/lib

# build NAME [SUBDIR] -- [CMAKE OPTIONS...]: configures, builds (the targets
# in TARGETS, or all) and installs (unless NO_INSTALL=1) one library.
build() {
  local name=$1 sub=
  shift
  if [ "$1" != -- ]; then sub=$1; shift; fi
  shift
  echo "Building $name ${version[$name]} $for_whom"
  local log=$work/$name
  "${configure[@]}" -S "${src[$name]}/$sub" -B "$work/$name" -Wno-dev \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    "$@" >"$log.configure.log" 2>&1 || { tail -40 "$log.configure.log" >&2; exit 1; }
  local targets=()
  for t in ${TARGETS:-}; do targets+=(--target "$t"); done
  cmake --build "$work/$name" -j "$jobs" "${targets[@]}" >"$log.build.log" 2>&1 ||
    { tail -40 "$log.build.log" >&2; exit 1; }
  [ "${NO_INSTALL:-0}" = 1 ] && return 0
  cmake --install "$work/$name" >"$log.install.log" 2>&1 || { tail -40 "$log.install.log" >&2; exit 1; }
}

# ---- one step per library
build libzstd build/cmake -- \
  -DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_STATIC=ON -DZSTD_BUILD_PROGRAMS=OFF \
  -DZSTD_BUILD_TESTS=OFF -DZSTD_MULTITHREAD_SUPPORT=OFF -DZSTD_LEGACY_SUPPORT=OFF

build libsdl2 -- -DSDL_SHARED=$sdl_shared -DSDL_STATIC=$([ $sdl_shared = ON ] && echo OFF || echo ON) \
  -DSDL_TEST=OFF -DSDL2_DISABLE_UNINSTALL=ON "${threads[@]}"

# Fonts: TrueType only, so none of the compression or bitmap-glyph libraries.
build freetype -- \
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

# SDL_ttf shapes with HarfBuzz on Linux: the glyphs' advances come out the
# same only with it here too.
build harfbuzz -- -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF \
  -DHB_BUILD_UTILS=OFF -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF

build libsdl2-ttf -- -DBUILD_SHARED_LIBS=$sdl_shared \
  -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF

# Sounds are Ogg Vorbis, decoded by libvorbis's vorbisfile as on Linux (not
# the mixer's own copy of stb_vorbis), linked into the mixer; music is MP3
# through the mixer's dr_mp3; nothing else.
build libogg -- -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF "${ogg_sizes[@]}"
build libvorbis -- -DBUILD_TESTING=OFF
build libsdl2-mixer -- -DBUILD_SHARED_LIBS=$sdl_shared \
  -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_WAVE=ON \
  -DSDL2MIXER_VORBIS=VORBISFILE -DSDL2MIXER_VORBIS_VORBISFILE_SHARED=OFF \
  -Dvorbisfile_LINK_LIBRARIES="$lib/libvorbis.a;$lib/libogg.a" \
  -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF
# The mixer must hold vorbisfile's decoder and no stb_vorbis: the DLL
# (unstripped here) names every function it holds, the web's archive every
# function it defines or calls.
case $kind in
  windows) mixer=$prefix/bin/SDL2_mixer.dll ;;
  web) mixer=$lib/libSDL2_mixer.a ;;
esac
if grep -aq stb_vorbis "$mixer" || ! grep -aq ov_open_callbacks "$mixer"; then
  echo "$mixer does not decode Ogg Vorbis through libvorbis's vorbisfile" >&2
  exit 1
fi

# PNG only (the window's icon, screenshots), through stb_image and miniz.
build libsdl2-image -- -DBUILD_SHARED_LIBS=$sdl_shared \
  -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_BACKEND_WIC=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=ON \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF \
  -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
  -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF

# Pictures: libwebp's decoder library alone (the game only unpacks them), so
# only that target is built, and installed by hand: its own install step wants
# the encoder, the demuxer and the tools too.
TARGETS=webpdecoder NO_INSTALL=1 build libwebp -- \
  -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
  -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
  -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_LIBWEBPMUX=OFF -DWEBP_BUILD_WEBPMUX=OFF \
  -DWEBP_BUILD_EXTRAS=OFF -DWEBP_USE_THREAD=OFF -DWEBP_NEAR_LOSSLESS=OFF "${webp_simd[@]}"
install -D -m 644 "$work/libwebp/libwebpdecoder.a" "$lib/libwebpdecoder.a"
install -D -m 644 -t "$prefix/include/webp" "${src[libwebp]}/src/webp/decode.h" "${src[libwebp]}/src/webp/types.h"
# Its own libwebpdecoder.pc carries a stray message in Libs.private.
mkdir -p "$lib/pkgconfig"
cat >"$lib/pkgconfig/libwebpdecoder.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libwebpdecoder
Description: Library for the WebP graphics format (decode only)
Version: ${version[libwebp]%%-*}
Cflags: -I\${includedir}
Libs: -L\${libdir} -lwebpdecoder
Libs.private: -lm
PC

# The licences of what goes into the DLLs, the program and the page, and
# the versions built.
mkdir -p "$prefix/licences"
licence() { cp "${src[$1]}/$2" "$prefix/licences/$3.txt"; }
licence libsdl2 LICENSE.txt SDL2
licence libsdl2-ttf LICENSE.txt SDL2_ttf
licence libsdl2-mixer LICENSE.txt SDL2_mixer
licence libsdl2-image LICENSE.txt SDL2_image
licence freetype docs/FTL.TXT FreeType
licence harfbuzz COPYING HarfBuzz
licence libzstd LICENSE zstd
licence libwebp COPYING libwebp
licence libogg COPYING libogg
licence libvorbis COPYING libvorbis
for name in "${libraries[@]}"; do echo "$name=${version[$name]}"; done >"$prefix/versions.txt"

rm -rf "$work"
date -u +%FT%TZ >"$stamp"
echo "$prefix"
