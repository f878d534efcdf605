#!/usr/bin/env bash
# Builds the library and its tests for 32-bit x86 Linux and runs them: the
# host the library was made for has 4-byte pointers and a 32-bit address
# space. Needs root (packages of the i386 architecture, and the emulator
# where the kernel cannot run 32-bit programs).
#   .ci/i386.sh [build directory]   (default: build-i386)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build-i386}

packages=(cmake make g++-multilib libhwy-dev:i386 libgtest-dev:i386
  libmpfr-dev:i386 libgmp-dev:i386)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' ||
    missing+=("$p")
done
if ((${#missing[@]})); then
  echo "== installing ${missing[*]}"
  dpkg --print-foreign-architectures | grep -qx i386 ||
    dpkg --add-architecture i386
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
bash .ci/i386-binfmt.sh

args=(-S . -B "$build" -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/linux-i386.cmake"
  -DTOLQ_BUILD_TESTS=ON -DTOLQ_BUILD_EXAMPLES=ON)
if [[ "${CI:-}" == true ]]; then args+=(-DTOLQ_WERROR=ON); fi
cmake "${args[@]}"
jobs=${JOBS:-$(($(nproc) < 4 ? $(nproc) : 4))}
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 1200
