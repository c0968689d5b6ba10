#!/usr/bin/env bash
# A signal stops the headless driver within a moment, whatever the script is doing, with status 128 + signal.
# Usage: driver_signal.sh BRUMELKA CONTENT_DIR
set -euo pipefail
game="$1" content="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "seconds 1000000" >"$work/long.txt"
for sig in TERM INT; do
  "$game" --headless --script "$work/long.txt" --content "$content" 2>"$work/err.txt" &
  pid=$!
  sleep 1
  kill -s "$sig" "$pid"
  status=0
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    echo "SIG$sig did not stop the driver within 10 s"
    exit 1
  fi
  wait "$pid" || status=$?
  want=$((128 + $(kill -l "$sig")))
  [ "$status" -eq "$want" ] || { echo "SIG$sig: exit status $status, $want expected"; cat "$work/err.txt"; exit 1; }
  grep -q "stopped by signal" "$work/err.txt" || { echo "no word of the signal"; cat "$work/err.txt"; exit 1; }
done
echo "the driver stops on SIGTERM and SIGINT"
