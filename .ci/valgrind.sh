#!/usr/bin/env bash
# The test programs and the example host under valgrind's memcheck: any
# invalid access, use of an uninitialised value or leak (definitely or
# indirectly lost) fails the run. Each test program runs in shards, several
# at a time, each shard one process with its own report.
#   .ci/valgrind.sh [build directory]   (default: build-valgrind)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build-valgrind}

if ! command -v valgrind >/dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends valgrind
fi

# Debian's Highway library times an instruction (rdtscp) when it loads,
# which valgrind 3.19 rejects on CPUs that do not list it. The SIMD kernels
# are therefore built for one instruction set with Highway's headers alone:
# AVX2 where the CPU has it, else SSE4.
isa=-msse4.2
if grep -q -w avx2 /proc/cpuinfo; then isa=-march=haswell; fi
BUILD_DIR=$build TOLQ_BUILD_ONLY=1 TOLQ_CMAKE_ARGS="-DCMAKE_BUILD_TYPE=RelWithDebInfo
  -DTOLQ_HWY_STATIC=ON -DCMAKE_CXX_FLAGS=$isa" ./run.sh tests

reports=$build/valgrind-reports
rm -rf "$reports"
mkdir -p "$reports"
shards=4
jobs=$(nproc)

programs=("$build"/tests/*/tolq_*_tests "$build"/tests/kit/kit_*_test)
list=()
for p in "${programs[@]}"; do
  for ((s = 0; s < shards; ++s)); do list+=("$p $s"); done
done
list+=("$build/examples/tolq_example -")
list+=("$build/tests/fuzz/tolq_ops_fuzz_replay tests/fuzz/corpus")

# One shard: prints its name and fails when valgrind or the program does.
run_shard() {
  local program=$1 shard=$2 name
  local env=() args=()
  if [[ $shard == */* ]]; then
    args=("$shard")  # the replay program's input directory
    shard=-
  elif [[ $shard != - ]]; then
    env=(GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$shard")
    args=(--gtest_brief=1)
  fi
  name=$(basename "$program").$shard
  if env "${env[@]}" valgrind --quiet --error-exitcode=99 \
    --leak-check=full --errors-for-leak-kinds=definite,indirect \
    --show-leak-kinds=definite,indirect --track-origins=yes \
    --trace-children=yes --child-silent-after-fork=yes \
    --log-file="$reports/$name.%p.log" \
    "$program" "${args[@]}" >"$reports/$name.out" 2>&1; then
    echo "ok      $name"
  else
    echo "FAILED  $name (exit $?)"
    return 1
  fi
}
export -f run_shard
export reports shards

start=$SECONDS
status=0
printf '%s\n' "${list[@]}" |
  xargs -P "$jobs" -L 1 bash -c 'run_shard "$@"' _ || status=$?
echo "== valgrind: $((SECONDS - start)) s"

# Any report with content names an error, even one from a child process
# whose exit status nobody looked at.
for f in "$reports"/*.log; do
  if [[ -s $f ]]; then
    echo "== $f" >&2
    cat "$f" >&2
    status=1
  fi
done
if ((status != 0)); then
  for f in "$reports"/*.out; do
    grep -q -E 'FAILED|Failure' "$f" && { echo "== $f" >&2; tail -n 40 "$f" >&2; }
  done
fi
exit "$status"
