#!/bin/bash
# Installs what is missing, builds, and runs every test: the core natively
# (with sanitizers), then the core, the Windows parts and the real program
# end to end under Wine on a virtual display, for x86_64 here and for i686
# in the 32-bit guest (guest32.sh). Each step says how long it took and the
# running total.
set -euo pipefail
source "$(dirname "$0")/common.sh"

begin=$SECONDS
status=0
guest_pid=""
# step NAME COMMAND...: a failed step marks the run failed and the rest go on.
step() {
  local name="$1" start=$SECONDS
  shift
  echo "== $name"
  last=0
  "$@" || last=$?
  echo "== $name: $((SECONDS - start)) s$([ $last = 0 ] || echo ", FAILED") (total $((SECONDS - begin)) s)"
  [ $last = 0 ] || status=1
}
# The same for what the later steps cannot do without.
must() {
  step "$@"
  [ $last = 0 ] && return
  [ -z "$guest_pid" ] || kill "$guest_pid" 2>/dev/null || true
  exit 1
}

lane32="${XJ_LANE32:-1}"
must "packages" "$ROOT/scripts/setup.sh" --packages
# The 32-bit guest's file system is built (once per machine) while the
# libraries and the trees compile: much of it is waiting on the archive and
# the disk. Its Wine prefix is made later, in the guest, when the emulated
# machine has the processors to itself: beside the compilers it took twenty
# minutes, alone about one; beside the native tests and the 64-bit lane
# seven, and the lane half a minute longer, which saved nothing.
guest_log="$BUILD/guest32-image.log"
if [ "$lane32" != 0 ]; then
  "$ROOT/scripts/guest32.sh" rootfs >"$guest_log" 2>&1 &
  guest_pid=$!
fi
must "libraries" "$ROOT/scripts/setup.sh"
must "build" "$ROOT/scripts/build.sh"

start_wine_session
step "native tests" ctest --test-dir "$NATIVE_BUILD" --output-on-failure -j2
step "64-bit lane" ctest --test-dir "$WIN_BUILD" --output-on-failure -j2
# The 32-bit program, the one schools are handed, runs only in an emulated
# machine here (guest32.sh), several times slower than the lane above but
# the same ctest. It runs alone: the processors are busy either way, and
# beside other work the guest, at its lower priority, gets little of them.
# XJ_LANE32=0 skips it for a quick run while developing.
if [ "$lane32" != 0 ]; then
  guest_image() {
    local result=0
    wait "$guest_pid" || result=$?
    cat "$guest_log"
    [ $result = 0 ] || return $result
    "$ROOT/scripts/guest32.sh" image
  }
  must "32-bit guest image" guest_image
  # Its end-to-end shards take the suites in the order of the 64-bit lane's
  # times: the same suites, each several times longer here.
  step "32-bit lane" "$ROOT/scripts/guest32.sh" run env XJ_E2E_SUITE_TIMES="$WIN_BUILD/artifacts/e2e-suites.times" \
    ctest --test-dir "$WIN32_BUILD" --output-on-failure --timeout 3600 -j2
fi
echo "== all: $((SECONDS - begin)) s$([ $status = 0 ] || echo ", FAILED")"
exit $status
