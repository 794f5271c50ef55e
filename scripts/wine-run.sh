#!/usr/bin/env bash
# Runs a Windows test program under Wine, in the project's own prefix unless WINEPREFIX is
# set already. CTest calls it for every Windows test (listing the cases included), so even a
# plain `ctest --test-dir build/win` never touches ~/.wine.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$here/build/wine-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec wine "$@"
