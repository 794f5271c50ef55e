#!/usr/bin/env bash
# ThreadSanitizer build of the tests in which threads meet; any report fails the run.
set -euo pipefail

# Test targets built and run under TSan; add yours here.
targets=(
  plugin_stress_tests
  plugin_tests
  engine_tests
  shell_tests
  platform_tests
)

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BRISQUALEN_TSAN_BUILD_DIR:-$here/build/tsan}"
jobs="${BRISQUALEN_JOBS:-$(nproc)}"
flags="-fsanitize=thread -fno-omit-frame-pointer"

export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$here"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRISQUALEN_BENCH=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build "$build" --parallel "$jobs" --target "${targets[@]}"

export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
# Some kernels randomise mappings more than TSan allows; run without randomisation then.
run=()
command -v setarch >/dev/null && run=(setarch "$(uname -m)" -R)

for t in "${targets[@]}"; do
  bin="$(find "$build/tests" -type f -name "$t" -perm -u+x | head -n1)"
  [ -n "$bin" ] || { echo "tsan: $t was not built" >&2; exit 1; }
  echo "tsan: $t"
  "${run[@]}" "$bin" --gtest_brief=1
done
echo "tsan: ok"
