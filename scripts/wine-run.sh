#!/bin/bash
# Runs a Windows program of the build under the project's Wine (ctest's
# emulator for the cross-compiled tests).
source "$(dirname "$0")/common.sh"
wine_env
exec "$WINE" "$@"
