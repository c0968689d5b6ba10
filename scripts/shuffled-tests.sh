#!/usr/bin/env bash
# Runs every GoogleTest binary of a build tree (tests/*_tests, tests/*/*_tests) whole, each as one process, in
# a shuffled order. ctest starts a process per test, which hides a test that passes only on a fresh process
# (a process-wide table, an environment variable, a file another test left). The binaries run side by side,
# each in its own folder as under ctest; each one's output is kept next to it as BINARY.shuffled.log.
# Usage: scripts/shuffled-tests.sh BUILD_DIR [SEED]   (without a seed gtest takes one from the clock)
# A failure prints the seed and the command that replays the order.
set -euo pipefail
tree="$(cd "${1:?usage: scripts/shuffled-tests.sh BUILD_DIR [SEED]}" && pwd)"
seed="${2:-0}"
mapfile -t bins < <(find "$tree/tests" -maxdepth 2 -type f -name '*_tests' -perm -u+x | sort)
if [[ ${#bins[@]} -eq 0 ]]; then
  echo "shuffled-tests: no test binaries under $tree/tests" >&2
  exit 1
fi
pids=()
for bin in "${bins[@]}"; do
  (cd "$(dirname "$bin")" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    exec "$bin" --gtest_shuffle --gtest_random_seed="$seed") >"$bin.shuffled.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!bins[@]}"; do
  bin="${bins[$i]}"
  log="$bin.shuffled.log"
  status=0
  wait "${pids[$i]}" || status=$?
  used="$(grep -m1 -o 'with a seed of [0-9]*' "$log" | grep -o '[0-9]*$' || true)"
  if [[ $status -eq 0 ]]; then
    echo "shuffled-tests: ${bin#"$tree"/}: $(grep -m1 -o '[0-9]* tests\? from [0-9]* test suites\? ran' "$log" || echo 'ran'), seed ${used:-?}: passed"
  else
    failed=1
    echo "shuffled-tests: ${bin#"$tree"/}: exit status $status, seed ${used:-?}; the end of $log:"
    grep '^\[  FAILED  \]' "$log" || true
    tail -n 40 "$log"
    echo "replay: (cd $(dirname "$bin") && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy $bin --gtest_shuffle --gtest_random_seed=${used:-SEED})"
  fi
done
exit $failed
