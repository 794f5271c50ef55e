#!/usr/bin/env bash
# Installs what building and testing need on Debian 12, and fetches the Geist fonts.
# Idempotent: a second run with everything present only checks and returns.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
fontdir="${BRISQUALEN_FONT_DIR:-$here/build/fonts}"

packages=(
  build-essential cmake ninja-build pkg-config ccache git patch
  juce-modules-source
  libasound2-dev libfreetype-dev libx11-dev libxext-dev libxrandr-dev libxinerama-dev
  libxcursor-dev libxrender-dev libpng-dev libjpeg-dev zlib1g-dev
  libflac-dev libvorbis-dev libogg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth x11-apps xdotool imagemagick trayer openbox
  fonts-dejavu-core locales
)
# npm comes with the machine's Node.js; Debian's own npm only where there is none.
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing packages (run as root to install): ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The four Geist faces the look-and-feel embeds, and their licence (the package's SIL Open
# Font License 1.1, shipped with each deliverable as Geist-OFL.txt); kept in the build tree,
# never in git.
faces=(Geist-Regular.ttf Geist-Medium.ttf Geist-SemiBold.ttf GeistMono-Medium.ttf Geist-OFL.txt)
have_all=1
for f in "${faces[@]}"; do [ -s "$fontdir/$f" ] || have_all=0; done
if [ $have_all -eq 0 ]; then
  mkdir -p "$fontdir"
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' EXIT
  (cd "$tmp" && npm pack --silent geist@1.7.2 >/dev/null && tar xzf geist-1.7.2.tgz)
  cp "$tmp/package/dist/fonts/geist-sans/Geist-Regular.ttf" \
     "$tmp/package/dist/fonts/geist-sans/Geist-Medium.ttf" \
     "$tmp/package/dist/fonts/geist-sans/Geist-SemiBold.ttf" \
     "$tmp/package/dist/fonts/geist-mono/GeistMono-Medium.ttf" "$fontdir/"
  cp "$tmp/package/LICENSE.txt" "$fontdir/Geist-OFL.txt"
fi
# A comma-decimal locale for the locale tests, built into the build tree (the system's
# locale list is left alone).
localedir="$here/build/locale"
if [ ! -e "$localedir/de_DE.UTF-8/LC_NUMERIC" ]; then
  mkdir -p "$localedir"
  localedef -i de_DE -f UTF-8 "$localedir/de_DE.UTF-8" || echo "setup: no de_DE locale; its test will be skipped" >&2
fi
# The Windows cross build and its Wine smoke tests (scripts/test.d/windows.sh).
if [ "${BRISQUALEN_NO_WINDOWS:-0}" != 1 ]; then
  "$here/scripts/setup-windows.sh"
fi
echo "setup: ok"
