#!/bin/bash
# Usage: deps.sh ARCH (x86_64, i686 or native)
# Builds, for Windows on ARCH, the libraries Debian ships only natively, from
# Debian's own source packages; "native" builds only dlib, for the core's
# native tests. Each library is rebuilt only when its source version or its
# build recipe changes.
set -euo pipefail
source "$(dirname "$0")/common.sh"
source "$ROOT/scripts/debsrc.sh"

ARCH="${1:-x86_64}"
DEPS_PREFIX="$DEPS/$ARCH"
TOOLCHAIN="$ROOT/cmake/toolchain-mingw.cmake"
CROSS=(-DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DXJ_ARCH="$ARCH")
[ "$ARCH" = native ] && CROSS=()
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

# build_cached_dep SOURCE-PACKAGE RECIPE-FUNCTION: for libraries whose build
# takes minutes. The recipe installs into $DEPS_PREFIX as usual, but the
# build runs once per machine: its result is kept under $DEPS_CACHE, keyed
# by the source version and the recipe, and a fresh clone (CI's among
# them) copies it from there in a second.
build_cached_dep() {
  local pkg="$1" recipe="$2" key cached
  key="$(debsrc_version "$pkg")-$(declare -f "$recipe" | md5sum | cut -c1-12)"
  cached="$DEPS_CACHE/$ARCH/$pkg/$key"
  if [ ! -f "$cached/.done" ]; then
    echo "deps: building $pkg for $ARCH (kept in $DEPS_CACHE)"
    rm -rf "$DEPS_CACHE/$ARCH/$pkg"
    mkdir -p "$cached/src"
    (cd "$cached/src" && debsrc_fetch "$pkg") || { echo "deps: could not fetch the source of $pkg" >&2; exit 1; }
    local dir
    dir="$(find "$cached/src" -mindepth 1 -maxdepth 1 -type d | head -1)"
    (cd "$dir" && DEPS_PREFIX="$cached/prefix" && mkdir -p "$DEPS_PREFIX" && "$recipe")
    rm -rf "$cached/src"
    touch "$cached/.done"
  fi
  [ -f "$DEPS_PREFIX/.cached-$pkg-$key" ] && return
  cp -a "$cached/prefix/." "$DEPS_PREFIX/"
  rm -f "$DEPS_PREFIX/.cached-$pkg-"*
  touch "$DEPS_PREFIX/.cached-$pkg-$key"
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

# dlib without GUI, BLAS, LAPACK or CUDA and without picture formats of its
# own, with the same flags for every target, so the native tests find the
# faces the program finds. The face detector and the landmark predictor are
# templates in its headers; of the library's 48 sources the program links
# only the two below (the linker's map shows no other member used), so only
# those are compiled: a quarter of an hour less on a fresh machine. Using
# more of dlib shows as a link error naming what is missing: add its source
# here. The 5-point landmark model comes from the source package's model
# tarball and is installed beside the library for the program's resources.
recipe_dlib() {
  local sources=(base64/base64_kernel_1.cpp entropy_decoder/entropy_decoder_kernel_2.cpp)
  # Debian's packaging sets the shared library version; a static build needs one too.
  cmake -S dlib -B "build-$ARCH" -G Ninja "${CROSS[@]}" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$DEPS_PREFIX" -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
    -DBUILD_SHARED_LIBS=OFF -DSOVERSION=19 -DDLIB_NO_GUI_SUPPORT=ON \
    -DDLIB_USE_BLAS=OFF -DDLIB_USE_LAPACK=OFF -DDLIB_USE_CUDA=OFF -DDLIB_USE_MKL_FFT=OFF \
    -DDLIB_PNG_SUPPORT=OFF -DDLIB_JPEG_SUPPORT=OFF -DDLIB_GIF_SUPPORT=OFF -DDLIB_WEBP_SUPPORT=OFF \
    -DDLIB_LINK_WITH_SQLITE3=OFF -DDLIB_ENABLE_ASSERTS=OFF >/dev/null
  local object=obj ar="$ARCH-w64-mingw32-ar" objects=() source
  [ "$ARCH" = native ] && object=o ar=ar
  for source in "${sources[@]}"; do objects+=("CMakeFiles/dlib.dir/$source.$object"); done
  nice -n 10 ninja -C "build-$ARCH" "${objects[@]}" >/dev/null
  rm -rf "$DEPS_PREFIX/include/dlib" "$DEPS_PREFIX/lib/libdlib.a"
  mkdir -p "$DEPS_PREFIX/include/dlib" "$DEPS_PREFIX/lib" "$DEPS_PREFIX/share/dlib"
  (cd dlib && find . -name '*.h' -print0 | xargs -0 cp --parents -t "$DEPS_PREFIX/include/dlib/")
  cp "build-$ARCH/config.h" "build-$ARCH/revision.h" "$DEPS_PREFIX/include/dlib/"
  (cd "build-$ARCH" && "$ar" rcs "$DEPS_PREFIX/lib/libdlib.a" "${objects[@]}")
  cp dlib-models/shape_predictor_5_face_landmarks.dat "$DEPS_PREFIX/share/dlib/"
}

# Phones' pictures: HEIC (HEVC stills, libheif over libde265) and WebP.
# Decoders only, static, without tools, examples, encoders or plugin
# loading; the three take minutes, so they are kept outside the clone.
recipe_libde265() {
  cmake -S . -B "build-$ARCH" -G Ninja "${CROSS[@]}" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$DEPS_PREFIX" -DBUILD_SHARED_LIBS=OFF \
    -DENABLE_SDL=OFF -DENABLE_DECODER=OFF -DENABLE_ENCODER=OFF >/dev/null
  nice -n 10 cmake --build "build-$ARCH" --target install >/dev/null
}

# libde265 is found in the arch's prefix, where build_cached_dep has put it.
recipe_libheif() {
  local de265="$DEPS/$ARCH"
  cmake -S . -B "build-$ARCH" -G Ninja "${CROSS[@]}" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$DEPS_PREFIX" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS=-DLIBDE265_STATIC_BUILD -DCMAKE_CXX_FLAGS=-DLIBDE265_STATIC_BUILD \
    -DENABLE_PLUGIN_LOADING=OFF -DWITH_EXAMPLES=OFF -DBUILD_TESTING=OFF -DWITH_GDK_PIXBUF=OFF \
    -DWITH_LIBDE265=ON -DWITH_LIBDE265_PLUGIN=OFF \
    -DLIBDE265_INCLUDE_DIR="$de265/include" -DLIBDE265_LIBRARY="$de265/lib/libde265.a" \
    -DWITH_X265=OFF -DWITH_DAV1D=OFF -DWITH_AOM_ENCODER=OFF -DWITH_AOM_DECODER=OFF \
    -DWITH_SvtEnc=OFF -DWITH_RAV1E=OFF -DWITH_DEFLATE_HEADER_COMPRESSION=OFF >/dev/null
  nice -n 10 cmake --build "build-$ARCH" --target install >/dev/null
}

# Only the decoding half of libwebp (its webpdecoder library); EXIF is
# read by the program from the container itself.
recipe_libwebp() {
  cmake -S . -B "build-$ARCH" -G Ninja "${CROSS[@]}" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$DEPS_PREFIX" -DBUILD_SHARED_LIBS=OFF \
    -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF \
    -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_LIBWEBPMUX=OFF \
    -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF >/dev/null
  nice -n 10 cmake --build "build-$ARCH" --target webpdecoder >/dev/null
  mkdir -p "$DEPS_PREFIX/include/webp" "$DEPS_PREFIX/lib"
  cp src/webp/decode.h src/webp/types.h "$DEPS_PREFIX/include/webp/"
  cp "build-$ARCH/libwebpdecoder.a" "$DEPS_PREFIX/lib/"
}

if [ "$ARCH" = native ]; then
  build_dep dlib recipe_dlib
  exit 0
fi

build_dep libjpeg-turbo recipe_libjpeg_turbo
build_dep libpng1.6 recipe_libpng
build_dep giflib recipe_giflib
build_dep zlib recipe_minizip
build_dep libxml2 recipe_libxml2
build_dep dlib recipe_dlib
build_cached_dep libde265 recipe_libde265
build_cached_dep libheif recipe_libheif
build_cached_dep libwebp recipe_libwebp
