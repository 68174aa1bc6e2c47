#!/bin/bash
# Draws the two sample portraits the program shows while no student photo
# is loaded: a person before a blue background, captioned 测试照片.
# Run again only when the pictures should change; the JPEGs are committed.
set -euo pipefail
cd "$(dirname "$0")"
FONT="$(fc-match -f '%{file}' 'WenQuanYi Micro Hei')"

draw() {  # OUTPUT WIDTH HEIGHT
  local out="$1" w="$2" h="$3"
  local cx=$((w / 2)) headY=$((h * 36 / 100)) headR=$((w * 17 / 100))
  local shoulderY=$((h * 62 / 100)) neckW=$((w * 9 / 100))
  convert -size "${w}x${h}" gradient:'#4a90e2-#1f5fae' \
    -fill '#2b2b2b' -draw "ellipse $cx $((headY - headR / 3)) $((headR + 6)) $((headR + 12)) 180 360" \
    -fill '#f1c9a5' -draw "rectangle $((cx - neckW)) $((headY + headR - 10)) $((cx + neckW)) $((shoulderY + 10))" \
    -fill '#f5d3b3' -draw "ellipse $cx $headY $headR $((headR * 5 / 4)) 0 360" \
    -fill '#2b2b2b' -draw "ellipse $cx $((headY - headR * 3 / 4)) $((headR + 2)) $((headR / 2)) 180 360" \
    -fill '#20304a' -draw "ellipse $cx $((h + h / 20)) $((w * 46 / 100)) $((h * 42 / 100)) 180 360" \
    -fill white -draw "polygon $((cx - neckW - 8)),$shoulderY $cx,$((shoulderY + h / 7)) $((cx + neckW + 8)),$shoulderY" \
    -font "$FONT" -pointsize $((w / 9)) -fill white -stroke '#1f3f6e' -strokewidth 2 \
    -gravity south -annotate +0+$((h / 25)) '测试照片' \
    -strip -sampling-factor 2x2 -quality 92 "$out"
}

draw sample_a.jpg 500 612
draw sample_b.jpg 482 643
identify sample_a.jpg sample_b.jpg
