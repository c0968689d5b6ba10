#!/usr/bin/env bash
# Installs, builds and starts the game with its default content in a window.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh" "$root/build"
exec "$root/build/src/brumelka" "$@"
