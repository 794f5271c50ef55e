#!/usr/bin/env bash
# Builds everything and runs every test. Installs what it needs first (as root).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

"$here/scripts/setup.sh"

export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$here"
jobs="${BRISQUALEN_JOBS:-$(nproc)}"
build="${BRISQUALEN_BUILD_DIR:-$here/build/release}"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$jobs"
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 600

# Extra builds (fuzzing, sanitizers, Windows) hook in here.
for extra in "$here"/scripts/test.d/*.sh; do
  [ -e "$extra" ] || continue
  echo "== $(basename "$extra")"
  bash "$extra"
done
