#!/usr/bin/env bash
# Builds the program Brisqualen and starts it (installs what it needs first, as root).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
"$here/scripts/setup.sh"
export CCACHE_SLOPPINESS=time_macros CCACHE_BASEDIR="$here"
build="${BRISQUALEN_BUILD_DIR:-$here/build/release}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)"
program="$(find "$build/app" -type f -name Brisqualen -perm -u+x 2>/dev/null | head -n 1)"
if [ -z "$program" ]; then
  echo "run: no Brisqualen program under $build/app" >&2
  exit 1
fi
exec "$program" "$@"
