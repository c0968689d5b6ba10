#!/usr/bin/env bash
# A headless script played in the real window (brumelka --fullscreen --script FILE, as the benchmark runs it):
# a tap comes as the window's mouse event and changes the screen, the screenshot is the window's at the
# screen's size, `seconds` is wall time on a still screen, stats count the frames the window drew, a bad
# line still ends the run with its line number, and the run leaves the user's window state alone.
# Usage: window_script.sh BRUMELKA CONTENT_DIR
set -euo pipefail
game="$1" content="$2"
command -v Xvfb >/dev/null || { echo "no Xvfb (tests/apt-packages.txt): skipped"; exit 77; }
work="$(mktemp -d)"
xvfb=""
cleanup() {
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
export XDG_STATE_HOME="$work/home/state" SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER
Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; exit 1; }
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY

fail() { echo "$1"; cat "$work/game.log"; exit 1; }
field() { grep -o "\"$2\": [0-9.]*" "$1" | awk '{ print $2 }'; }

cat > "$work/play.txt" <<SCRIPT
frames 2
stats $work/a.json
tap btnAppStart
frames 40
stats $work/b.json
dump $work/main.json
screenshot $work/main.png
seconds 1.5
stats $work/c.json
tap noSuchButton
frames 1
SCRIPT
status=0
"$game" --fullscreen --content "$content" --script "$work/play.txt" >"$work/game.log" 2>&1 || status=$?
[ "$status" = 2 ] || fail "a missing object ended the window's run with status $status, not 2"
grep -q "play.txt:10: no active object named \"noSuchButton\"" "$work/game.log" ||
  fail "the bad line is not named"
grep -q '"scene": 1,' "$work/main.json" || fail "the tap did not reach the main menu"
size=$(od -An -tu1 -j16 -N8 "$work/main.png" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }')
[ "$size" = 1600x900 ] || fail "the screenshot is $size, not the screen's 1600x900"
# The screen changed: the window drew it, and the change's frame cost something.
awk -v a="$(field "$work/a.json" drawnFrames)" -v b="$(field "$work/b.json" drawnFrames)" \
  -v slow="$(field "$work/b.json" slowestCpuMsSinceLastStats)" 'BEGIN { exit !(b > a && slow > 0) }' ||
  fail "stats did not count the window's frames: $(cat "$work/a.json" "$work/b.json")"
awk -v b="$(field "$work/b.json" wallMs)" -v c="$(field "$work/c.json" wallMs)" 'BEGIN { exit !(c - b >= 1500) }' ||
  fail "seconds 1.5 ended after $(( $(field "$work/c.json" wallMs) - $(field "$work/b.json" wallMs) )) ms"
[ ! -e "$XDG_CONFIG_HOME/brumelka/window.json" ] || fail "the script's run kept its window for the user's next start"
echo "a script in the window: taps change the screen, the screenshot is the window's, seconds are wall time"
