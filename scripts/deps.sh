#!/bin/bash
# Usage: deps.sh ARCH (x86_64, i686 or native)
# Builds, for Windows on ARCH, the libraries Debian ships only natively, from
# Debian's own source packages; "native" builds only dlib and OpenCV, for
# the core's native tests. Each library is built once per machine and
# rebuilt only when its source version, its recipe or its patches change.
set -euo pipefail
source "$(dirname "$0")/common.sh"
source "$ROOT/scripts/debsrc.sh"

ARCH="${1:-x86_64}"
DEPS_PREFIX="$DEPS/$ARCH"
TOOLCHAIN="$ROOT/cmake/toolchain-mingw.cmake"
CROSS=(-DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DXJ_ARCH="$ARCH")
[ "$ARCH" = native ] && CROSS=()
mkdir -p "$DEPS_PREFIX"

# Changes to upstream sources are patch files, applied in order:
# scripts/patches/SOURCE-PACKAGE/NNNN-what.patch, each headed by why it is
# made and the source version it was made against.
PATCHES="$ROOT/scripts/patches"

# apply_patches SOURCE-PACKAGE, in its unpacked source tree. Each patch must
# apply exactly (moved lines allowed); one that does not stops the whole
# build before anything is compiled.
apply_patches() {
  local pkg="$1" patch out version
  for patch in "$PATCHES/$pkg"/*.patch; do
    [ -f "$patch" ] || continue
    if ! out="$(patch -p1 --forward --batch --fuzz=0 --dry-run <"$patch" 2>&1)"; then
      version="$(sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' debian/changelog 2>/dev/null)"
      printf '%s\n' "$out" >&2
      echo "deps: ${patch#"$ROOT/"} does not apply to $pkg ${version:-?}; update the patch" >&2
      exit 1
    fi
    patch -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch --silent <"$patch"
  done
}

# recipe_hash SOURCE-PACKAGE RECIPE-FUNCTION: the recipe as bash reads it
# (comments left out) and the package's patches without their headers.
# Without patches it is the recipe's alone, as before the patches had files
# of their own, so those libraries keep their keys.
recipe_hash() {
  local patch
  {
    declare -f "$2"
    for patch in "$PATCHES/$1"/*.patch; do
      if [ -f "$patch" ]; then
        echo "${patch##*/}"
        sed -n '/^\(---\|diff\) /,$p' "$patch"
      fi
    done
  } | md5sum | cut -c1-12
}

# build_dep SOURCE-PACKAGE RECIPE-FUNCTION [SUITE]: the recipe installs into
# $DEPS_PREFIX as usual, but runs once per machine: its result is kept
# under $DEPS_CACHE, keyed by the source version, the recipe and the
# package's patches, and each clone (CI's among them) copies it from there
# in a second. SUITE takes the source from that newer release.
build_dep() {
  local pkg="$1" recipe="$2" DEBSRC_SUITE="${3:-}" hash version key cached
  hash="$(recipe_hash "$pkg" "$recipe")"
  # The archive is asked for a newer version once a day.
  [ -n "$(find "$DEPS_PREFIX" -maxdepth 1 -name ".cached-$pkg-[0-9]*-$hash" -mmin -1440)" ] && return
  version="$(debsrc_version "$pkg")"
  [ -n "$version" ] || { echo "deps: the archive lists no source of $pkg" >&2; exit 1; }
  key="$version-$hash"
  if [ -f "$DEPS_PREFIX/.cached-$pkg-$key" ]; then
    touch "$DEPS_PREFIX/.cached-$pkg-$key"
    return
  fi
  cached="$DEPS_CACHE/$ARCH/$pkg/$key"
  [ -f "$cached/.done" ] || build_into_cache "$pkg" "$recipe" "$cached"
  # Its mark's age is the key's last use (a day's precision).
  [ -n "$(find "$cached/.done" -mmin -1440)" ] || touch "$cached/.done"
  # What the clone holds of an earlier key goes first, so no file outlives
  # its version.
  local old
  for old in "$DEPS_PREFIX/.cached-$pkg-"[0-9]*; do
    [ -f "$old" ] && (cd "$DEPS_PREFIX" && xargs -r -d '\n' rm -f <"$old")
    rm -f "$old"
  done
  rm -f "$DEPS_PREFIX/.built-$pkg-"*
  # Copied as new files: a key built before the clone's last link must
  # still be newer than it.
  cp -dR --preserve=mode "$cached/prefix/." "$DEPS_PREFIX/"
  (cd "$cached/prefix" && find . ! -type d) >"$DEPS_PREFIX/.cached-$pkg-$key"
}

# build_into_cache SOURCE-PACKAGE RECIPE-FUNCTION FOLDER: fetches, patches
# and builds in a fresh FOLDER, marked done only once the recipe has
# finished. One build per package and architecture at a time on the
# machine; a second run waits for it and takes its result.
build_into_cache() {
  local pkg="$1" recipe="$2" cached="$3" lock dir
  mkdir -p "${cached%/*}"
  exec {lock}>"${cached%/*}/.lock"
  flock "$lock"
  if [ ! -f "$cached/.done" ]; then
    echo "deps: building $pkg for $ARCH (kept in $DEPS_CACHE)"
    local began=$SECONDS
    rm -rf "$cached"
    mkdir -p "$cached/src"
    (cd "$cached/src" && debsrc_fetch "$pkg") || { echo "deps: could not fetch the source of $pkg" >&2; exit 1; }
    dir="$(find "$cached/src" -mindepth 1 -maxdepth 1 -type d | head -1)"
    [ -n "$dir" ] || { echo "deps: the source of $pkg did not unpack" >&2; exit 1; }
    (
      cd "$dir"
      apply_patches "$pkg"
      DEPS_PREFIX="$cached/prefix"
      mkdir -p "$DEPS_PREFIX"
      "$recipe"
    )
    rm -rf "$cached/src"
    touch "$cached/.done"
    echo "deps: $pkg for $ARCH built in $((SECONDS - began)) s"
    # Builds of other keys that stopped halfway go, and keys a month unused.
    local entry
    for entry in "${cached%/*}"/*/; do
      entry="${entry%/}"
      [ "$entry" != "$cached" ] || continue
      if [ ! -f "$entry/.done" ] || [ -n "$(find "$entry/.done" -mtime +30)" ]; then
        rm -rf "$entry"
      fi
    done
  fi
  exec {lock}>&-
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
# tarball and is installed beside the library for the program's resources,
# dlib's example faces and their annotations beside it for the face tests.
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
  mkdir -p "$DEPS_PREFIX/include/dlib" "$DEPS_PREFIX/lib" "$DEPS_PREFIX/share/dlib/faces"
  (cd dlib && find . -name '*.h' -print0 | xargs -0 cp --parents -t "$DEPS_PREFIX/include/dlib/")
  cp "build-$ARCH/config.h" "build-$ARCH/revision.h" "$DEPS_PREFIX/include/dlib/"
  (cd "build-$ARCH" && "$ar" rcs "$DEPS_PREFIX/lib/libdlib.a" "${objects[@]}")
  cp dlib-models/shape_predictor_5_face_landmarks.dat "$DEPS_PREFIX/share/dlib/"
  cp examples/faces/* "$DEPS_PREFIX/share/dlib/faces/"
}

# Phones' pictures: HEIC (HEVC stills, libheif over libde265) and WebP.
# Decoders only, static, without tools, examples, encoders or plugin
# loading. libde265 locks with Windows' slim locks (scripts/patches/libde265).
recipe_libde265() {
  cmake -S . -B "build-$ARCH" -G Ninja "${CROSS[@]}" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$DEPS_PREFIX" -DBUILD_SHARED_LIBS=OFF \
    -DENABLE_SDL=OFF -DENABLE_DECODER=OFF -DENABLE_ENCODER=OFF >/dev/null
  nice -n 10 cmake --build "build-$ARCH" --target install >/dev/null
}

# libde265 is found in the arch's prefix, where build_dep has put it. No
# libde265 worker thread, and a grid's tiles taken in turn by a few threads
# (scripts/patches/libheif).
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

# OpenCV's dnn module, to run the person-segmentation model, from trixie:
# bookworm's OpenCV cannot read TFLite models. Only core, imgproc and dnn,
# static, without protobuf (so without the other model formats), GUI,
# video, OpenCL or parallel libraries, and with SSE2 as the only
# instruction set, which every PC a school runs has. Debian strips the
# bundled flatbuffers and builds without TFLite; the importer gets trixie's
# flatbuffers headers instead (scripts/patches/opencv lets their revision
# pass). Of dnn's layers only those the segmentation model's net is made
# of are built (OPENCV_DNN_LAYERS, scripts/patches/opencv): a model that
# needs another shows as "Can't create layer" when the net is read, and
# the layer's source is then added here.
recipe_opencv() {
  local dnn_layers="convolution_layer;elementwise_layers;eltwise_layer;pooling_layer;resize_layer;blank_layer;const_layer;layers_common;not_implemented_layer"
  mkdir -p ../flatbuffers
  (cd ../flatbuffers && DEBSRC_SUITE=trixie debsrc_fetch flatbuffers)
  local fb
  fb="$(find ../flatbuffers -mindepth 1 -maxdepth 1 -type d | head -1)"
  mkdir -p 3rdparty/flatbuffers
  cp -r "$fb/include" 3rdparty/flatbuffers/
  cp "$fb/LICENSE" 3rdparty/flatbuffers/LICENSE.txt
  local zlib=() cpu=() size=()
  [ "$ARCH" = native ] || zlib=(-DZLIB_INCLUDE_DIR="/usr/$ARCH-w64-mingw32/include" -DZLIB_LIBRARY="/usr/$ARCH-w64-mingw32/lib/libz.a")
  # For Windows every function in a section of its own, so the program's
  # link keeps only what it uses, and no tracing hooks: the schools' 32-bit
  # program grows by less than 8 MB.
  [ "$ARCH" = native ] || size=(-DCMAKE_C_FLAGS="-ffunction-sections -fdata-sections"
    -DCMAKE_CXX_FLAGS="-ffunction-sections -fdata-sections" -DCV_TRACE=OFF)
  # OpenCV knows 32-bit x86 only by lower-case names, and the toolchain
  # says X86: told directly, so SSE2 is its baseline there too.
  [ "$ARCH" = i686 ] && cpu=(-DOPENCV_SKIP_SYSTEM_PROCESSOR_DETECTION=ON -DX86=1)
  # -O2, as the program itself is built: CMake's -O3 lengthens a fresh
  # machine's longest build. Precompiled headers take two fifths off its
  # compile time; OpenCV turns them off when it uses ccache, which a build
  # made once per machine has no use for.
  cmake -S . -B "build-$ARCH" -G Ninja "${CROSS[@]}" "${zlib[@]}" "${cpu[@]}" "${size[@]}" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_INSTALL_PREFIX="$DEPS_PREFIX" -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_LIST=core,imgproc,dnn -DBUILD_TESTS=OFF -DBUILD_PERF_TESTS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_opencv_apps=OFF -DBUILD_DOCS=OFF -DBUILD_JAVA=OFF -DBUILD_opencv_python3=OFF -DBUILD_ZLIB=OFF \
    -DWITH_PROTOBUF=OFF -DWITH_FLATBUFFERS=ON -DOPENCV_DNN_TFLITE=ON -DOPENCV_DNN_OPENCL=OFF \
    -DOPENCV_DNN_LAYERS="$dnn_layers" \
    -DWITH_OPENCL=OFF -DWITH_IPP=OFF -DWITH_ITT=OFF -DWITH_EIGEN=OFF -DWITH_LAPACK=OFF -DWITH_OPENMP=OFF \
    -DWITH_TBB=OFF -DWITH_VULKAN=OFF -DWITH_CUDA=OFF -DWITH_ADE=OFF -DWITH_OPENVINO=OFF -DWITH_WEBNN=OFF \
    -DWITH_WIN32UI=OFF -DWITH_GTK=OFF -DWITH_QT=OFF -DWITH_DSHOW=OFF -DWITH_MSMF=OFF -DWITH_FFMPEG=OFF \
    -DWITH_GSTREAMER=OFF -DWITH_1394=OFF -DWITH_V4L=OFF -DWITH_VA=OFF -DWITH_VA_INTEL=OFF \
    -DWITH_JPEG=OFF -DWITH_PNG=OFF -DWITH_TIFF=OFF -DWITH_WEBP=OFF -DWITH_OPENJPEG=OFF -DWITH_JASPER=OFF \
    -DWITH_OPENEXR=OFF -DWITH_AVIF=OFF -DWITH_SPNG=OFF -DWITH_GDAL=OFF -DWITH_GDCM=OFF -DWITH_IMGCODEC_HDR=OFF \
    -DBUILD_opencv_python_bindings_generator=OFF -DBUILD_opencv_python_tests=OFF -DOPENCV_PYTHON_SKIP_DETECTION=ON \
    -DCPU_BASELINE=SSE2 -DCPU_DISPATCH= -DENABLE_PRECOMPILED_HEADERS=ON -DENABLE_CCACHE=OFF -DOPENCV_GENERATE_PKGCONFIG=OFF \
    -DOPENCV_LIB_INSTALL_PATH=lib -DOPENCV_3P_LIB_INSTALL_PATH=lib -DOPENCV_INCLUDE_INSTALL_PATH=include \
    -DOPENCV_CONFIG_INSTALL_PATH=lib/cmake/opencv4 -DOPENCV_OTHER_INSTALL_PATH=share/opencv4 \
    -DINSTALL_CREATE_DISTRIB=OFF >/dev/null
  nice -n 10 cmake --build "build-$ARCH" --target install >/dev/null
  # Windows builds carry the version in the name (opencv_dnn4100); one
  # name for every target.
  local lib
  for lib in "$DEPS_PREFIX"/lib/libopencv_*[0-9].a; do
    [ -e "$lib" ] && mv "$lib" "$(echo "$lib" | sed 's/[0-9]*\.a$/.a/')"
  done
  [ -f "$DEPS_PREFIX/lib/libopencv_dnn.a" ]
}

# The person-segmentation model: MediaPipe's selfie segmentation, taken
# from its npm package at one version and checked against a known sum.
fetch_segmentation_model() {
  local model="$DEPS_PREFIX/share/segmentation/selfie_segmentation.tflite" work
  [ -f "$model" ] && return
  work="$(mktemp -d)"
  (cd "$work" && npm pack --silent "$SEGMENTATION_PACKAGE" >/dev/null)
  [ "$(sha256sum "$work"/*.tgz | cut -d' ' -f1)" = "$SEGMENTATION_SHA256" ] || { echo "deps: $SEGMENTATION_PACKAGE does not match its sum" >&2; exit 1; }
  tar -xzf "$work"/*.tgz -C "$work"
  mkdir -p "$(dirname "$model")"
  cp "$work/package/selfie_segmentation.tflite" "$model"
  rm -rf "$work"
}

build_dep opencv recipe_opencv trixie
fetch_segmentation_model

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
build_dep libde265 recipe_libde265
build_dep libheif recipe_libheif
build_dep libwebp recipe_libwebp
