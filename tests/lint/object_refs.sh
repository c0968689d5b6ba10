#!/usr/bin/env bash
# One way for a game object to refer to another: an eng::Ref, which notices when the other is gone. A raw
# pointer field in the game's classes is refused; the engine's services (the camera, the sound output),
# which live as long as the world, may be held plainly.
# Usage: object_refs.sh SOURCE_DIR
set -euo pipefail
src="$1/src/game"
found="$(grep -rnE '^\s+(const\s+)?[A-Za-z_:]+\s*\*\s*[A-Za-z_][A-Za-z_0-9]*\s*(=\s*nullptr\s*)?;' "$src" --include='*.h' |
  grep -vE '(eng::Camera|eng::Audio)\s*\*' || true)"
if [ -n "$found" ]; then
  echo "raw pointers to other objects (hold them as eng::Ref<T>):"
  echo "$found"
  exit 1
fi
echo "object refs: every field that holds another object is an eng::Ref"
