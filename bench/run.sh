#!/usr/bin/env bash
# The benchmark suite: measures the game against an empty SDL window drawn the same way (software renderer,
# X11 under Xvfb at 1920x1080), interleaved, as medians, and prints each figure with its ratio to the floor.
#   bash bench/run.sh            5 runs a figure (about two minutes)
#   bash bench/run.sh --quick    1 short run a figure: checks that the suite works, asserts no timing
# Uses the build in build/ (scripts/build.sh makes it); BUILD=DIR picks another.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$root/build}"
runs=5 idle=10
if [ "${1:-}" = "--quick" ]; then runs=1 idle=1; fi
bash "$root/scripts/install-deps.sh" "$root/bench/apt-packages.txt"
game="$build/src/brumelka" floor="$build/bench/empty_window" where="$build/bench/bench_where"
pixel="$build/bench/bench_first_pixel" wake="$build/bench/bench_audio_wake"
for b in "$game" "$floor" "$where" "$pixel" "$wake"; do [ -x "$b" ] || { echo "bench: no $b (run scripts/build.sh)" >&2; exit 1; }; done

work="$(mktemp -d)"
# The game's settings, window state and recordings of a home of its own: the runs below start it full screen,
# which it would remember for the user's next start, and for this suite's own start-up figure.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state"
# A display of our own: Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
# Whatever is still running when the suite ends (Xvfb, a program under measurement) ends with it.
cleanup() {
  local pids
  pids="$(jobs -p)"
  if [ -n "$pids" ]; then
    # shellcheck disable=SC2086
    kill $pids 2>/dev/null || true
    wait 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "bench: Xvfb did not start" >&2; exit 1; }
display=":$(head -n1 "$work/display")"
export DISPLAY="$display" SDL_AUDIODRIVER=dummy
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else print v[int((NR + 1) / 2)] }'; }
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# CPU of a running process over $idle seconds, in percent of one core.
cpu_over() {
  local t0 t1
  t0=$(ticks "$1"); sleep "$idle"; t1=$(ticks "$1")
  awk -v d=$((t1 - t0)) -v hz="$(getconf CLK_TCK)" -v s="$idle" 'BEGIN { printf "%.1f\n", 100 * d / hz / s }'
}
# Clicks the centre of an object, found in a headless dump of the same screen at the window's size.
click() {
  local xy
  xy=$("$where" "$1" "$2" 1920 1080) || { echo "bench: no $2 in the dump" >&2; exit 1; }
  xdotool mousemove $xy click 1
  sleep 0.4  # more than the settle time after a scene change
}

# 1. exec -> first frame on screen, as a person sees it: the X server polled for the new window's first pixel
#    that is not black (the programs' own word on when they drew is not asked)
: > "$work/start.game"; : > "$work/start.floor"
for _ in $(seq "$runs"); do
  for who in floor game; do
    bin="$floor"; [ "$who" = game ] && bin="$game"
    "$pixel" "$bin" 2>/dev/null | awk '$1 == "first-pixel-ms" { print $2 }' >> "$work/start.$who"
    [ -s "$work/start.$who" ] || { echo "bench: $bin showed no first pixel" >&2; exit 1; }
  done
done
start_floor=$(median < "$work/start.floor"); start_game=$(median < "$work/start.game")

# 2. CPU while the start screen's bee flies, and 3. while a memory game runs with the clock hidden
cat > "$work/memo.txt" <<SCRIPT
frames 2
dump $work/start.json
tap btnAppStart
dump $work/main.json
tap btnGloska8
dump $work/gloska.json
tap btnGameMemo
frames 30
dump $work/memo.json
tap btnPanel30
frames 40
dump $work/board.json
SCRIPT
"$game" --headless --script "$work/memo.txt" --size 1920x1080 >/dev/null
: > "$work/bee.game"; : > "$work/bee.floor"; : > "$work/memo.game"
for _ in $(seq "$runs"); do
  "$floor" --fullscreen >/dev/null 2>&1 & fpid=$!; sleep 1
  cpu_over $fpid >> "$work/bee.floor"; kill $fpid; wait $fpid 2>/dev/null || true
  "$game" --fullscreen >/dev/null 2>&1 & gpid=$!; sleep 2
  cpu_over $gpid >> "$work/bee.game"
  xy=$("$where" "$work/board.json" btnPrefab 1920 1080)
  click "$work/start.json" btnAppStart
  click "$work/main.json" btnGloska8
  click "$work/gloska.json" btnGameMemo
  sleep 2.5  # the spoken name and task
  click "$work/memo.json" btnPanel30
  sleep 1
  xdotool mousemove $xy click 1  # the first tile: the clock runs, hidden
  sleep 5  # the tile says its word, and the sound output rests 2 s after the last clip
  cpu_over $gpid >> "$work/memo.game"
  kill $gpid; wait $gpid 2>/dev/null || true
done
bee_floor=$(median < "$work/bee.floor"); bee_game=$(median < "$work/bee.game")
memo_game=$(median < "$work/memo.game")

# 4. CPU per drawn frame of the busiest board, and 5. peak memory with every card of it shown
{
  echo "tap btnAppStart"; echo "tap btnGloska8"; echo "tap btnGameMemo"; echo "tap btnPanel30"; echo "frames 40"
  for k in $(seq 1 30); do echo "tap btnPrefab#$k"; echo "frames 27"; done
  echo "stats $work/stats.json"
} > "$work/frames.txt"
: > "$work/frame.game"; : > "$work/frame.floor"; : > "$work/mem.game"; : > "$work/mem.floor"
for _ in $(seq "$runs"); do
  "$floor" --frames 300 --size 1920x1080 > "$work/floor.json"
  "$game" --headless --draw-frames --script "$work/frames.txt" --size 1920x1080 >/dev/null
  grep -o '"cpuMsPerDrawnFrame": [0-9.]*' "$work/floor.json" | awk '{ print $2 }' >> "$work/frame.floor"
  grep -o '"peakMemoryKiB": [0-9]*' "$work/floor.json" | awk '{ print $2 }' >> "$work/mem.floor"
  grep -o '"cpuMsPerDrawnFrame": [0-9.]*' "$work/stats.json" | awk '{ print $2 }' >> "$work/frame.game"
  grep -o '"peakMemoryKiB": [0-9]*' "$work/stats.json" | awk '{ print $2 }' >> "$work/mem.game"
done
frame_floor=$(median < "$work/frame.floor"); frame_game=$(median < "$work/frame.game")
mem_floor=$(median < "$work/mem.floor"); mem_game=$(median < "$work/mem.game")

# 6. what waking the resting sound output costs the frame of a tap (SDL's dummy device here)
: > "$work/wake.resting"; : > "$work/wake.awake"; : > "$work/wake.first"
for _ in $(seq "$runs"); do
  "$wake" 20 > "$work/wake.txt"
  awk '$1 == "audio-play-resting-ms" { print $2 }' "$work/wake.txt" >> "$work/wake.resting"
  awk '$1 == "audio-play-awake-ms" { print $2 }' "$work/wake.txt" >> "$work/wake.awake"
  awk '$1 == "audio-first-buffer-ms" { print $2 }' "$work/wake.txt" >> "$work/wake.first"
done
wake_resting=$(median < "$work/wake.resting"); wake_awake=$(median < "$work/wake.awake")
wake_first=$(median < "$work/wake.first")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else print "-" }'; }
echo
echo "Brumelka against an empty SDL window (1920x1080, software renderer, Xvfb; medians of $runs)"
printf '%-52s %12s %12s %8s  %s\n' "figure" "empty window" "Brumelka" "ratio" "goal"
printf '%-52s %10s ms %10s ms %8s  %s\n' "exec -> first pixel of the start screen on the X server" "$start_floor" "$start_game" "$(ratio "$start_game" "$start_floor")" "<= 1.2x"
printf '%-52s %11s %% %11s %% %8s  %s\n' "CPU, memory game running, nothing moves (clock hidden)" "$bee_floor" "$memo_game" "-" "0 %"
printf '%-52s %10s ms %10s ms %8s  %s\n' "CPU per drawn frame, 30-card board" "$frame_floor" "$frame_game" "$(ratio "$frame_game" "$frame_floor")" "<= 1.5 ms"
printf '%-52s %9s MiB %9s MiB %8s  %s\n' "peak memory, 30-card board, every card shown" "$(awk -v k="$mem_floor" 'BEGIN{printf "%.1f", k/1024}')" "$(awk -v k="$mem_game" 'BEGIN{printf "%.1f", k/1024}')" "+$(awk -v a="$mem_game" -v b="$mem_floor" 'BEGIN{printf "%.1f", (a-b)/1024}')" "<= floor + 30 MiB"
printf '%-52s %11s %% %11s %% %8s  %s\n' "CPU, start screen while the bee flies" "$bee_floor" "$bee_game" "-" "<= 5 %"
printf '%-52s %12s %9s ms %8s  %s\n' "a tap's clip, sound output resting (awake: $wake_awake ms)" "-" "$wake_resting" "-" "within its frame"
printf '%-52s %12s %9s ms %8s  %s\n' "  from that tap to the device's first buffer" "-" "$wake_first" "-" "< 16.7 ms"

# The web build's figures, when it has been built (scripts/build-web.sh; BUILD_WEB=DIR picks another).
site="${BUILD_WEB:-$root/build-web}"
if [ -f "$site/index.html" ]; then
  bash "$root/scripts/install-deps.sh" "$root/tests/web/apt-packages.txt"
  bash "$root/scripts/npm-deps.sh"
  echo
  node "$root/bench/web.mjs" "$site" ${1:+"$1"}
fi
