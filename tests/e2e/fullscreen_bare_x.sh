#!/usr/bin/env bash
# Full screen on a bare X server (no window manager, as kiosks and school set-ups run) and under one (Openbox):
# --fullscreen covers the whole screen, F11 brings the window back to its size (in the middle, where no window
# manager places it) and takes it full screen again, and a tap lands where the screen shows it: the power
# button, where a run at the screen's size draws it, ends the game. The screen is not the game's default
# 1920x1080, so that a size taken for granted shows.
# Usage: fullscreen_bare_x.sh BRUMELKA CONTENT_DIR
set -euo pipefail
game="$1" content="$2"
for tool in Xvfb xdotool xwininfo openbox; do
  command -v "$tool" >/dev/null || { echo "no $tool (tests/apt-packages.txt): skipped"; exit 77; }
done
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
export XDG_STATE_HOME="$work/home/state" SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER

printf 'seconds 1\ndump %s\n' "$work/where.json" > "$work/where.txt"
"$game" --headless --script "$work/where.txt" --content "$content" --size 1600x900 >/dev/null
read -r x y < <(python3 - "$work/where.json" <<'PY'
import json, sys
o = next(o for o in json.load(open(sys.argv[1]))["objects"] if o["name"] == "btnCloseApp")
# World units: a 3840x2160 screen about its centre, y up.
w, h = 1600, 900
scale = min(w / 3840, h / 2160)
print(round(w / 2 + o["position"][0] * scale), round(h / 2 - o["position"][1] * scale))
PY
)

geometry() {
  xwininfo -name Brumelka 2>/dev/null | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { if (w) print w "x" h "+" x "+" y }'
}
expect() {  # PATTERN WHAT
  for _ in $(seq 100); do
    # shellcheck disable=SC2053
    [[ "$(geometry)" == $1 ]] && return 0
    sleep 0.1
  done
  echo "$2: the window is $(geometry), not $1"
  cat "$work/game.log"
  exit 1
}

play() {  # WHERE [WINDOW_MANAGER]
  local where="$1" wm="${2:-}" xvfb game_pid wm_pid
  rm -f "$work/display"
  rm -rf "$HOME"
  Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb=$!
  pids+=("$xvfb")
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  [ -s "$work/display" ] || { echo "Xvfb did not start"; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
  if [ -n "$wm" ]; then
    "$wm" >/dev/null 2>&1 &
    wm_pid=$!
    pids+=("$wm_pid")
    # It manages windows once it has told the root window its work area (it names itself earlier).
    for _ in $(seq 100); do xprop -root _NET_WORKAREA 2>/dev/null | grep -q = && break; sleep 0.1; done
  fi
  "$game" --fullscreen --content "$content" >"$work/game.log" 2>&1 &
  game_pid=$!
  pids+=("$game_pid")
  expect 1600x900+0+0 "$where, --fullscreen"
  xdotool mousemove 800 450 key F11
  if [ -n "$wm" ]; then expect "1280x720+*" "$where, F11 leaves full screen"; else
    expect 1280x720+160+90 "$where, F11 leaves full screen"; fi
  xdotool mousemove 800 450 key F11
  expect 1600x900+0+0 "$where, F11 again"
  sleep 1  # the start screen's pop-in is over
  xdotool mousemove "$x" "$y" click 1
  for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$game_pid" 2>/dev/null; then
    echo "$where: a tap on the power button at $x,$y of the full screen did not end the game"
    exit 1
  fi
  wait "$game_pid" || { echo "$where: the game ended with status $?"; cat "$work/game.log"; exit 1; }
  [ -z "$wm" ] || kill "$wm_pid"
  kill "$xvfb"
  wait 2>/dev/null || true
}

play "without a window manager"
play "under Openbox" openbox
echo "full screen with and without a window manager: it covers the screen, F11 goes both ways, a tap lands where it shows"
