#!/usr/bin/env bash
# Installs the MinGW-w64 cross compilers and Wine, and builds the static libpng and
# libjpeg-turbo that JUCE's Windows graphics code needs (Debian ships no MinGW builds of
# them) from Debian's own source packages. Idempotent: quick when all is in place.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps="${BRISQUALEN_WIN_DEPS:-$here/build/win-deps}"

packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64 mingw-w64-tools
          libz-mingw-w64-dev wine wine64 dpkg-dev cmake ninja-build xvfb xauth icoutils
          googletest)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
srclist=/etc/apt/sources.list.d/brisqualen-src.sources
if [ ${#missing[@]} -gt 0 ] || [ ! -f "$srclist" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup-windows: run as root to install: ${missing[*]}" >&2
    exit 1
  fi
  # Our own deb-src list, so apt-get source can fetch libpng and libjpeg-turbo.
  if [ ! -f "$srclist" ]; then
    cat > "$srclist" <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  [ ${#missing[@]} -eq 0 ] || apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ -f "$deps/lib/libpng.a" ] && [ -f "$deps/lib/libjpeg.a" ] && [ -f "$deps/include/jpegint.h" ]; then
  echo "setup-windows: ok"
  exit 0
fi

src="$deps/src"
mkdir -p "$src" "$deps"
cd "$src"
[ -d libpng1.6-* ] 2>/dev/null || apt-get source -qq libpng1.6 >/dev/null 2>&1
[ -d libjpeg-turbo-* ] 2>/dev/null || apt-get source -qq libjpeg-turbo >/dev/null 2>&1
png_src="$(ls -d "$src"/libpng1.6-*/ | head -n 1)"
jpeg_src="$(ls -d "$src"/libjpeg-turbo-*/ | head -n 1)"

toolchain="$here/cmake/mingw-w64-posix.toolchain.cmake"
common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$deps" -DCMAKE_POSITION_INDEPENDENT_CODE=ON)

cmake -S "$png_src" -B "$src/build-png" "${common[@]}" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include >/dev/null
cmake --build "$src/build-png" --target install >/dev/null

cmake -S "$jpeg_src" -B "$src/build-jpeg" "${common[@]}" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=0 -DWITH_TURBOJPEG=OFF >/dev/null
cmake --build "$src/build-jpeg" --target install >/dev/null
# JUCE's JPEG code reaches into the library's private header.
cp "$jpeg_src/jpegint.h" "$deps/include/"
# Some builds name the archive libpng16.a only.
[ -f "$deps/lib/libpng.a" ] || cp "$deps/lib/libpng16.a" "$deps/lib/libpng.a"
echo "setup-windows: ok"
