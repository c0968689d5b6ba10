#!/usr/bin/env bash
# The reliability suite's long run, before a release (the tests run a short slice of each part):
#   1. the soak: seeded random taps, drags, presses and scene loads over every screen, under AddressSanitizer
#      and UndefinedBehaviorSanitizer (build-asan), the game's invariants checked after every event;
#   2. the loader fuzz target under libFuzzer (build/tests/loader_fuzz), for FUZZ_RUNS executions;
#   3. the broken copies of the default content, in both build trees.
# Usage: bash scripts/soak.sh [EVENTS] [SEED] [FUZZ_RUNS]   (defaults: 1000000 events, seed 1, 10000000 runs)
# The events are shared out among SOAK_JOBS processes (default: half the cores), process k taking seed
# SEED + k; a failure prints its run's seed and event and how to replay it (brumelka_soak EVENTS SEED).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
events="${1:-1000000}" seed="${2:-1}" fuzz_runs="${3:-10000000}"
jobs="${SOAK_JOBS:-$(( ($(nproc) + 1) / 2 ))}"
log="${SOAK_LOG:-$root/build-asan/soak}"

bash "$root/scripts/build.sh" "$root/build"
bash "$root/scripts/build.sh" "$root/build-asan" -DBRUMELKA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
  -DBRUMELKA_BUILD_CONTENT=OFF -DBRUMELKA_CONTENT_OUT="$root/build/content"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$log"

echo "== soak: $events events from seed $seed in $jobs processes (logs in $log)"
start=$(date +%s)
pids=()
for ((k = 0; k < jobs; k++)); do
  share=$(( events / jobs + (k < events % jobs ? 1 : 0) ))
  "$root/build-asan/tests/soak/brumelka_soak" "$share" $(( seed + k )) >"$log/soak-$k.txt" 2>&1 &
  pids+=($!)
done
failed=0
for ((k = 0; k < jobs; k++)); do
  if ! wait "${pids[$k]}"; then
    failed=1
    echo "soak process $k (seed $(( seed + k ))) failed:"
    grep -a "soak:" "$log/soak-$k.txt" | tail -3
    grep -a -m1 -A3 "ERROR: \|runtime error" "$log/soak-$k.txt" || true
  fi
done
echo "soak: $(grep -ah '^soak: passed' "$log"/soak-*.txt | awk '{s += $3} END {print s + 0}') events passed in" \
  "$(( $(date +%s) - start )) s"
[ "$failed" -eq 0 ] || exit 1

echo "== loader fuzz target: $fuzz_runs executions in $jobs processes"
corpus="$root/build/tests/loader_corpus"
mkdir -p "$corpus"
start=$(date +%s)
per=$(( (fuzz_runs + jobs - 1) / jobs ))
( cd "$log" && "$root/build/tests/loader_fuzz/loader_fuzz" -runs="$per" -jobs="$jobs" -workers="$jobs" -timeout=10 \
    -max_len=16384 -dict="$root/tests/fuzz/loader.dict" "$corpus" "$root/content/scenes" \
    "$root/tests/fuzz/loader_regressions" >"$log/fuzz.txt" 2>&1 ) || {
  echo "the loader fuzz target found a crash:"; grep -ah "ERROR\|SUMMARY\|Test unit written" "$log"/fuzz-*.log | head; exit 1; }
done_runs=$(grep -ah "^Done [0-9]* runs" "$log"/fuzz-*.log | awk '{s += $2} END {print s + 0}')
echo "fuzz: $done_runs executions without a crash in $(( $(date +%s) - start )) s"

echo "== broken copies of the default content"
ctest --test-dir "$root/build" -R "BrokenContent" --output-on-failure -j"$jobs" | tail -3
ctest --test-dir "$root/build-asan" -R "BrokenContent" --output-on-failure -j"$jobs" | tail -3
