#!/bin/bash
# Runs one shard of a GoogleTest program under Wine, on a display and in a
# Wine prefix of its own, so ctest can run the shards side by side: each
# shard's windows, message boxes and Wine server are its own, and neither
# sees the other's. Usage: wine-shard.sh INDEX TOTAL PROGRAM [ARG...]
set -euo pipefail
source "$(dirname "$0")/common.sh"
index="$1" total="$2"
shift 2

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
export GTEST_TOTAL_SHARDS="$total" GTEST_SHARD_INDEX="$index"
status=0
"$WINE" "$@" || status=$?
exit $status
