#!/usr/bin/env bash
# The 32-bit Windows DLL: cross-builds tolqTools.dll, its tests and the
# example host with MinGW-w64 (cmake/toolchains/mingw-i686.cmake), then runs
# them under Wine with ctest, one test per program. Missing packages are
# installed with apt-get (as root). Environment:
#   BUILD_DIR  build directory (default: build-win)
#   JOBS       parallel build and test jobs (default: up to 4)
#   CI=true    also treat compiler warnings as errors
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${BUILD_DIR:-build-win}
jobs=${JOBS:-$(($(nproc) < 4 ? $(nproc) : 4))}

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'ok installed'
}

# Wine runs 32-bit programs through its i386 loader (wine32:i386).
packages=(cmake make g++-mingw-w64-i686 libhwy-dev googletest wine
  wine32:i386)
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "== installing ${missing[*]}"
  if ((EUID != 0)); then
    echo "run as root to install: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Wine's i386 loader is a 32-bit Linux program: where the kernel cannot run
# those, qemu-user runs them (.ci/i386-binfmt.sh).
bash .ci/i386-binfmt.sh
/usr/lib/wine/wine --version >/dev/null

echo "== configure and build ($build)"
args=(-S . -B "$build"
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-i686.cmake
  -DCMAKE_BUILD_TYPE=Release
  -DTOLQ_BUILD_TESTS=ON
  -DTOLQ_BUILD_EXAMPLES=ON)
if [[ "${CI:-}" == true ]]; then
  args+=(-DTOLQ_WERROR=ON)
fi
cmake "${args[@]}"
cmake --build "$build" -j "$jobs"

# A fresh 32-bit Wine prefix, quiet, without the .NET and HTML engines
# (nothing here needs them), removed again on the way out.
export WINEDEBUG=-all
export WINEARCH=win32
export WINEDLLOVERRIDES="mscoree,mshtml="
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/tolq-wine.XXXXXX")
export WINEPREFIX
# Read by qemu-user only: the size of the emulated address space. Wine needs
# it to reach a little past 2 GiB (0x80000000 fails, 2 GiB + 16 MiB works;
# a 32-bit Windows program has 2 GiB of its own). More only slows every
# start-up: qemu 7.2 walks the space page by page, and with 3 GiB a program
# took some 45 s to start instead of some 3 s.
export QEMU_RESERVED_VA=0x82000000
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

echo "== Wine prefix $WINEPREFIX"
start=$SECONDS
# A persistent server keeps Wine's own processes (services, devices) from
# the prefix's set-up, so that no test starts them: they would hold ctest's
# output pipes open after the test ends.
wineserver -p >/dev/null 2>&1
if ! timeout 900 wineboot -i >"$build/wineboot.log" 2>&1; then
  cat "$build/wineboot.log" >&2
  exit 1
fi
echo "== prefix ready in $((SECONDS - start)) s"

echo "== ctest"
# A program that hangs under Wine fails after 15 minutes.
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 900
