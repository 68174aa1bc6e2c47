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
# The three trees are configured and compiled side by side; every test
# program too, so a 32-bit lane can run them.
build_tree() {  # DIR [cmake args...]
  local dir="$1"
  shift
  [ -f "$dir/build.ninja" ] || cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_C_COMPILER_LAUNCHER=ccache \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
  cmake --build "$dir"
}

export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
beside native build_tree "$NATIVE_BUILD"
beside win64 build_tree "$WIN_BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-mingw.cmake" -DXJ_ARCH=x86_64
beside win32 build_tree "$WIN32_BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-mingw.cmake" -DXJ_ARCH=i686
wait_beside
