#!/bin/bash
# Writes 许可.txt: the licence texts of every library the program carries,
# each with the Debian source package (name and version) its source comes
# from. The texts are the source packages' own debian/copyright files,
# taken from the archive when the package is built, so no third-party
# text is kept in the clone. Usage: licences.sh OUTPUT
set -euo pipefail
source "$(dirname "$0")/common.sh"
source "$ROOT/scripts/debsrc.sh"
OUTPUT="${1:?output file}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# Library, then the source package it is built from and, for a package
# taken from a newer release, that release.
LIBRARIES=(
  "libjpeg-turbo (JPEG)|libjpeg-turbo"
  "libpng (PNG)|libpng1.6"
  "giflib (GIF)|giflib"
  "zlib|libz-mingw-w64"
  "minizip (zip)|zlib"
  "libxml2 (XML)|libxml2"
  "dlib (face finding)|dlib"
  "libheif (HEIC/HEIF)|libheif"
  "libde265 (HEVC)|libde265"
  "libwebp (WebP)|libwebp"
  "OpenCV (person segmentation)|opencv|trixie"
  "FlatBuffers (OpenCV's model reader)|flatbuffers|trixie"
  "mingw-w64 runtime and winpthreads|mingw-w64"
)

# The debian/copyright of a source package's newest version whose Debian
# tarball the archive serves (a mirror may list a security update before
# it serves it); prints the version taken.
copyright_of() {
  local pkg="$1" v uri name sum
  debsrc_select
  for v in $(debsrc_versions "$pkg"); do
    while read -r uri name _ sum; do
      case "$name" in *.debian.tar.*) ;; *) continue ;; esac
      uri="${uri//\'/}"
      curl -fsS -o "$WORK/$name" "$uri" 2>/dev/null || continue
      [ "$(sha256sum "$WORK/$name" | cut -d' ' -f1)" = "${sum#SHA256:}" ] || continue
      tar -xOf "$WORK/$name" debian/copyright >"$WORK/$pkg.copyright" || continue
      echo "$v"
      return 0
    done < <(apt-get "${APT_OPTS[@]}" source --print-uris -qq "$pkg=$v" 2>/dev/null)
  done
  # Not served: the same file as an installed binary package of that
  # source carries it.
  local bin source version
  while read -r bin source version; do
    [ "${source%% *}" = "$pkg" ] && [ -f "/usr/share/doc/$bin/copyright" ] || continue
    cp "/usr/share/doc/$bin/copyright" "$WORK/$pkg.copyright"
    echo "$version"
    return 0
  done < <(dpkg-query -W -f='${Package} ${source:Package} ${source:Version}\n' 2>/dev/null)
  echo "licences: no copyright file for $pkg" >&2
  return 1
}

{
  printf '本软件包含下列程序库。各库的许可原文如下，源码可从 Debian 的同名源码包取得。\r\n\r\n'
  for entry in "${LIBRARIES[@]}"; do
    IFS='|' read -r library pkg suite <<<"$entry"
    version="$(DEBSRC_SUITE="$suite" copyright_of "$pkg")"
    printf '==============================================================================\r\n'
    printf '%s\r\nDebian 源码包：%s %s\r\n\r\n' "$library" "$pkg" "$version"
    sed 's/$/\r/' "$WORK/$pkg.copyright"
    printf '\r\n'
  done
  printf '==============================================================================\r\n'
  printf '人像分割模型 selfie_segmentation.tflite\r\nnpm 包：%s，许可：Apache License 2.0，原文如下。\r\n\r\n' \
    "$SEGMENTATION_PACKAGE"
  sed 's/$/\r/' /usr/share/common-licenses/Apache-2.0
} >"$OUTPUT"
