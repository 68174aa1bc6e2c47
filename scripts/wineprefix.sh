#!/bin/bash
# Creates the project's Wine prefix once (about 15 s) and keeps its
# settings current; later runs find it ready and do nothing.
set -euo pipefail
source "$(dirname "$0")/common.sh"
wine_env

apply_settings() {
  # With no window manager Wine waits 2 s each time a window hides;
  # managed mode is what causes it.
  "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f || return
  # The interface font 宋体 has half-width Latin letters and digits; a font
  # with the same metrics keeps the layout what it is on Windows.
  local face
  for face in "宋体" "SimSun" "新宋体" "NSimSun"; do
    "$WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d "WenQuanYi Micro Hei Mono" /f || return
  done
}

STAMP="$WINEPREFIX/.ready"
WANTED="$(declare -f apply_settings | md5sum | cut -c1-12)"
[ "$(cat "$STAMP" 2>/dev/null)" = "$WANTED" ] && exit 0
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "wine: creating the prefix $WINEPREFIX"
  # On a slow machine (the 32-bit guest under load) wineboot stops waiting
  # for itself after five minutes and fails while the prefix is still being
  # filled: wait for that to end, since ending the script here would stop it
  # half-way and leave a prefix in which nothing starts.
  DISPLAY= "$WINE" wineboot -i >/dev/null 2>&1 || true
  wineserver -w
fi
apply_settings >/dev/null 2>&1
wineserver -w
echo "$WANTED" >"$STAMP"
