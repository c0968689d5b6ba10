#!/usr/bin/env bash
# Installs what the project needs (playing and testing), then configures and builds all of it (the game, the
# content tool, the endpoint, the tests and the benchmark programs, with the default content) in build/.
# Usage: scripts/build.sh [BUILD_DIR [extra cmake arguments...]]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift || true
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/install-deps.sh" "$root/tests/apt-packages.txt"
bash "$root/scripts/npm-deps.sh"
# A tree that scripts/run.sh made for playing only gets the rest here.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRUMELKA_TESTS=ON -DBRUMELKA_SERVER=ON "$@" \
  >/dev/null
cmake --build "$build" -j"$(nproc)"
