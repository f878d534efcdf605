#!/usr/bin/env bash
# Sets up a Debian machine and builds and runs one part of tolqTools:
#
#   ./run.sh example   build the example host and run it
#   ./run.sh tests     build the library and its tests, run them with ctest
#   ./run.sh bench     build the benchmarks and run them (arguments after
#                      "bench" go to the benchmark binary)
#
# Packages the machine lacks are installed with apt-get (run as root); when
# everything is there, nothing is installed and the network is not used.
# Builds in Release into ./build. Environment:
#   BUILD_DIR        build directory (default: build)
#   JOBS             parallel build and test jobs (default: up to 4)
#   TOLQ_CMAKE_ARGS  further arguments for the cmake configure step
#   CI=true          also treat compiler warnings as errors
#   TOLQ_BUILD_ONLY=1  build, but run nothing (for runs under other tools)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

what=${1:-}
shift || true
packages=(cmake make g++ libhwy-dev)
case "$what" in
  example) ;;
  tests) packages+=(libgtest-dev libmpfr-dev) ;;
  bench) packages+=(libbenchmark-dev libeigen3-dev) ;;
  *)
    echo "usage: $0 example|tests|bench [benchmark arguments]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' ||
    missing+=("$p")
done
if ((${#missing[@]})); then
  echo "== installing ${missing[*]}"
  if ((EUID != 0)); then
    echo "run as root to install: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build=${BUILD_DIR:-build}
jobs=${JOBS:-$(($(nproc) < 4 ? $(nproc) : 4))}
on_if() { [[ "$what" == "$1" ]] && echo ON || echo OFF; }
args=(-S . -B "$build" -DCMAKE_BUILD_TYPE=Release
  -DTOLQ_BUILD_EXAMPLES=ON
  -DTOLQ_BUILD_TESTS="$(on_if tests)"
  -DTOLQ_BUILD_BENCH="$(on_if bench)")
if [[ "${CI:-}" == true ]]; then
  args+=(-DTOLQ_WERROR=ON)
fi
# Word splitting is wanted here: the variable holds several arguments.
# shellcheck disable=SC2206
args+=(${TOLQ_CMAKE_ARGS:-})
cmake "${args[@]}"

case "$what" in
  example)
    cmake --build "$build" -j "$jobs" --target tolq_example
    "$build/examples/tolq_example"
    ;;
  tests)
    cmake --build "$build" -j "$jobs"
    if [[ "${TOLQ_BUILD_ONLY:-}" != 1 ]]; then
      ctest --test-dir "$build" --output-on-failure -j "$jobs"
    fi
    ;;
  bench)
    cmake --build "$build" -j "$jobs" --target tolq_bench
    "$build/bench/tolq_bench" "$@"
    ;;
esac
