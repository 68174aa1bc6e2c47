#!/bin/bash
# Screenshots of the real program for the guide, taken under Wine on a
# virtual display: builds the program and tools/guide/guide_shots.cpp,
# drives the program through a day's work and writes PNG files into
# OUT_DIR (default build/guide/使用说明图片). scripts/package.sh runs it, so
# the guide always shows the window as it is.
set -euo pipefail
source "$(dirname "$0")/common.sh"
OUT="${1:-$BUILD/guide/使用说明图片}"

cmake --build "$WIN_BUILD" --target xjzp guide_shots >/dev/null
"$ROOT/scripts/wineprefix.sh" >/dev/null
raw="$(mktemp -d)"
trap 'rm -rf "$raw"; stop_display' EXIT
ensure_display
wine_env
# A class of twelve, written by LibreOffice; the portrait drawn for samples.
"$WINE" "$WIN_BUILD/tools/guide_shots.exe" "Z:$raw" \
  "Z:$ROOT/tests/fixtures/workbooks/clean_class_lo.xls" "Z:$ROOT/assets/samples/sample_b.jpg"
mkdir -p "$OUT"
rm -f "$OUT"/*.png
for bmp in "$raw"/*.bmp; do
  convert "$bmp" "$OUT/$(basename "${bmp%.bmp}").png"
done
echo "guide_shots: $(ls "$OUT" | wc -l) screenshots in $OUT"
