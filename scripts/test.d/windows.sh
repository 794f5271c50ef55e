#!/usr/bin/env bash
# Cross-builds the Windows deliverables with MinGW-w64 and tests them under Wine: the core
# tests (makam catalogue, Scala reader, MTS-ESP services over the Windows stand-in), the
# program's self-test, and the plug-in in the Windows test host with the Windows test
# instrument. The set-up installs the cross compiler and Wine, so their absence fails.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$here"

"$here/scripts/setup-windows.sh"
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || ! command -v wine >/dev/null; then
  echo "windows: FAILED: no MinGW-w64 posix compiler or Wine after scripts/setup-windows.sh" >&2
  exit 1
fi

export CCACHE_SLOPPINESS=time_macros CCACHE_BASEDIR="$here"
native="${BRISQUALEN_BUILD_DIR:-$here/build/release}"
build="$here/build/win"
jobs="${BRISQUALEN_JOBS:-$(nproc)}"

# The icon comes from the native renderer, built with the native tree.
cmake --build "$native" --target brisqualen_icons >/dev/null
cmake -S "$here" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-posix.toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DBRISQUALEN_TESTS=ON -DBRISQUALEN_BENCH=OFF \
  -DBRISQUALEN_ICON_DIR="$native/app/icons/rendered" >/dev/null
cmake --build "$build" --parallel "$jobs"

# A Wine prefix of our own, with the MTS-ESP stand-in where the Windows library lives.
export WINEPREFIX="$here/build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
# Wine hands its windows to the window manager and, when one goes, waits up to 2 s for the
# manager to withdraw it. A bare Xvfb has none, so every self-test would wait 4 s at
# shutdown (the tray icon's window and the main window). Unmanaged windows do not wait.
if ! grep -q '^"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wineserver -w
fi
common_files="$WINEPREFIX/drive_c/Program Files/Common Files"
mkdir -p "$common_files/MTS-ESP"
cp "$build/support/mts-esp/LIBMTS.dll" "$common_files/MTS-ESP/LIBMTS.dll"

# Anything with a window needs a display under Wine.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -noreset -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; wineserver -k 2>/dev/null || true' EXIT
read -r -t 10 display <&"$fd"
export DISPLAY=":$display"

fail=0
exe_dir="$build/app/Brisqualen_artefacts/Release"

# The core tests, each case in its own Wine process (CTest runs them through
# scripts/wine-run.sh, in this prefix).
if ctest --test-dir "$build" --output-on-failure -j "$jobs" >"$build/core-tests.log" 2>&1; then
  echo "windows: core tests under Wine ok ($(grep -oE '[0-9]+ tests failed out of [0-9]+' "$build/core-tests.log" | grep -oE '[0-9]+$') cases)"
else
  echo "windows: core tests failed under Wine:"; grep -vE '^ +[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed' "$build/core-tests.log" | tail -80
  fail=1
fi

# 0. The program carries both icon groups (16, 32, 48 and 256 px each) and its version record.
resources="$(wrestool -l "$exe_dir/Brisqualen.exe")"
for group in IDI_ICON1 IDI_ICON2; do
  grep -q "name='$group'.*type=group_icon" <<<"$resources" || { echo "windows: no icon group $group"; fail=1; }
done
[ "$(grep -c 'type=icon ' <<<"$resources")" -eq 8 ] || { echo "windows: expected 8 icon images"; fail=1; }
grep -q 'type=version' <<<"$resources" || { echo "windows: no version resource"; fail=1; }

# 1. The program's self-test writes a correct log beside the executable, and the same
#    bytes to standard output.
rm -f "$exe_dir/selftest.log"
timeout 120 wine "$exe_dir/Brisqualen.exe" --selftest 6 >"$build/selftest.stdout" 2>/dev/null || true
log="$exe_dir/selftest.log"
expect=(
  "selftest start"
  "output port: MISSING"
  "mts: master ipc=yes clients=0 key64 offset=-15.094 cents, freq=326.7661 Hz"
  "test note on 64"
  "result: port=error mts=master clients=0"
  "shutdown complete (port closed, MTS master deregistered)"
  "process exit"
)
if [ ! -f "$log" ]; then
  echo "windows: the self-test wrote no selftest.log"; fail=1
else
  for line in "${expect[@]}"; do
    grep -qF -- "$line" "$log" || { echo "windows: selftest.log lacks: $line"; fail=1; }
  done
  # Every line: "[<seconds with two decimals>s] <message>", ended by "\n" alone.
  if grep -qvE '^\[[0-9]+\.[0-9]{2}s\] ' "$log"; then
    echo "windows: selftest.log has lines out of format:"; grep -vE '^\[[0-9]+\.[0-9]{2}s\] ' "$log" | head -3
    fail=1
  fi
  if grep -q $'\r' "$log"; then
    echo "windows: selftest.log has CR line ends"; fail=1
  fi
  if [ -n "$(tail -c 1 "$log")" ]; then
    echo "windows: selftest.log does not end with a line end"; fail=1
  fi
  if ! cmp -s "$build/selftest.stdout" "$log"; then
    echo "windows: standard output differs from selftest.log:"
    diff <(od -An -c "$log") <(od -An -c "$build/selftest.stdout") | head -10
    fail=1
  fi
fi
[ $fail -eq 0 ] && echo "windows: self-test under Wine ok" || { echo "--- selftest.log"; cat "$log" 2>/dev/null || true; }

# 2. The plug-in's Windows bundle exports the three entries a VST3 host looks for, and nothing else.
inner="$build/plugin/brisqualen_host_plugin_artefacts/Release/VST3/Brisqualen Host.vst3/Contents/x86_64-win/Brisqualen Host.vst3"
if [ ! -f "$inner" ]; then
  echo "windows: no plug-in bundle at $inner"; fail=1
else
  exports="$(x86_64-w64-mingw32-objdump -p "$inner" | sed -n '/Ordinal\/Name Pointer/,/^$/p' \
             | awk '/^\t\[/ { print $NF }' | LC_ALL=C sort | tr '\n' ' ')"
  if [ "$exports" != "ExitDll GetPluginFactory InitDll " ]; then
    echo "windows: the plug-in exports [ $exports], expected only GetPluginFactory, InitDll and ExitDll"; fail=1
  fi
  # The fonts' licence travels inside the bundle and beside the program.
  for folder in "$(dirname "$inner")/../Resources" "$exe_dir"; do
    cmp -s "${BRISQUALEN_FONT_DIR:-$here/build/fonts}/Geist-OFL.txt" "$folder/Geist-OFL.txt" \
      || { echo "windows: no Geist-OFL.txt in $folder"; fail=1; }
  done
  # Statically linked: no MinGW runtime DLL travels with it.
  if x86_64-w64-mingw32-objdump -p "$inner" "$exe_dir/Brisqualen.exe" | grep -iE 'DLL Name: (libstdc|libgcc|libwinpthread)'; then
    echo "windows: a MinGW runtime DLL is needed"; fail=1
  fi
fi

# 3. The Windows test host loads the Windows plug-in with the Windows test instrument and
#    measures the pitch of a makam chord and a Scala chord.
test_host="$build/tests/fixtures/host/brisqualen_test_host.exe"
synth_inner="$build/tests/fixtures/host/brisqualen_test_synth_artefacts/Release/VST3/Brisqualen Test Synth.vst3/Contents/x86_64-win/Brisqualen Test Synth.vst3"
if [ ! -f "$test_host" ] || [ ! -f "$synth_inner" ] || [ ! -f "$inner" ]; then
  echo "windows: the test host or a bundle was not built"; fail=1
else
  set +e
  timeout 300 wine "$test_host" "$(winepath -w "$inner")" "$(winepath -w "$synth_inner")" \
    >"$build/testhost.stdout" 2>&1
  status=$?
  set -e
  tr -d '\r' <"$build/testhost.stdout" >"$build/testhost.log"
  if [ $status -ne 0 ] || ! grep -qx "test host: ok" "$build/testhost.log" \
     || grep -q "JUCE Assertion failure" "$build/testhost.log"; then
    echo "windows: the test host failed under Wine (exit $status):"; cat "$build/testhost.log"; fail=1
  else
    grep -E "cents\)$" "$build/testhost.log" || true
    echo "windows: test host under Wine ok"
  fi
fi

exit $fail
