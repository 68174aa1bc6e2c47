#!/bin/bash
# Phone photos of 12 to 200 megapixels from file to preview, natively and
# under Wine, each load in a fresh process so its peak memory is its own;
# three loads each, the files written once natively. The native figures
# come from a build without sanitizers (build/bench), which their
# memory and time would distort. Figures, not a test.
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
bench="$BUILD/bench"
[ -f "$bench/build.ninja" ] || cmake -S "$ROOT" -B "$bench" -G Ninja -DXJ_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$bench" --target big_photo_bench >/dev/null
cmake --build "$WIN_BUILD" --target big_photo_bench >/dev/null
work="$(mktemp -d /tmp/big-photo-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT
wine_env
for mp in ${SIZES:-12 48 50 108 200}; do
  size=$("$bench/tools/big_photo_bench" write "$mp" "$work/$mp.jpg")
  echo "== $mp MP ($size, $(( $(stat -c %s "$work/$mp.jpg") / 1048576 )) MB)"
  for run in 1 2 3; do
    echo "native: $("$bench/tools/big_photo_bench" load "$work/$mp.jpg")"
    echo "Wine:   $("$WINE" "$WIN_BUILD/tools/big_photo_bench.exe" load "Z:$work/$mp.jpg" | tr -d '\r')"
  done
done
