#!/usr/bin/env bash
# Her recording survives a kill: a take kept in one run, then a second take killed while it listens, leaves
# the first recording as it was and no half-written file.
# Usage: own_voice_kill.sh BRUMELKA CONTENT_DIR
set -euo pipefail
game="$1" content="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
mkdir -p "$XDG_CONFIG_HOME/brumelka"
echo '{"recordMode": "SZ"}' >"$XDG_CONFIG_HOME/brumelka/settings.json"
espeak-ng -v pl -w "$work/said.wav" "szafa"
clip="$XDG_DATA_HOME/brumelka/voice/snd/games/slowa_nazwa.ogg"
# WORDS_SCREEN MICROPHONE: a script's start, to the words screen of SZ with the bar's take begun; the screen
# says its name, and the bar records for it.
words_screen() {
  cat <<EOF2
microphone $1
seconds 1
call GameManager GameManager.SelectGloskaLoadGloskaMenu 8
seconds 1
load 4
seconds 10
tap btnNagraj
EOF2
}
{
  words_screen "$work/said.wav"
  cat <<EOF2
seconds 5
tap btnZostaw
frames 2
dump $work/kept.json
EOF2
} >"$work/keep.txt"
"$game" --headless --script "$work/keep.txt" --content "$content" --seed 1 >/dev/null 2>"$work/keep.err" ||
  { echo "the first run failed"; cat "$work/keep.err"; exit 1; }
[ -s "$clip" ] || { echo "no recording kept at $clip"; exit 1; }
before="$(sha256sum <"$clip")"
# The second take listens to a long silence, far longer than the run lives.
sox -n -r 44100 -c 1 -b 16 "$work/quiet.wav" trim 0 14
{
  words_screen "$work/quiet.wav"
  cat <<EOF2
frames 300
dump $work/listening.json
seconds 100000
EOF2
} >"$work/kill.txt"
"$game" --headless --script "$work/kill.txt" --content "$content" --seed 1 >/dev/null 2>"$work/kill.err" &
pid=$!
for _ in $(seq 1 200); do [ -s "$work/listening.json" ] && break; sleep 0.05; done
[ -s "$work/listening.json" ] || { echo "the second take never began"; kill -9 $pid; exit 1; }
kill -9 $pid
wait $pid 2>/dev/null || true
python3 - "$work/listening.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
state = next(o for o in d["objects"] if o["name"] == "txtRecordState")["text"]["text"]
assert state.startswith("Mów teraz"), f"not listening when killed: {state!r}"
PY
[ "$(sha256sum <"$clip")" = "$before" ] || { echo "the kept recording changed"; exit 1; }
left="$(find "$XDG_DATA_HOME" -name '*.part' | wc -l)"
[ "$left" = 0 ] || { echo "$left half-written files left"; exit 1; }
echo "own voice: kept across a kill mid-take"
