# Paths and environment shared by the project's scripts (sourced, not run).
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build"
DEPS="$BUILD/deps"               # Windows libraries built from Debian sources
# The libraries deps.sh builds, built once per machine and kept outside
# every clone (deps.sh build_dep).
DEPS_CACHE="${XJ_DEPS_CACHE:-/var/cache/xjzp-deps}"
NATIVE_BUILD="$BUILD/native"
WIN_BUILD="$BUILD/win64"         # the build that runs and is tested here
WIN32_BUILD="$BUILD/win32"       # the same program for 32-bit Windows
# 32-bit programs cannot run on this kind of machine, so Wine runs the
# 64-bit build; the i686 build runs in the 32-bit guest (guest32.sh), whose
# Wine prefix is kept in the guest's own image.
if [ -f /etc/xjzp-guest32 ]; then
  WINE=/usr/lib/wine/wine
  WINE_PREFIX_DIR=/var/lib/xjzp/wine32
  WINE_ARCH=win32
else
  WINE=/usr/lib/wine/wine64
  WINE_PREFIX_DIR="$BUILD/wine"
  WINE_ARCH=win64
fi

# beside LABEL COMMAND [ARG...] starts COMMAND in the background, each line
# of its output headed by [LABEL]; wait_beside waits for every one started
# and fails when any failed. On two cores, work that spends minutes on one
# (fetching, unpacking, configuring, linking, waiting for a window) leaves
# the other to the work beside it.
BESIDE_PIDS=()
beside() {
  local label="$1"
  shift
  ("$@" 2>&1 | sed -u "s/^/[$label] /") &
  BESIDE_PIDS+=($!)
}
wait_beside() {
  local pid failed=0
  for pid in "${BESIDE_PIDS[@]}"; do wait "$pid" || failed=1; done
  BESIDE_PIDS=()
  return $failed
}

# Wine in a Chinese locale (code page 936), in the project's own prefix.
# Only for commands that run Wine: apt and perl must not see the locale
# before it is generated.
wine_env() {
  export WINEPREFIX="$WINE_PREFIX_DIR"
  export WINEARCH="$WINE_ARCH"
  export WINEDEBUG="${WINEDEBUG:--all}"
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export LANG=zh_CN.UTF-8
  unset LC_ALL
}

# Starts Xvfb when no display is attached; sets XVFB_PID (empty when a
# display was already there). Xvfb picks a free display number itself and
# says which once it is ready (-displayfd), so servers started side by side
# (ctest's shards) never take the same one.
XVFB_PID=""
ensure_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return; fi
  local said n
  said="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$said" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 600); do
    n="$(cat "$said")"
    if [ -n "$n" ]; then
      rm -f "$said"
      export DISPLAY=":$n"
      return
    fi
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$said"
  echo "could not start Xvfb" >&2
  exit 1
}

stop_display() {
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
}

# One Wine server for the whole script, on a virtual display when none is
# attached, ended with the script: every program run under it starts
# faster. Wine's own services start with the first program and keep its
# output open, so they start here, away from the callers' pipes.
start_wine_session() {
  ensure_display
  wine_env
  trap end_wine_session EXIT
  wineserver -p
  "$WINE" wineboot >/dev/null 2>&1 </dev/null
}

end_wine_session() {
  wineserver -k 2>/dev/null || true
  stop_display
}

# The person-segmentation model's npm package, at one version, and the
# sum of its packed archive.
SEGMENTATION_PACKAGE="@mediapipe/selfie_segmentation@0.1.1675465747"
SEGMENTATION_SHA256=7767b33eaa68990ee06c28bbb89f39a13a47ebb07ff0f1fd4947d9e817bb9bf9
