#!/usr/bin/env bash
# Builds the libraries the web edition links against, from Debian's own
# source packages (the same versions the Linux build uses, so the fonts are
# shaped and drawn alike), with Emscripten, into a cache folder outside the
# clone. Prints that folder on the last line of its output.
#
#   scripts/web/deps.sh            # VYSADEK_DEPS_CACHE: default ~/.cache/vysadek-deps
#
# Debian's Emscripten works offline, but its "ports" (-sUSE_SDL=2 and the
# like) would download their sources from the internet: every library is
# built here instead, static, and the game links them itself. The folder's
# name carries the versions, a hash of this script and Emscripten's version,
# so a change to either builds afresh; a folder is used only when its stamp
# (written last) is there. No threads anywhere: the page runs the game on
# the browser's own thread.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
jobs=${VYSADEK_JOBS:-2}

# name=version, as Debian 12 ships them.
packages=(libzstd=1.5.4 libsdl2=2.26.5 freetype=2.12.1 harfbuzz=6.0.0
          libsdl2-ttf=2.20.1 libsdl2-mixer=2.6.2 libsdl2-image=2.6.3
          libwebp=1.2.4)

command -v emcc >/dev/null || { echo "emcc is missing (Debian: emscripten)" >&2; exit 1; }
# emcc's optimising link runs Debian's acorn through node.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

cache=${VYSADEK_DEPS_CACHE:-$HOME/.cache/vysadek-deps}
key=$( { printf '%s\n' "${packages[@]}"; cat "$0"; emcc --version | head -1; } | sha256sum | cut -c1-12)
prefix=$cache/web-$key
stamp=$prefix/.built

if [ -f "$stamp" ]; then
  echo "$prefix"
  exit 0
fi

sources=$cache/sources
names=()
for p in "${packages[@]}"; do names+=("${p%%=*}"); done
"$root/scripts/deps/debian-sources.sh" "$sources" "${names[@]}"

srcdir() {  # name version -> the unpacked source folder
  local d
  d=$(ls -d "$sources/$1-$2"* 2>/dev/null | head -1)
  [ -n "$d" ] || { echo "no source of $1 $2 in $sources (another version downloaded?)" >&2; exit 1; }
  echo "$d"
}

rm -rf "$prefix"
work=$cache/work-web-$key
rm -rf "$work"
mkdir -p "$prefix" "$work"

# -sUSE_SDL=0: Emscripten's own SDL stays out; the libraries find each
# other in the prefix only.
build() {  # name version [cmake options...]
  local name=$1 version=$2; shift 2
  local src
  src=$(srcdir "$name" "$version")
  local sub=${SUBDIR:-}
  echo "Building $name $version for the web"
  emcmake cmake -S "$src/$sub" -B "$work/$name" -Wno-dev \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_C_FLAGS="-sUSE_SDL=0" -DCMAKE_CXX_FLAGS="-sUSE_SDL=0" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.configure.log" 2>&1 ||
    { tail -40 "$work/$name.configure.log" >&2; exit 1; }
  cmake --build "$work/$name" -j "$jobs" >"$work/$name.build.log" 2>&1 ||
    { tail -40 "$work/$name.build.log" >&2; exit 1; }
  cmake --install "$work/$name" >"$work/$name.install.log" 2>&1 ||
    { tail -40 "$work/$name.install.log" >&2; exit 1; }
}

SUBDIR=build/cmake build libzstd 1.5.4 \
  -DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_STATIC=ON -DZSTD_BUILD_PROGRAMS=OFF \
  -DZSTD_BUILD_TESTS=OFF -DZSTD_MULTITHREAD_SUPPORT=OFF -DZSTD_LEGACY_SUPPORT=OFF

build libsdl2 2.26.5 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF \
  -DSDL_THREADS=OFF -DSDL2_DISABLE_UNINSTALL=ON

# Fonts: TrueType only, so none of the compression or bitmap-glyph libraries.
build freetype 2.12.1 \
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

# SDL_ttf shapes with HarfBuzz on Linux: the glyphs' advances come out the
# same only with it here too.
build harfbuzz 6.0.0 -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF \
  -DHB_BUILD_UTILS=OFF -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF

build libsdl2-ttf 2.20.1 -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF

# Sounds are Ogg Vorbis through the mixer's own stb_vorbis, music MP3 through
# its dr_mp3; nothing else.
build libsdl2-mixer 2.6.2 -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON \
  -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF

# PNG only (screenshots), through stb_image and miniz.
build libsdl2-image 2.6.3 -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=ON \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF \
  -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
  -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF

# Pictures: libwebp's decoder library alone (the game only unpacks them), so
# only that target is built, and installed by hand: its own install step wants
# the encoder, the demuxer and the tools too.
build_webp_decoder() {
  local src
  src=$(srcdir libwebp 1.2.4)
  echo "Building libwebp 1.2.4 (decoder) for the web"
  emcmake cmake -S "$src" -Wno-dev \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -B "$work/libwebp" \
    -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
    -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
    -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_LIBWEBPMUX=OFF -DWEBP_BUILD_WEBPMUX=OFF \
    -DWEBP_BUILD_EXTRAS=OFF -DWEBP_USE_THREAD=OFF -DWEBP_NEAR_LOSSLESS=OFF -DWEBP_ENABLE_SIMD=OFF \
    >"$work/libwebp.configure.log" 2>&1 || { tail -40 "$work/libwebp.configure.log" >&2; exit 1; }
  cmake --build "$work/libwebp" --target webpdecoder -j "$jobs" >"$work/libwebp.build.log" 2>&1 ||
    { tail -40 "$work/libwebp.build.log" >&2; exit 1; }
  install -D -m 644 "$work/libwebp/libwebpdecoder.a" "$prefix/lib/libwebpdecoder.a"
  install -D -m 644 -t "$prefix/include/webp" "$src/src/webp/decode.h" "$src/src/webp/types.h"
  # Its own libwebpdecoder.pc carries a stray message in Libs.private.
  mkdir -p "$prefix/lib/pkgconfig"
  cat >"$prefix/lib/pkgconfig/libwebpdecoder.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libwebpdecoder
Description: Library for the WebP graphics format (decode only)
Version: 1.2.4
Cflags: -I\${includedir}
Libs: -L\${libdir} -lwebpdecoder
Libs.private: -lm
PC
}
build_webp_decoder

# The licences of what goes into the page's program.
mkdir -p "$prefix/licences"
cp "$(srcdir libsdl2 2.26.5)/LICENSE.txt" "$prefix/licences/SDL2.txt"
cp "$(srcdir libsdl2-ttf 2.20.1)/LICENSE.txt" "$prefix/licences/SDL2_ttf.txt"
cp "$(srcdir libsdl2-mixer 2.6.2)/LICENSE.txt" "$prefix/licences/SDL2_mixer.txt"
cp "$(srcdir libsdl2-image 2.6.3)/LICENSE.txt" "$prefix/licences/SDL2_image.txt"
cp "$(srcdir freetype 2.12.1)/docs/FTL.TXT" "$prefix/licences/FreeType.txt"
cp "$(srcdir harfbuzz 6.0.0)/COPYING" "$prefix/licences/HarfBuzz.txt"
cp "$(srcdir libzstd 1.5.4)/LICENSE" "$prefix/licences/zstd.txt"
cp "$(srcdir libwebp 1.2.4)/COPYING" "$prefix/licences/libwebp.txt"

rm -rf "$work"
date -u +%FT%TZ >"$stamp"
echo "$prefix"
