#!/bin/bash
# Runs a GoogleTest program's suites under Wine, on a display and in a Wine
# prefix of its own, so ctest can run several such shards side by side:
# each shard's windows, message boxes and Wine server are its own, and
# neither sees the other's. The shards take whole suites from one list,
# the longest first, until it is empty: a fixed split once left one shard
# running alone for eleven minutes, and a long suite taken last leaves the
# other shard idle while it runs.
# Usage: wine-shard.sh INDEX QUEUE PROGRAM [ARG...]; QUEUE names the list's
# file, removed before each run (the first shard to find it missing
# writes it). XJ_E2E_SUITE_TIMES may name the suites' times of another run
# (lines "shard N SUITE. SECONDS s"), by which the list is ordered.
set -euo pipefail
source "$(dirname "$0")/common.sh"
index="$1" queue="$2" program="$3"
shift 3

# A copy of the ready prefix (its settings and font replacements), made
# again when that one changes.
ready="$WINE_PREFIX_DIR"
WINE_PREFIX_DIR="$ready-shard$index"
if [ "$(cat "$WINE_PREFIX_DIR/.ready" 2>/dev/null)" != "$(cat "$ready/.ready")" ]; then
  rm -rf "$WINE_PREFIX_DIR" "$WINE_PREFIX_DIR.part"
  cp -a "$ready" "$WINE_PREFIX_DIR.part"
  mv "$WINE_PREFIX_DIR.part" "$WINE_PREFIX_DIR"
fi

unset DISPLAY
start_wine_session

# The suites, the longest in the given times first; a suite they lack
# comes before them all (it may be long), the one with most tests first.
list_suites() {
  "$WINE" "$program" --gtest_list_tests | tr -d '\r' |
    awk -v timesFile="${XJ_E2E_SUITE_TIMES:-}" '
      BEGIN { while (timesFile != "" && (getline line < timesFile) > 0) { split(line, f, " "); took[f[3]] = f[4] } }
      /^[^ ]/ { suite = $1; next }
      /^  / { count[suite]++ }
      END { for (s in count) print (s in took ? took[s] : 1e9), count[s], s }' |
    sort -k1,1gr -k2,2nr -k3,3 | cut -d' ' -f3
}

# The next suite nobody has taken; nothing when none is left.
take_suite() {
  (
    flock 9
    if [ ! -e "$queue" ]; then
      list_suites >"$queue.part"
      if [ ! -s "$queue.part" ]; then
        echo "wine-shard: $program lists no tests" >&2
        return 1
      fi
      mv "$queue.part" "$queue"
    fi
    head -n 1 "$queue"
    sed -i 1d "$queue"
  ) 9>"$queue.lock"
}

status=0
# Each suite's time goes to the log beside the list, read when the lane's
# length is weighed (ctest shows a passing shard's output to nobody).
while suite="$(take_suite)" && [ -n "$suite" ]; do
  echo "== shard $index: $suite"
  began=$SECONDS
  "$WINE" "$program" "$@" --gtest_filter="$suite*" || status=1
  echo "shard $index $suite $((SECONDS - began)) s" >>"$queue.times"
done
# A list that could not be made fails the shard.
take_suite >/dev/null || status=1
exit $status
