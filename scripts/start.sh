#!/bin/bash
# Installs what is missing, builds, and starts the program under Wine with
# the Chinese system code page. Without a display it starts a virtual one,
# takes a screenshot of the main window, prints its path and ends.
set -euo pipefail
source "$(dirname "$0")/common.sh"

"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh" >/dev/null

# The program keeps its settings and photos beside itself: give it a
# folder of its own.
RUN_DIR="$BUILD/run"
mkdir -p "$RUN_DIR"
cp -u "$WIN_BUILD/src/xjzp.exe" "$RUN_DIR/"
# The blank class template beside it, as in the package; a filled one stays.
[ -f "$RUN_DIR/数据模板.xls" ] || cp "$ROOT/assets/template/数据模板.xls" "$RUN_DIR/"

# The demo bulletin server, so that the first start shows an announcement
# and an ad link; a server already on the port is left to answer.
"$ROOT/tools/bulletin/bulletin_server.py" >/dev/null 2>&1 &
SERVER_PID=$!
stop_server() { kill "$SERVER_PID" 2>/dev/null || true; }
for _ in $(seq 50); do
  python3 -c 'import socket; socket.create_connection(("127.0.0.1", 8231), 0.1)' 2>/dev/null && break
  sleep 0.1
done

wine_env
cd "$RUN_DIR"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  trap stop_server EXIT
  "$WINE" xjzp.exe
  exit
fi

ensure_display
trap 'wineserver -k 2>/dev/null || true; stop_display; stop_server' EXIT
"$WINE" xjzp.exe >/dev/null 2>&1 &
window=""
for _ in $(seq 300); do
  # The main window: the program's one window at least its design's 680
  # pixels wide (its size follows the screen's scale and a size kept from
  # the last run).
  window="$(xwininfo -root -tree 2>/dev/null | awk '/"xjzp.exe"/ {
    for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) { split($i, size, "x"); if (size[1] + 0 >= 680) { print $1; exit } } }')"
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "start: the main window did not appear" >&2; exit 1; }
sleep 1  # let every control paint
SHOT="$BUILD/screenshots/main_window.png"
mkdir -p "$(dirname "$SHOT")"
import -window "$window" "$SHOT"
echo "No display attached: the program ran on a virtual one. Screenshot of its main window:"
echo "$SHOT"
