#!/usr/bin/env bash
# A scene list the game cannot use ends the program with exit status 1 and the fault, in a window or headless.
# Usage: unusable_scene_list.sh BRUMELKA CONTENT_DIR
set -euo pipefail
game="$1" content="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/content/scenes"
for entry in "$content"/*; do
  [ "$(basename "$entry")" = scenes ] || ln -s "$entry" "$work/content/"
done
echo "frames 5" >"$work/script.txt"
check() {  # LIST EXPECTED-MESSAGE
  printf '%s' "$1" >"$work/content/scenes/scenes.json"
  status=0
  "$game" --headless --script "$work/script.txt" --content "$work/content" 2>"$work/err.txt" || status=$?
  [ "$status" -eq 1 ] || { echo "scene list $1: exit status $status, 1 expected"; cat "$work/err.txt"; exit 1; }
  grep -qF "brumelka: $2" "$work/err.txt" || { echo "scene list $1: no \"$2\""; cat "$work/err.txt"; exit 1; }
}
check '[]' 'scenes/scenes.json: no scenes; a list of scene file paths is needed'
check '[1, 2]' 'scenes/scenes.json: [0]: a scene file path is needed, got 1'
check '{"scenes": []}' 'scenes/scenes.json: a list of scene file paths is needed, got an object'
check '["scenes/none.json"]' 'scenes/none.json: no such file'
echo "an unusable scene list ends the program with status 1 and its fault"
