#!/bin/bash
# The roster's figures in one run under Wine: 导入模板 of 50, 5,000 and
# 50,000 rows (templates written by the test workbook writer, and the
# LibreOffice ones when build/rosters holds them) and the one-click check
# of 50 and 3,000 students, then a class of 50 taken apart
# (small_class_bench). With another build of the program given, every
# figure is taken for it too, right after ours, side by side.
# Usage: tools/bench/roster_bench.sh [OTHER/xjzp.exe]
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
wine_env
ensure_display
trap stop_display EXIT
other="${1:-}"
[ -z "$other" ] || other="Z:$(realpath "$other" | tr / '\\')"

run() {  # LABEL BENCH ARGS...
  local label="$1"
  shift
  printf '%-9s ' "$label"
  XJ_PROGRAM_UNDER_TEST= "$WINE" "$@" | tr -d '\r'
  if [ -n "$other" ]; then
    printf '%-9s ' "other"
    XJ_PROGRAM_UNDER_TEST="$other" "$WINE" "$@" | tr -d '\r'
  fi
}

for rows in 50 5000 50000; do run "this" "$WIN_BUILD/tools/import_bench.exe" "$rows"; done
for rows in 5000 50000; do
  f="$BUILD/rosters/roster$rows.xls"
  [ -f "$f" ] && run "this" "$WIN_BUILD/tools/import_bench.exe" "Z:$f" "$rows"
done
for students in 50 3000; do run "this" "$WIN_BUILD/tools/check_bench.exe" "$students"; done
run "this" "$WIN_BUILD/tools/small_class_bench.exe" 50
