#!/bin/bash
# Installs what the build and the tests need on a Debian 12 machine, then
# builds the Windows libraries Debian does not ship. A second run finds
# everything in place and does nothing.
# Usage: setup.sh [--packages] [MORE-PACKAGES...]; --packages stops once
# the packages and the locale are in place.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
packages_only=0
if [ "${1:-}" = --packages ]; then
  packages_only=1
  shift
fi

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  wine wine64 xvfb x11-utils x11-xserver-utils imagemagick
  fonts-wqy-microhei locales
  nasm dpkg-dev googletest
  libjpeg62-turbo-dev libjpeg-turbo-progs libpng-dev libgif-dev libfreexl-dev
  libminizip-dev libxml2-dev python3-openpyxl zip unzip p7zip-full python3
  libheif-dev libde265-dev libwebp-dev curl
  libz-mingw-w64-dev
  clang libclang-rt-14-dev
  qemu-system-x86 debootstrap
  chromium poppler-utils
)
# Callers that need more (the package's trial needs LibreOffice) name it.
PACKAGES+=("$@")

missing_packages() {
  local p
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

need_root() {
  if [ "$(id -u)" != 0 ]; then
    echo "setup: $1 needs root. Run this command again as root (for example with sudo)." >&2
    exit 1
  fi
}

mkdir -p "$BUILD"
mapfile -t MISSING < <(missing_packages)
if [ "${#MISSING[@]}" -gt 0 ]; then
  need_root "installing ${MISSING[*]}"
  echo "setup: installing ${MISSING[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${MISSING[@]}" >/dev/null
fi

# Without the generated locale Wine falls back to code page 1252.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
  need_root "generating the zh_CN.UTF-8 locale"
  sed -i 's/^# *\(zh_CN.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' >>/etc/locale.gen
  locale-gen >/dev/null
fi

[ "$packages_only" = 0 ] || exit 0
# Each target's libraries, and the Wine prefix, are made side by side.
for arch in x86_64 i686 native; do beside "$arch" scripts/deps.sh "$arch"; done
beside wine scripts/wineprefix.sh
wait_beside
