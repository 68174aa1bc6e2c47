#!/bin/bash
# Installs what is missing, builds, and runs every test: the core natively
# (with sanitizers), then the core, the Windows parts and the real program
# end to end under Wine on a virtual display.
set -euo pipefail
source "$(dirname "$0")/common.sh"

"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh"

start_wine_session

status=0
echo "== native tests"
ctest --test-dir "$NATIVE_BUILD" --output-on-failure || status=1
echo "== Windows tests under Wine"
ctest --test-dir "$WIN_BUILD" --output-on-failure || status=1
exit $status
