#!/bin/bash
# Installs what is missing, builds, and runs every test: the core natively
# (with sanitizers), then the core, the Windows parts and the real program
# end to end under Wine on a virtual display, for x86_64 here and for i686
# in the 32-bit guest (guest32.sh).
set -euo pipefail
source "$(dirname "$0")/common.sh"

"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh"

ensure_display
wine_env
trap 'wineserver -k 2>/dev/null || true; stop_display' EXIT
# One Wine server for the whole run: every test program starts faster.
# Wine's own services start with the first program and keep its output
# open, so start them here, away from ctest's pipes.
wineserver -p
"$WINE" wineboot >/dev/null 2>&1 </dev/null

status=0
echo "== native tests"
ctest --test-dir "$NATIVE_BUILD" --output-on-failure || status=1
echo "== Windows tests under Wine"
ctest --test-dir "$WIN_BUILD" --output-on-failure || status=1
# The 32-bit program, the one schools are handed, runs only in an emulated
# machine here: several times slower, so each test program gets longer.
echo "== 32-bit Windows tests under Wine in the guest"
start=$SECONDS
"$ROOT/scripts/guest32.sh" run ctest --test-dir "$WIN32_BUILD" --output-on-failure --timeout 3600 || status=1
echo "== 32-bit lane: $((SECONDS - start)) s"
exit $status
