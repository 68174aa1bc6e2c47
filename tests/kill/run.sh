#!/bin/bash
# The kill test: the real program killed at each of its writes and at
# moments spread over every operation that writes, then started again and
# what is left checked (tests/kill/kill_test.cpp); the archives it made are
# then held against unzip, zipinfo, Python's zipfile and 7-Zip. About half an
# hour on a two-core machine (longer while it is busy), so the test command
# leaves it out.
# Usage: tests/kill/run.sh [GTEST_FILTER]     (XJ_KILL_SEED=N for other moments)
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"

"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh"

start_wine_session

status=0
"$WINE" "$WIN_BUILD/tests/kill/kill_tests.exe" --gtest_filter="${1:-*}" || status=1
for archive in "$WIN_BUILD"/artifacts/kill_*_archive.zip; do
  [ -e "$archive" ] || continue
  "$ROOT/tests/e2e/check_archive.sh" "$archive" "${archive%.zip}.names" || status=1
done
exit $status
