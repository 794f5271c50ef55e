#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time from a copy of its
# seed corpus (the repository's corpora stay as they are). Fails on any crash, sanitizer
# report or broken result; the input is left in build/fuzz/artifacts/.
# BRISQUALEN_FUZZ_SECONDS sets the time of every target (default: each one's own below).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$here/build/fuzz"

CC=clang CXX=clang++ cmake -S "$here/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"
mkdir -p "$build/artifacts"

# run_fuzzer <target> <corpus folder under fuzz/corpus> <seconds> <max input length> [dictionary]
run_fuzzer() {
  local target="$1" corpus="$2" seconds="${BRISQUALEN_FUZZ_SECONDS:-$3}" maxlen="$4" dict="${5:-}"
  local log="$build/$target.log"
  rm -rf "$build/corpus/$corpus"
  mkdir -p "$build/corpus/$corpus"
  cp "$here/fuzz/corpus/$corpus"/* "$build/corpus/$corpus/"
  (cd "$build" && "./$target" -max_total_time="$seconds" -max_len="$maxlen" -timeout=10 \
      ${dict:+-dict="$here/fuzz/$dict"} -artifact_prefix="$build/artifacts/$target-" \
      -print_final_stats=1 "corpus/$corpus" 2>"$log") \
    || { tail -n 60 "$log" >&2; echo "fuzz: $target failed; the input is in $build/artifacts" >&2; exit 1; }
  grep -E "^(#[0-9]+ +DONE|stat::number_of_executed_units)" "$log" || true
  echo "fuzz: $target ok (${seconds} s)"
}

run_fuzzer fuzz_scl     scl     30 16384 scl.dict    # parseScl
run_fuzzer fuzz_json    json    20 16384 json.dict   # parseJsonBounded
run_fuzzer fuzz_xml     xml     20 16384 xml.dict    # parseXmlBounded, xmlFromBinaryBounded
run_fuzzer fuzz_settings settings 20 16384 xml.dict  # the reader against juce::XmlDocument on settings files
run_fuzzer fuzz_preset  preset  20 16384 json.dict   # the preset reader
run_fuzzer fuzz_uistate uistate 20 16384 json.dict   # the view-state restore
run_fuzzer fuzz_host_state host-state 20 65536 host-state.dict  # the plug-in's setStateInformation
run_fuzzer fuzz_library_header library-header 20 16384  # the MTS-ESP library file's headers
