#!/bin/bash
# Packing 3,000 photos of 30 KB (about 92 MB): Info-ZIP's zip -0 -r and the
# program's packaging under Wine, taken in turns in the same run, each after
# a sync so that neither pays for the other's writes. Figures, not a test.
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
work="$(mktemp -d /tmp/pack-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/images"
python3 - "$work/images" <<'PY'
import os, sys
for i in range(3000):
    with open(os.path.join(sys.argv[1], "44010120100%05d.jpg" % i), "wb") as f:
        f.write(b"\xff\xd8\xff\xe0" + os.urandom(30 * 1024 - 4))
PY
wine_env
zips=() ours=()
for run in 1 2 3 4 5 6 7; do
  rm -f "$work/zip.zip" "$work/ours.zip"
  sync
  start=$(date +%s%N)
  (cd "$work" && zip -0 -r -q zip.zip images)
  zips+=($(( ($(date +%s%N) - start) / 1000000 )))
  sync
  ours+=($("$WINE" "$WIN_BUILD/tools/pack_bench.exe" "Z:$work/images" "Z:$work/ours.zip" | tr -d '\r'))
done
median() { printf '%s\n' "$@" | sort -n | sed -n 4p; }
echo "zip -0 -r:              ${zips[*]} ms, median $(median "${zips[@]}") ms"
echo "PackFolder under Wine:  ${ours[*]} ms, median $(median "${ours[@]}") ms"
unzip -tq "$work/ours.zip"
