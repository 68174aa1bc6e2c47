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
  DISPLAY= "$WINE" wineboot -i >/dev/null 2>&1
  # On a slow machine wineboot gives up waiting and returns while the
  # prefix is still being filled; settings written then are lost.
  wineserver -w
fi
# On a starved machine wineboot can stop waiting for itself and leave the
# prefix without some of its DLLs (nothing then starts): updating it once
# puts them in.
if ! apply_settings >/dev/null 2>&1; then
  "$WINE" wineboot -u >/dev/null 2>&1
  wineserver -w
  apply_settings >/dev/null 2>&1
fi
wineserver -w
echo "$WANTED" >"$STAMP"
