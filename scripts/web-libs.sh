#!/usr/bin/env bash
# Builds the libraries the game links, for WebAssembly with Debian's emscripten, from Debian's own source
# packages: SDL2, SDL2_ttf, FreeType and Box2D, as static libraries under one install prefix.
#
# Usage: scripts/web-libs.sh CACHE_DIR
#
# Each library is rebuilt only when its Debian source version, emscripten's version or this script's recipe
# changed (a stamp per library in CACHE_DIR/stamps), so a second run does nothing.
#
# CACHE_DIR afterwards holds:
#   include/        SDL2/ (SDL's headers and SDL_ttf.h: <SDL.h>, <SDL_ttf.h>), box2d/ (<box2d/box2d.h>),
#                   freetype2/
#   lib/            libSDL2.a libSDL2_ttf.a libfreetype.a libbox2d.a; pkgconfig/ (sdl2, SDL2_ttf, freetype2);
#                   cmake/box2d/ (find_package(box2d))
#   emcache/        emscripten's cache, writable (seeded from Debian's prebuilt one)
#   env.sh          to source before emcc, em++ or emcmake; it exports
#                     NODE_PATH            where Debian's node modules are (emcc's node needs acorn)
#                     EM_CACHE             CACHE_DIR/emcache
#                     EM_FROZEN_CACHE      empty: a library variant Debian did not prebuild is built into it
#                     EM_PKG_CONFIG_PATH   CACHE_DIR/lib/pkgconfig (emcmake hands it to pkg-config)
#                     BRUMELKA_WEB_PREFIX  CACHE_DIR
#                     BRUMELKA_WEB_CFLAGS  compile flags: our headers, and no SDL 1 headers from emscripten
#                     BRUMELKA_WEB_LIBS    the four archives, by path, in link order
#                     BRUMELKA_WEB_LDFLAGS link flags: no emscripten SDL port, and the JS functions SDL calls
#                     BRUMELKA_WEB_CMAKE_ARGS  arguments for emcmake cmake (-C CACHE_DIR/flags.cmake)
#   flags.cmake     an initial cache for emcmake cmake -C: our prefix is searched before emscripten's sysroot
#                   (which has SDL 1), so pkg_check_modules(sdl2 SDL2_ttf) and find_package(box2d) find ours;
#                   BRUMELKA_WEB_LINK_FLAGS holds the link flags above
#   src/ build/ check/  the sources, the build trees, and the check program (a font rendered in node)
set -euo pipefail
shopt -s inherit_errexit
here="$(cd "$(dirname "$0")" && pwd)"
[ $# -eq 1 ] || { echo "usage: $0 CACHE_DIR" >&2; exit 2; }
mkdir -p "$1"
cache="$(cd "$1" && pwd)"
# Bump when a library's flags or steps change, so that caches built the old way are rebuilt.
recipe=2
font=/usr/share/fonts/truetype/andika/Andika-Regular.ttf
jobs="$(nproc)"

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

bash "$here/install-deps.sh" "$here/apt-packages-web.txt"

src_version() {
  apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n1
}

# Debian's source packages: the machine lists binary packages only, so add deb-src for the same archives.
if [ -z "$(src_version libsdl2)" ]; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      | "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/brumelka-src.sources >/dev/null
  else
    grep -h -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' \
      | "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/brumelka-src.list >/dev/null
  fi
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  [ -n "$(src_version libsdl2)" ] || { echo "web-libs: no Debian source package of libsdl2" >&2; exit 1; }
fi

export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
export EM_CACHE="$cache/emcache"
export EM_FROZEN_CACHE=
export EM_PKG_CONFIG_PATH="$cache/lib/pkgconfig"
prefix="$cache"
mkdir -p "$cache/src" "$cache/build" "$cache/stamps" "$prefix/include" "$prefix/lib/pkgconfig"
em_version="$(dpkg-query -W -f='${Version}' emscripten)"

# stamp NAME KEY: true when NAME was last built with KEY.
fresh() { [ "$(cat "$cache/stamps/$1" 2>/dev/null)" = "$2" ]; }
stamp() { echo "$2" >"$cache/stamps/$1"; }

# fetch PACKAGE VERSION: unpacks Debian's source (patches applied) into src/PACKAGE-VERSION, echoes the path.
fetch() {
  local dir="$cache/src/$1-$2" log="$cache/src/$1.log"
  if [ ! -f "$dir/debian/changelog" ]; then
    rm -rf "$dir"
    (cd "$cache/src" && apt-get source --download-only "$1=$2" && dpkg-source -x "$1_${2#*:}.dsc" "$dir") \
      >"$log" 2>&1 || { cat "$log" >&2; return 1; }
  fi
  echo "$dir"
}

# Debian's prebuilt cache holds libc, libc++ and the rest for the usual settings; a copy is a second where
# building them is minutes, and being ours it can take a variant Debian did not prebuild.
key="emcache $em_version"
if ! fresh emcache "$key"; then
  echo "web-libs: emscripten cache"
  rm -rf "$EM_CACHE" "$EM_CACHE.tmp"
  cp -a /usr/share/emscripten/cache "$EM_CACHE.tmp"
  rm -f "$EM_CACHE.tmp/sanity.txt"
  mv "$EM_CACHE.tmp" "$EM_CACHE"
  stamp emcache "$key"
fi

opt=(-O2 -DNDEBUG)
# Without -sUSE_SDL=0 emcc puts emscripten's SDL 1 headers on the include path.
cflags=(-sUSE_SDL=0 "-I$prefix/include" "-I$prefix/include/SDL2")
cmake_common=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_INSTALL_PREFIX=$prefix" -DBUILD_SHARED_LIBS=OFF
  "-DCMAKE_FIND_ROOT_PATH=$prefix")

# SDL2. Its configure and its CMake each spend over three minutes in checks, every one an emcc run, to learn
# what emscripten's libc offers, which SDL_config_emscripten.h (SDL's own configuration for this platform)
# already states; so the sources are compiled straight against that header, in seconds, with three changes: no threads (emcc
# without -pthread: the page needs no cross-origin isolation), SDL_LoadObject failing instead of dlopen
# (which aborts the program in a build without dynamic linking), and the dummy video driver (headless runs).
ver="$(src_version libsdl2)"
key="libsdl2 $ver emscripten $em_version recipe $recipe"
if ! fresh sdl2 "$key"; then
  echo "web-libs: SDL2 $ver"
  s="$(fetch libsdl2 "$ver")"
  # Ours on top of Debian's: the framebuffer sends only the rectangles asked for to the canvas (SDL sends the
  # whole canvas for each, 16 MB a frame on a tablet's screen).
  for p in "$here"/web-patches/sdl2-*.patch; do
    patch -p1 -R --dry-run -s -d "$s" <"$p" >/dev/null 2>&1 || patch -p1 -s -d "$s" <"$p"
  done
  b="$cache/build/sdl2"
  rm -rf "$b" && mkdir -p "$b"
  dirs=(. atomic audio audio/disk audio/dummy audio/emscripten cpuinfo dynapi events file
    filesystem/emscripten haptic haptic/dummy hidapi joystick joystick/emscripten libm loadso/dummy locale
    locale/emscripten misc misc/emscripten power power/emscripten render render/opengles2 render/software
    sensor sensor/dummy stdlib thread thread/generic timer timer/unix video video/dummy video/emscripten
    video/yuv2rgb)
  for d in "${dirs[@]}"; do
    for f in "$s/src/$d"/*.c; do
      o="${f#"$s/src/"}"
      o="${o#./}"
      echo "$f $b/${o//\//_}.o"
    done
  done >"$b/sources"
  sdl_flags=("${opt[@]}" -DSDL_LOADSO_DISABLED=1 -DSDL_VIDEO_DRIVER_DUMMY=1 "-I$s/include"
    -idirafter "$s/src/video/khronos" -Wall -fno-strict-aliasing -fvisibility=hidden -Wno-warn-absolute-paths)
  export SDL_FLAGS="${sdl_flags[*]}"
  xargs -P "$jobs" -n 2 sh -c 'emcc -c $SDL_FLAGS "$0" -o "$1"' <"$b/sources"
  rm -f "$prefix/lib/libSDL2.a"
  emar rcs "$prefix/lib/libSDL2.a" "$b"/*.o
  # SDL_ttf.h lives beside SDL's headers: a new SDL means SDL_ttf is installed again.
  rm -f "$cache/stamps/sdl2-ttf"
  rm -rf "$prefix/include/SDL2" && mkdir -p "$prefix/include/SDL2"
  cp "$s"/include/*.h "$prefix/include/SDL2/"
  cat >"$prefix/lib/pkgconfig/sdl2.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: sdl2
Description: Simple DirectMedia Layer, for emscripten, without threads
Version: ${ver%%[+-]*}
Libs: -L\${libdir} -lSDL2
Cflags: -I\${includedir} -I\${includedir}/SDL2
EOF
  stamp sdl2 "$key"
fi

# begin_lib STAMP PACKAGE NAME: false when the stamp says the library is built from Debian's current source of
# PACKAGE already; else says so, fetches the source and sets lib_key, lib_src and lib_build (emptied).
begin_lib() {
  local ver
  ver="$(src_version "$2")"
  lib_key="$2 $ver emscripten $em_version recipe $recipe"
  fresh "$1" "$lib_key" && return 1
  echo "web-libs: $3 $ver"
  lib_src="$(fetch "$2" "$ver")"
  lib_build="$cache/build/$1"
  rm -rf "$lib_build" && mkdir -p "$lib_build"
}

# cmake_lib STAMP PACKAGE NAME [CMAKE ARGS...]: Debian's source of PACKAGE built with its own CMake and
# installed into the prefix, unless the stamp says it is there already.
cmake_lib() {
  local name="$1" s b
  begin_lib "$1" "$2" "$3" || return 0
  shift 3
  s="$lib_src" b="$lib_build"
  emcmake cmake -S "$s" -B "$b" "${cmake_common[@]}" "$@" >"$b.log" 2>&1 || { cat "$b.log" >&2; exit 1; }
  cmake --build "$b" -j"$jobs" >>"$b.log" 2>&1 || { tail -n 40 "$b.log" >&2; exit 1; }
  cmake --install "$b" >>"$b.log" 2>&1
  stamp "$name" "$lib_key"
}

# FreeType: TrueType outlines and its own compressors only (no zlib, PNG, bzip2, Brotli or HarfBuzz).
cmake_lib freetype freetype FreeType -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
# Box2D 2.4, without its tests, testbed and documents.
cmake_lib box2d box2d Box2D -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
# c_lib STAMP PACKAGE LIBRARY HEADERS SOURCES... : a few C files of Debian's source of PACKAGE (paths relative
# to it) compiled straight into lib/LIBRARY.a, with the folder HEADERS (relative to it) copied to include/.
# Their own builds spend their time learning what emscripten's libc has (and libogg's CMake then finds no
# 16-bit type); these libraries need nothing of it.
c_lib() {
  local name="$1" library="$3" headers="$4" s b f
  begin_lib "$1" "$2" "$2" || return 0
  shift 4
  s="$lib_src" b="$lib_build"
  [ "$name" = ogg ] && cat >"$s/include/ogg/config_types.h" <<'EOF'
#ifndef __CONFIG_TYPES_H__
#define __CONFIG_TYPES_H__
#include <stdint.h>
typedef int16_t ogg_int16_t;
typedef uint16_t ogg_uint16_t;
typedef int32_t ogg_int32_t;
typedef uint32_t ogg_uint32_t;
typedef int64_t ogg_int64_t;
typedef uint64_t ogg_uint64_t;
#endif
EOF
  for f in "$@"; do
    emcc -c "${opt[@]}" -w "-I$s/include" "-I$s/lib" "-I$s/ebur128" "-I$s/ebur128/queue" "-I$prefix/include" \
      "$s/$f" -o "$b/$(basename "$f" .c).o"
  done
  rm -f "$prefix/lib/$library.a"
  emar rcs "$prefix/lib/$library.a" "$b"/*.o
  mkdir -p "$prefix/include"
  cp -r "$s/$headers" "$prefix/include/"
  stamp "$name" "$lib_key"
}
# The adult's own recordings: Ogg Vorbis encoding and EBU R128 loudness.
c_lib ogg libogg libogg include/ogg src/bitwise.c src/framing.c
c_lib vorbis libvorbis libvorbis include/vorbis lib/analysis.c lib/bitrate.c lib/block.c lib/codebook.c \
  lib/envelope.c lib/floor0.c lib/floor1.c lib/info.c lib/lpc.c lib/lsp.c lib/mapping0.c lib/mdct.c lib/psy.c \
  lib/registry.c lib/res0.c lib/sharedbook.c lib/smallft.c lib/synthesis.c lib/vorbisenc.c lib/window.c
c_lib ebur128 libebur128 libebur128 ebur128/ebur128.h ebur128/ebur128.c

# SDL2_ttf is one source file; Debian's source carries no vendored FreeType or HarfBuzz, and it is built
# against ours without HarfBuzz (plain TrueType glyphs are what the game draws). Its pkg-config file asks
# for FreeType publicly, as every link of a static SDL2_ttf needs it.
ver="$(src_version libsdl2-ttf)"
key="libsdl2-ttf $ver freetype $(cat "$cache/stamps/freetype") recipe $recipe"
if ! fresh sdl2-ttf "$key"; then
  echo "web-libs: SDL2_ttf $ver"
  s="$(fetch libsdl2-ttf "$ver")"
  b="$cache/build/sdl2-ttf"
  rm -rf "$b" && mkdir -p "$b"
  emcc -c "${opt[@]}" "${cflags[@]}" "-I$prefix/include/freetype2" -Wall "$s/SDL_ttf.c" -o "$b/SDL_ttf.o"
  rm -f "$prefix/lib/libSDL2_ttf.a"
  emar rcs "$prefix/lib/libSDL2_ttf.a" "$b/SDL_ttf.o"
  cp "$s/SDL_ttf.h" "$prefix/include/SDL2/"
  cat >"$prefix/lib/pkgconfig/SDL2_ttf.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: SDL2_ttf
Description: TrueType fonts for SDL2, for emscripten
Version: ${ver%%[+-]*}
Requires: sdl2 freetype2
Libs: -L\${libdir} -lSDL2_ttf
Cflags: -I\${includedir}/SDL2
EOF
  stamp sdl2-ttf "$key"
fi

libs=("$prefix/lib/libSDL2_ttf.a" "$prefix/lib/libfreetype.a" "$prefix/lib/libbox2d.a" "$prefix/lib/libSDL2.a")
# SDL's audio calls these JS functions, which emscripten adds by itself only for its own SDL port. Read
# from a file, as their names' "$" does not pass through make and the shell alike.
echo '["$autoResumeAudioContext", "$dynCall"]' >"$prefix/lib/sdl2-js-functions.json"
ldflags=(-sUSE_SDL=0 "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@$prefix/lib/sdl2-js-functions.json")

# q WORDS...: each word single-quoted for the shell, space-separated.
q() {
  local out=() w
  for w in "$@"; do out+=("'${w//\'/\'\\\'\'}'"); done
  echo "${out[*]}"
}
cat >"$cache/env.sh.tmp" <<EOF
# Written by scripts/web-libs.sh: the environment and flags of a web build against these libraries.
case ":\${NODE_PATH:-}:" in *:/usr/share/nodejs:*) ;; *) export NODE_PATH="/usr/share/nodejs\${NODE_PATH:+:\$NODE_PATH}" ;; esac
export EM_CACHE=$(q "$EM_CACHE")
export EM_FROZEN_CACHE=
export EM_PKG_CONFIG_PATH=$(q "$EM_PKG_CONFIG_PATH")
export BRUMELKA_WEB_PREFIX=$(q "$prefix")
export BRUMELKA_WEB_CFLAGS=$(q "${cflags[*]}")
export BRUMELKA_WEB_LIBS=$(q "${libs[*]}")
export BRUMELKA_WEB_LDFLAGS=$(q "${ldflags[*]}")
export BRUMELKA_WEB_CMAKE_ARGS=$(q "-C $cache/flags.cmake")
EOF
mv "$cache/env.sh.tmp" "$cache/env.sh"
cat >"$cache/flags.cmake.tmp" <<EOF
# Written by scripts/web-libs.sh, for emcmake cmake -C: our prefix comes before emscripten's sysroot.
set(CMAKE_FIND_ROOT_PATH "$prefix" CACHE STRING "")
set(CMAKE_PREFIX_PATH "$prefix" CACHE STRING "")
set(BRUMELKA_WEB_LINK_FLAGS "${ldflags[*]}" CACHE STRING "")
set(ENV{PKG_CONFIG_PATH} "$prefix/lib/pkgconfig")
EOF
mv "$cache/flags.cmake.tmp" "$cache/flags.cmake"

# The check: SDL2, SDL2_ttf and Box2D linked as the game links them (by em++ with the flags above, and by a
# CMake project finding them as the game's CMakeLists does), Andika's Polish letters rendered in node.
key="check $(cat "$cache"/stamps/{sdl2,sdl2-ttf,freetype,box2d} | md5sum | cut -c1-16) recipe $recipe"
if ! fresh check "$key"; then
  echo "web-libs: check"
  c="$cache/check"
  rm -rf "$c" && mkdir -p "$c"
  cat >"$c/check.cpp" <<'EOF'
#include <SDL.h>
#include <SDL_ttf.h>
#include <box2d/box2d.h>
#include <cstdio>

// Never run in node: it brings the browser's video, renderer and audio drivers into the link.
static int browserOnly() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("check", 0, 0, 320, 200, 0);
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, 0);
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16;
    want.channels = 1;
    want.samples = 512;
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {}
    SDL_RenderPresent(r);
    SDL_CloseAudioDevice(dev);
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 1) return browserOnly();
    if (argc != 3) return 2;
    if (SDL_Init(SDL_INIT_TIMER) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "init: %s\n", SDL_GetError());
        return 1;
    }
    TTF_Font* font = TTF_OpenFont(argv[1], 48);
    if (!font) {
        std::fprintf(stderr, "font: %s\n", TTF_GetError());
        return 1;
    }
    const Uint16 polish[] = {0x15A, 0x179, 0x106, 0x17B, 0x105, 0x119, 0xF3, 0x142};
    for (Uint16 ch : polish)
        if (!TTF_GlyphIsProvided(font, ch)) {
            std::fprintf(stderr, "no glyph U+%04X\n", ch);
            return 1;
        }
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, "ŚŹĆŻ ąęół", SDL_Color{0, 0, 0, 255});
    if (!s) {
        std::fprintf(stderr, "render: %s\n", TTF_GetError());
        return 1;
    }
    if (SDL_SaveBMP(s, argv[2]) != 0) {
        std::fprintf(stderr, "save: %s\n", SDL_GetError());
        return 1;
    }
    long inked = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x] >> 24) ++inked;
    b2World world(b2Vec2(0.0f, -10.0f));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    b2Body* body = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 1.0f;
    body->CreateFixture(&circle, 1.0f);
    for (int i = 0; i < 60; ++i) world.Step(1.0f / 60.0f, 8, 3);
    std::printf("SDL %d.%d.%d: \"ŚŹĆŻ ąęół\" %dx%d, %ld pixels inked; a body fell to y=%.2f\n", SDL_MAJOR_VERSION,
                SDL_MINOR_VERSION, SDL_PATCHLEVEL, s->w, s->h, inked, body->GetPosition().y);
    SDL_FreeSurface(s);
    TTF_CloseFont(font);
    TTF_Quit();
    SDL_Quit();
    return inked > 500 && body->GetPosition().y < -4.0f ? 0 : 1;
}
EOF
  cat >"$c/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.16)
project(web_libs_check CXX)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_ttf)
find_package(box2d REQUIRED)
add_executable(check check.cpp)
target_compile_features(check PRIVATE cxx_std_20)
target_compile_options(check PRIVATE -sUSE_SDL=0)
separate_arguments(web_link UNIX_COMMAND "${BRUMELKA_WEB_LINK_FLAGS}")
target_link_options(check PRIVATE ${web_link} -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1)
target_link_libraries(check PRIVATE PkgConfig::SDL2 box2d::box2d)
EOF
  em++ -std=c++20 -O2 "${cflags[@]}" "$c/check.cpp" "${libs[@]}" "${ldflags[@]}" -sNODERAWFS=1 \
    -sALLOW_MEMORY_GROWTH=1 -o "$c/check.js"
  emcmake cmake -S "$c" -B "$c/cmake" -DCMAKE_BUILD_TYPE=Release -C "$cache/flags.cmake" >"$c/cmake.log" 2>&1 \
    || { cat "$c/cmake.log" >&2; exit 1; }
  cmake --build "$c/cmake" >>"$c/cmake.log" 2>&1 || { tail -n 40 "$c/cmake.log" >&2; exit 1; }
  for js in "$c/check.js" "$c/cmake/check.js"; do
    # Without them the page fails at its first sound, not at the link.
    for fn in autoResumeAudioContext dynCall; do
      grep -q "function $fn(" "$js" || { echo "web-libs: $js lacks $fn" >&2; exit 1; }
    done
    node --no-experimental-fetch "$js" "$font" "${js%.js}.bmp"
  done
  stamp check "$key"
fi

cat <<EOF
Web libraries in $prefix (source $cache/env.sh, or pass $(q -C "$cache/flags.cmake") to emcmake cmake):
  compile: ${cflags[*]}
  link:    ${libs[*]} $(q "${ldflags[@]}")
EOF
