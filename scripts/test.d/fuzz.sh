#!/usr/bin/env bash
# Builds the libFuzzer target for the Scala reader with clang and runs it for a bounded
# time from a copy of the seed corpus (the repository's corpus stays as it is).
# Fails on any crash, sanitizer report or broken result.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$here/build/fuzz"
seconds="${BRISQUALEN_FUZZ_SECONDS:-30}"

CC=clang CXX=clang++ cmake -S "$here/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"

rm -rf "$build/corpus/scl"
mkdir -p "$build/corpus/scl" "$build/artifacts"
cp "$here"/fuzz/corpus/scl/* "$build/corpus/scl/"

cd "$build"
./fuzz_scl -max_total_time="$seconds" -max_len=16384 -dict="$here/fuzz/scl.dict" \
  -artifact_prefix="$build/artifacts/" -print_final_stats=1 corpus/scl 2>fuzz-scl.log \
  || { tail -n 60 fuzz-scl.log >&2; echo "fuzz: parseScl failed; the input is in $build/artifacts" >&2; exit 1; }
grep -E "^(#[0-9]+ +DONE|stat::number_of_executed_units)" fuzz-scl.log || true
echo "fuzz: parseScl ok (${seconds} s)"

# ---- The plug-in's setStateInformation, in-process with the test instrument format ----
host_seconds="${BRISQUALEN_FUZZ_HOST_SECONDS:-20}"
rm -rf "$build/corpus/host-state"
mkdir -p "$build/corpus/host-state"
cp "$here"/fuzz/corpus/host-state/* "$build/corpus/host-state/"
# No leak check: JUCE pools every attribute name it has seen (juce::Identifier) for good.
./fuzz_host_state -max_total_time="$host_seconds" -max_len=65536 -dict="$here/fuzz/host-state.dict" \
  -detect_leaks=0 -artifact_prefix="$build/artifacts/" -print_final_stats=1 corpus/host-state 2>fuzz-host-state.log \
  || { tail -n 60 fuzz-host-state.log >&2; echo "fuzz: plug-in state restore failed; the input is in $build/artifacts" >&2; exit 1; }
grep -E "^(#[0-9]+ +DONE|stat::number_of_executed_units)" fuzz-host-state.log || true
echo "fuzz: plug-in state restore ok (${host_seconds} s)"
