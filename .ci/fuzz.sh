#!/usr/bin/env bash
# Builds the libFuzzer target with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, and fuzzes from the saved corpus for a bounded
# time (FUZZ_SECONDS, default 60). Any finding fails the run; its input is
# left in the build directory.
#   .ci/fuzz.sh [build directory]   (default: build-fuzz)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build-fuzz}

packages=(cmake make clang libclang-rt-14-dev libhwy-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' ||
    missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLQ_FUZZ=ON -DTOLQ_SANITIZE=ON \
  -DTOLQ_BUILD_TESTS=OFF -DTOLQ_BUILD_EXAMPLES=OFF
cmake --build "$build" -j "${JOBS:-4}" --target tolq_ops_fuzzer

# New inputs go to a scratch directory; the saved corpus is only read.
work=$build/fuzz-work
rm -rf "$work"
mkdir -p "$work/corpus"
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
"$build/tests/fuzz/tolq_ops_fuzzer" -max_total_time="${FUZZ_SECONDS:-60}" \
  -rss_limit_mb=4096 -timeout=30 -print_final_stats=1 \
  -artifact_prefix="$work/" "$work/corpus" tests/fuzz/corpus
