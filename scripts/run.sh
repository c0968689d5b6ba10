#!/usr/bin/env bash
# Installs what playing needs, builds the game and its default content in build/ (only what changed; the
# tests are built by scripts/test.sh) and starts it in a window. Arguments go to the game (--help).
# One line a step; the build's own output goes to build/run.log and is shown when a step fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
log="$build/run.log"
step() { printf 'brumelka: %s\n' "$*" >&2; }
failed() {
  tail -n 40 "$log" >&2
  step "failed: $1 (the whole output is in $log)"
  exit 1
}
step "checking the Debian and npm packages"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/npm-deps.sh"
mkdir -p "$build"
: >"$log"
if [ ! -f "$build/CMakeCache.txt" ]; then
  # A new tree builds only what playing needs; scripts/build.sh adds the tests to it later.
  step "configuring $build"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRUMELKA_TESTS=OFF -DBRUMELKA_SERVER=OFF \
    >>"$log" 2>&1 || failed configuring
fi
step "building the game"
cmake --build "$build" -j"$(nproc)" --target brumelka >>"$log" 2>&1 || failed "building the game"
if grep -q '^BRUMELKA_BUILD_CONTENT:BOOL=ON' "$build/CMakeCache.txt"; then
  [ -f "$build/content/scenes/scenes.json" ] || step "building the default content (about half a minute, once)"
  cmake --build "$build" -j"$(nproc)" --target content >>"$log" 2>&1 || failed "building the default content"
fi
step "starting build/src/brumelka $*"
exec "$build/src/brumelka" "$@"
