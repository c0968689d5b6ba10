#!/usr/bin/env bash
# Installs the npm packages of package-lock.json into node_modules/ when they are missing or older than the
# lock file. Idempotent; the setup scripts call it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
marker=node_modules/.package-lock.json
if [ ! -f "$marker" ] || [ package-lock.json -nt "$marker" ]; then
  npm ci --no-audit --no-fund
fi
