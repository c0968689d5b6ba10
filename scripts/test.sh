#!/usr/bin/env bash
# Installs, builds and runs every test: once in a normal build, once under AddressSanitizer and
# UndefinedBehaviorSanitizer (which reuses the normal build's generated content), and the browser build in
# headless Chromium.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
bash "$root/scripts/build.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j"$jobs"
# Each test binary once more whole, as one process, shuffled: no test may need a process of its own.
bash "$root/scripts/shuffled-tests.sh" "$root/build"
# The browser build (its libraries cached in build-web/.work), played by touch in headless Chromium and
# compared with the desktop build's screens.
bash "$root/scripts/build-web.sh" "$root/build-web"
bash "$root/scripts/install-deps.sh" "$root/tests/web/apt-packages.txt"
ENDPOINT_BINARY="$root/build/server/brumelka-messages" \
  node "$root/tests/web/play.mjs" "$root/build-web" "$root/build/src/brumelka" "$root/build/content"
bash "$root/scripts/build.sh" "$root/build-asan" -DBRUMELKA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
  -DBRUMELKA_BUILD_CONTENT=OFF -DBRUMELKA_CONTENT_OUT="$root/build/content"
# The sanitizer build's programs carry their runtime defaults themselves (src/SanitizerDefaults.cpp).
sanitized=(env "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
  "LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
"${sanitized[@]}" ctest --test-dir "$root/build-asan" --output-on-failure -j"$jobs" -LE load
"${sanitized[@]}" bash "$root/scripts/shuffled-tests.sh" "$root/build-asan"
# The benchmark suite once, quickly: it checks that every figure can be taken and asserts no timing.
bash "$root/bench/run.sh" --quick
