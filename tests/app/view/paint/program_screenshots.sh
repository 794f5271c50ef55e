#!/usr/bin/env bash
# The real program in a real window on an X server of its own (CTest runs this under
# tests/fixtures/with-xvfb.sh --screen 1700x1200x24): screenshots in English and in Turkish at
# the default size and at both resize limits. Fails when the program shows no window, when a
# shot is not the asked size or when it is nearly uniform (nothing painted).
#
#   program_screenshots.sh <program> <output folder>
set -euo pipefail
program="$1"
out="$2"
mkdir -p "$out"
[ -n "${DISPLAY:-}" ] || { echo "program_screenshots: no DISPLAY (run it under with-xvfb.sh)" >&2; exit 1; }

work="$(mktemp -d)"
app_pid=""
cleanup()
{
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

status=0
for lang in en tr; do
  home="$work/home-$lang"
  mkdir -p "$home/.config/Varnoth Audio"
  cat > "$home/.config/Varnoth Audio/Brisqualen.settings" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="uiState" val="{&quot;v&quot;: 1, &quot;lang&quot;: &quot;$lang&quot;}"/>
</PROPERTIES>
XML
  # A runtime folder of its own, so a running instance elsewhere never gets the start.
  mkdir -m 700 "$work/rt-$lang"
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$work/rt-$lang" "$program" > "$work/app-$lang.log" 2>&1 &
  app_pid=$!

  window=""
  for _ in $(seq 150); do
    window="$(xdotool search --onlyvisible --name '^Brisqualen$' 2>/dev/null | head -n1 || true)"
    [ -n "$window" ] && break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    echo "no window for $lang"; cat "$work/app-$lang.log"; exit 1
  fi

  for size in 820x520 760x500 1600x1100; do
    w="${size%x*}"; h="${size#*x}"
    # The window stays on the screen (and a window reaching past it is captured clipped):
    # move it to the corner before it grows.
    xdotool windowmove "$window" 0 0
    sleep 0.3
    xdotool windowsize "$window" "$w" "$h"
    sleep 1.5   # layout, the first paints and the animations settle
    shot="$out/program-$lang-$size.png"
    import -window "$window" "$shot"
    got="$(identify -format '%wx%h' "$shot")"
    spread="$(convert "$shot" -colorspace Gray -format '%[fx:standard_deviation]' info:)"
    echo "$shot: $got, spread $spread"
    if [ "$got" != "$size" ]; then echo "  expected $size"; status=1; fi
    if awk "BEGIN { exit !($spread < 0.05) }"; then echo "  nearly uniform"; status=1; fi
  done

  kill "$app_pid"; wait "$app_pid" 2>/dev/null || true
  app_pid=""
done
exit $status
