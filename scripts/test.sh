#!/bin/bash
# Installs what is missing, builds, and runs every test: the core natively
# (with sanitizers), then the core, the Windows parts and the real program
# end to end under Wine on a virtual display, for x86_64 here and for i686
# in the 32-bit guest (guest32.sh).
set -euo pipefail
source "$(dirname "$0")/common.sh"

"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh"

start_wine_session

status=0
echo "== native tests"
ctest --test-dir "$NATIVE_BUILD" --output-on-failure || status=1
echo "== Windows tests under Wine"
start=$SECONDS
ctest --test-dir "$WIN_BUILD" --output-on-failure || status=1
echo "== 64-bit lane: $((SECONDS - start)) s"
# The 32-bit program, the one schools are handed, runs only in an emulated
# machine here (guest32.sh), several times slower than the lane above but
# the same ctest. XJ_LANE32=0 skips it for a quick run while developing.
if [ "${XJ_LANE32:-1}" != 0 ]; then
  echo "== 32-bit Windows tests under Wine in the guest"
  start=$SECONDS
  "$ROOT/scripts/guest32.sh" run \
    ctest --test-dir "$WIN32_BUILD" --output-on-failure --timeout 3600 || status=1
  echo "== 32-bit lane: $((SECONDS - start)) s"
fi
exit $status
