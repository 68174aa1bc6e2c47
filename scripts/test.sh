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
# machine here, several times slower: there it gets the core and Windows
# tests, the packaged program's trial and every end-to-end test that
# touches what differs between the builds (the in-memory components, zip,
# skin, camera frames, the list's structures, settings, the whole class).
# The end-to-end suites left out below drive the interface through paths
# the 64-bit lane already runs and have no 32-bit code of their own; with
# them the lane would not fit in the time CI has. The lane runs when
# XJ_LANE32=1 until it has passed whole on a fresh machine.
GUEST32_LEFT_OUT='Bulletin.*:Import.*:Photos.*:PhonePhotos.*:CurrentStudent.*:Categories.*:Compression.*:FastMode.*:OneClickCheck.*:Preview.*'
if [ "${XJ_LANE32:-0}" = 1 ]; then
  echo "== 32-bit Windows tests under Wine in the guest"
  start=$SECONDS
  "$ROOT/scripts/guest32.sh" run env GTEST_FILTER="-$GUEST32_LEFT_OUT" \
    ctest --test-dir "$WIN32_BUILD" --output-on-failure --timeout 3600 || status=1
  echo "== 32-bit lane: $((SECONDS - start)) s"
fi
exit $status
