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
# Without DISPLAY, JUCE connects to :0. Give the run a :0 that lives as long as it does, so
# no test meets another test's private X server (which takes the first free number) going away.
# A lock left by a server that died does not count: another test's Xvfb would take :0 then.
x0_pid="$(tr -dc '0-9' </tmp/.X0-lock 2>/dev/null || true)"
if { [ -z "$x0_pid" ] || [ ! -d "/proc/$x0_pid" ]; } && command -v Xvfb >/dev/null; then
  rm -f /tmp/.X0-lock /tmp/.X11-unix/X0
  Xvfb :0 -nolisten tcp -noreset -screen 0 1280x1024x24 >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do [ -e /tmp/.X11-unix/X0 ] && break; sleep 0.1; done
fi
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 600

# Extra builds (fuzzing, sanitizers, Windows) hook in here.
for extra in "$here"/scripts/test.d/*.sh; do
  [ -e "$extra" ] || continue
  echo "== $(basename "$extra")"
  bash "$extra"
done
