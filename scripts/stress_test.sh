#!/bin/bash
# Runs the whole Windows test suite three times in a row while stress-ng
# keeps both cores busy: a test that passes only on a quiet machine fails
# here. Usage: stress_test.sh [RUNS]
set -euo pipefail
source "$(dirname "$0")/common.sh"

RUNS="${1:-3}"
"$ROOT/scripts/setup.sh" stress-ng
"$ROOT/scripts/build.sh"

start_wine_session
STRESS_PID=""
trap '[ -n "$STRESS_PID" ] && kill "$STRESS_PID" 2>/dev/null; end_wine_session' EXIT

stress-ng --cpu "$(nproc)" --cpu-method matrixprod --timeout 0 --quiet &
STRESS_PID=$!

status=0
for run in $(seq "$RUNS"); do
  start=$(date +%s)
  if ctest --test-dir "$WIN_BUILD" --output-on-failure; then result=passed; else result=FAILED; status=1; fi
  echo "== stress run $run of $RUNS: $result in $(($(date +%s) - start)) s"
done
exit $status
