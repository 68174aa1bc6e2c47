#!/bin/bash
# Usage: deps.sh ARCH (x86_64 or i686)
# Builds, for Windows on ARCH, the libraries Debian ships only natively, from
# Debian's own source packages. Each library is rebuilt only when its
# source version or its build recipe changes.
set -euo pipefail
source "$(dirname "$0")/common.sh"
source "$ROOT/scripts/debsrc.sh"

ARCH="${1:-x86_64}"
DEPS_PREFIX="$DEPS/$ARCH"
TOOLCHAIN="$ROOT/cmake/toolchain-mingw.cmake"
mkdir -p "$DEPS/src" "$DEPS_PREFIX"

# build_dep SOURCE-PACKAGE RECIPE-FUNCTION
build_dep() {
  local pkg="$1" recipe="$2" version stamp dir
  stamp="$DEPS_PREFIX/.built-$pkg-$(declare -f "$recipe" | md5sum | cut -c1-12)"
  # A built library is kept while its recipe is unchanged; the archive is
  # asked for a newer version only once a day.
  if [ -f "$stamp" ] && { [ -z "$(find "$stamp" -mmin +1440)" ] || grep -qxF "$(debsrc_version "$pkg")" "$stamp"; }; then
    touch "$stamp"
    return
  fi
  version="$(debsrc_version "$pkg")"
  echo "deps: building $pkg for $ARCH"
  dir="$(find "$DEPS/src/$pkg" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | head -1 || true)"
  if [ -z "$dir" ] || [ "$(cat "$DEPS/src/$pkg.version" 2>/dev/null)" != "$version" ]; then
    rm -rf "$DEPS/src/$pkg"
    mkdir -p "$DEPS/src/$pkg"
    (cd "$DEPS/src/$pkg" && debsrc_fetch "$pkg") || true
    dir="$(find "$DEPS/src/$pkg" -mindepth 1 -maxdepth 1 -type d | head -1)"
    [ -n "$dir" ] || { echo "deps: could not fetch the source of $pkg" >&2; exit 1; }
    echo "$version" >"$DEPS/src/$pkg.version"
  fi
  (cd "$dir" && "$recipe")
  rm -f "$DEPS_PREFIX/.built-$pkg-"*
  echo "$version" >"$stamp"
}

recipe_libjpeg_turbo() {
  cmake -S . -B "build-$ARCH" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DXJ_ARCH="$ARCH" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$DEPS_PREFIX" \
    -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF >/dev/null
  cmake --build "build-$ARCH" --target install >/dev/null
}

# zlib comes from Debian's mingw-w64 package, under the cross root; the
# static archive, so the program needs no zlib DLL.
recipe_libpng() {
  cmake -S . -B "build-$ARCH" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DXJ_ARCH="$ARCH" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$DEPS_PREFIX" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_INCLUDE_DIR="/usr/$ARCH-w64-mingw32/include" \
    -DZLIB_LIBRARY="/usr/$ARCH-w64-mingw32/lib/libz.a" >/dev/null
  cmake --build "build-$ARCH" --target install >/dev/null
}

# giflib has only a Makefile: its library is a handful of C files.
recipe_giflib() {
  local cc="$ARCH-w64-mingw32-gcc-posix" out="build-$ARCH" f
  rm -rf "$out"
  mkdir -p "$out" "$DEPS_PREFIX/include" "$DEPS_PREFIX/lib"
  for f in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
    "$cc" -O2 -std=gnu99 -Wall -c "$f.c" -o "$out/$f.o"
  done
  rm -f "$out/libgif.a"
  "$ARCH-w64-mingw32-ar" rcs "$out/libgif.a" "$out"/*.o
  cp "$out/libgif.a" "$DEPS_PREFIX/lib/"
  cp gif_lib.h "$DEPS_PREFIX/include/"
}

# minizip (zip writing and reading on top of zlib) lives in zlib's source
# package; the zip component links the writer, the tests the reader.
recipe_minizip() {
  local cc="$ARCH-w64-mingw32-gcc-posix" out="build-minizip-$ARCH" f
  rm -rf "$out"
  mkdir -p "$out" "$DEPS_PREFIX/include/minizip" "$DEPS_PREFIX/lib"
  for f in zip unzip ioapi iowin32; do
    "$cc" -O2 -w -I"/usr/$ARCH-w64-mingw32/include" -c "contrib/minizip/$f.c" -o "$out/$f.o"
  done
  rm -f "$out/libminizip.a"
  "$ARCH-w64-mingw32-ar" rcs "$out/libminizip.a" "$out"/*.o
  cp "$out/libminizip.a" "$DEPS_PREFIX/lib/"
  cp contrib/minizip/{zip,unzip,ioapi,iowin32}.h "$DEPS_PREFIX/include/minizip/"
}

# libxml2 reads the XML inside workbooks and the HTML tables web systems
# export. Built without the parts a document must never reach (network,
# catalogs, modules) and without iconv, ICU, zlib and lzma: the reader
# hands it UTF-8 only.
recipe_libxml2() {
  cmake -S . -B "build-$ARCH" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DXJ_ARCH="$ARCH" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$DEPS_PREFIX" -DBUILD_SHARED_LIBS=OFF \
    -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_LZMA=OFF -DLIBXML2_WITH_ZLIB=OFF \
    -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_CATALOG=OFF -DLIBXML2_WITH_MODULES=OFF \
    -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_TESTS=OFF -DLIBXML2_WITH_DEBUG=OFF \
    -DLIBXML2_WITH_LEGACY=OFF -DLIBXML2_WITH_XPTR=OFF -DLIBXML2_WITH_XINCLUDE=OFF -DLIBXML2_WITH_SCHEMATRON=OFF \
    >/dev/null
  cmake --build "build-$ARCH" --target install >/dev/null
}

build_dep libjpeg-turbo recipe_libjpeg_turbo
build_dep libpng1.6 recipe_libpng
build_dep giflib recipe_giflib
build_dep zlib recipe_minizip
build_dep libxml2 recipe_libxml2
