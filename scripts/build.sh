#!/bin/bash
# Builds the native core with its tests (sanitizers on), the Windows
# program with its tests for x86_64, and the same program with its tests
# for i686.
# Only what changed is rebuilt.
set -euo pipefail
source "$(dirname "$0")/common.sh"

# Compiled objects are kept outside the clone by ccache, with paths taken
# relative to the checkout (and the compile folder left out of the debug
# information's hash), so a fresh clone (CI's) or a second worktree
# compiles only what differs.
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1 CCACHE_DIR="${CCACHE_DIR:-/var/cache/xjzp-ccache}" CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
configure() {  # DIR [cmake args...]
  local dir="$1"
  shift
  [ -f "$dir/build.ninja" ] || cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_C_COMPILER_LAUNCHER=ccache \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
}

configure "$NATIVE_BUILD"
configure "$WIN_BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-mingw.cmake" -DXJ_ARCH=x86_64
configure "$WIN32_BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-mingw.cmake" -DXJ_ARCH=i686
cmake --build "$NATIVE_BUILD"
cmake --build "$WIN_BUILD"
# Every test program too, so a 32-bit lane can run them.
cmake --build "$WIN32_BUILD"
