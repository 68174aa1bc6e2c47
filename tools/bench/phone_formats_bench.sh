#!/bin/bash
# HEIC as a phone writes it (a grid of 512 x 512 HEVC tiles) at 12 and 48
# megapixels, and a 12-megapixel WebP, from file to preview, natively and
# under Wine (x86_64), each load in a fresh process so its peak memory is
# its own. The pictures are made from big_photo_bench's photo-like JPEG
# with Debian's encoders (libheif-examples, webp). Figures, not a test.
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
bench="$BUILD/bench"
[ -f "$bench/build.ninja" ] || cmake -S "$ROOT" -B "$bench" -G Ninja -DXJ_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$bench" --target big_photo_bench >/dev/null
cmake --build "$WIN_BUILD" --target big_photo_bench >/dev/null
work="$(mktemp -d /tmp/phone-formats-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT
wine_env

# heic MEGAPIXELS OUT: the photo cut into 512-pixel tiles (edge tiles
# padded), each coded alone, joined into one grid picture.
heic() {
  local size w h cols rows r c
  size=$("$bench/tools/big_photo_bench" write "$1" "$work/src.jpg")
  w=${size%x*} h=${size#*x}
  cols=$(( (w + 511) / 512 )) rows=$(( (h + 511) / 512 ))
  tiles=()
  for ((r = 0; r < rows; r++)); do
    for ((c = 0; c < cols; c++)); do
      convert "$work/src.jpg" -crop "512x512+$((c * 512))+$((r * 512))" +repage -background black \
        -extent 512x512 "$work/t.png"
      heif-enc -q 50 -o "$work/t_${r}_$c.heic" "$work/t.png" >/dev/null
      tiles+=("$work/t_${r}_$c.heic")
    done
  done
  python3 "$ROOT/tests/fixtures/pictures/heif_grid.py" "$2" "$cols" "$rows" "$w" "$h" 0 "${tiles[@]}"
  rm -f "${tiles[@]}"
  echo "$size"
}

run() {
  echo "== $1 ($2, $(( $(stat -c %s "$3") / 1024 )) KB)"
  for _ in 1 2 3; do
    echo "native: $("$bench/tools/big_photo_bench" load "$3")"
    echo "Wine:   $("$WINE" "$WIN_BUILD/tools/big_photo_bench.exe" load "Z:$3" | tr -d '\r')"
  done
}

# 4032 x 3024 and 8064 x 6048, as phones take them.
size=$(heic 12.192768 "$work/12.heic")
run "HEIC 12 MP" "$size" "$work/12.heic"
size=$(heic 48.771072 "$work/48.heic")
run "HEIC 48 MP" "$size" "$work/48.heic"
size=$("$bench/tools/big_photo_bench" write 12.192768 "$work/src.jpg")
cwebp -quiet -q 80 "$work/src.jpg" -o "$work/12.webp"
run "WebP 12 MP" "$size" "$work/12.webp"
