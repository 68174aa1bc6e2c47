#!/bin/bash
# Draws the program's icon: a head-and-shoulders portrait on a blue card
# with a white frame, the way a registration photo looks, at the sizes
# Windows asks for (16 to 256 px). Run again only when the icon should
# change; app.ico is committed.
set -euo pipefail
cd "$(dirname "$0")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Drawn once at 256 px; the small sizes are scaled from it.
convert -size 256x256 xc:none \
  -fill '#1f5fae' -draw 'roundrectangle 16,8 240,248 28,28' \
  -fill '#4a90e2' -draw 'roundrectangle 36,28 220,228 12,12' \
  -fill white -draw 'ellipse 128 104 40 48 0 360' \
  -fill white -draw 'ellipse 128 236 84 72 180 360' \
  -stroke white -strokewidth 10 -fill none -draw 'roundrectangle 36,28 220,228 12,12' \
  "$work/256.png"
for s in 16 24 32 48 64 128; do convert "$work/256.png" -resize "${s}x${s}" "$work/$s.png"; done
convert "$work"/16.png "$work"/24.png "$work"/32.png "$work"/48.png "$work"/64.png "$work"/128.png "$work"/256.png app.ico
identify app.ico
