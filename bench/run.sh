#!/usr/bin/env bash
# The benchmark suite: the game in a real window against an empty SDL window measured the same way (software
# renderer, X11 under Xvfb with a 1920x1080 screen and a 3840x2160 one), interleaved, each figure as the
# median with its min-max over the runs, beside the floor and its goal.
#   bash bench/run.sh            5 runs (about ten minutes)
#   bash bench/run.sh --quick    1 short run: checks that every figure can be taken, asserts no timing
# Uses the build in build/ (scripts/build.sh makes it); BUILD=DIR picks another.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$root/build}"
runs=5 idle=10 flips=30
if [ "${1:-}" = "--quick" ]; then runs=1 idle=1 flips=2; fi
bash "$root/scripts/install-deps.sh" "$root/bench/apt-packages.txt"
game="$build/src/brumelka" floor="$build/bench/empty_window"
pixel="$build/bench/bench_first_pixel" wake="$build/bench/bench_audio_wake"
for b in "$game" "$floor" "$pixel" "$wake"; do [ -x "$b" ] || { echo "bench: no $b (run scripts/build.sh)" >&2; exit 1; }; done

work="$(mktemp -d)"
# The game's settings, window state and recordings of a home of its own: the runs below start it full screen,
# which it would remember for the user's next start, and for this suite's own start-up figure.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state"
# A display of our own for each screen size (SDL opens its windows on a server's first screen): Xvfb picks a
# free number and writes it to fd 3.
sizes=(1920x1080 3840x2160)
for s in 0 1; do
  Xvfb -displayfd 3 -screen 0 "${sizes[$s]}x24" -nolisten tcp 3>"$work/display.$s" >/dev/null 2>&1 &
done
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
displays=()
for s in 0 1; do
  for _ in $(seq 100); do [ -s "$work/display.$s" ] && break; sleep 0.05; done
  [ -s "$work/display.$s" ] || { echo "bench: Xvfb did not start" >&2; exit 1; }
  displays+=(":$(head -n1 "$work/display.$s")")
  for _ in $(seq 50); do xdpyinfo -display "${displays[$s]}" >/dev/null 2>&1 && break; sleep 0.1; done
done
export DISPLAY="${displays[0]}" SDL_AUDIODRIVER=dummy

# "median (min-max)" of the numbers in a file, with that many decimals.
summary() {
  sort -g "$1" | awk -v d="${2:-1}" '{ v[NR] = $1 }
    END { if (NR == 0) { print "-"; exit } f = "%." d "f"
          printf f " (" f "-" f ")\n", v[int((NR + 1) / 2)], v[1], v[NR] }'
}
median() { sort -g "$1" | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else print v[int((NR + 1) / 2)] }'; }
field() { grep -o "\"$2\": [0-9.e+-]*" "$1" | awk '{ print $2 }'; }
# The run must be on the screen a figure names: its dump says the scene.
on_scene() {
  grep -q "\"scene\": $2," "$1" || { echo "bench: $1 is not scene $2" >&2; exit 1; }
}
# A PNG's width and height, from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d\n", $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'; }
# CPU in percent of one core between two stats of the game.
cpu_between() {
  awk -v c0="$(field "$1" processCpuMs)" -v c1="$(field "$2" processCpuMs)" -v w0="$(field "$1" wallMs)" \
    -v w1="$(field "$2" wallMs)" 'BEGIN { printf "%.2f\n", (w1 > w0) ? 100 * (c1 - c0) / (w1 - w0) : 0 }'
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

# 2. The game full screen on each screen, driven by its script in the window, every scene change a child can
#    make, a memory flip, a phrases drag; the empty window the same size beside it.
games=(Memo Slowa Sylaby Zdania Zwroty)
tour() {  # tour DIR STILL: the script; STILL=1 also rests on the still screens for the CPU figures
  local d="$1" k
  echo "frames 3"; echo "dump $d/start.json"
  if [ "$2" = 1 ]; then echo "seconds 1"; echo "stats $d/bee0.json"; echo "seconds $idle"; echo "stats $d/bee1.json"; fi
  echo "stats $d/0.json"
  # After a tap the screen pops in for 25 frames: the slowest frame of the 40 is the change's cost.
  echo "tap btnAppStart"; echo "frames 40"; echo "stats $d/c-main.json"; echo "dump $d/main.json"
  if [ "$2" = 1 ]; then
    # Its name said, the sound output rests 2 s after: a still screen.
    echo "seconds 3"; echo "stats $d/still0.json"; echo "seconds $idle"; echo "stats $d/still1.json"
  fi
  echo "tap btnGloska8"; echo "frames 40"; echo "stats $d/c-gloska.json"; echo "dump $d/gloska.json"
  for g in "${games[@]}"; do
    echo "tap btnGame$g"; echo "frames 40"; echo "stats $d/c-$g.json"; echo "dump $d/$g.json"
    echo "tap btnGloskaMainMenu"; echo "frames 40"; echo "stats $d/c-back$g.json"; echo "dump $d/back$g.json"
  done
  echo "tap btnGameMemo"; echo "frames 40"; echo "tap btnPanel30"; echo "frames 40"; echo "dump $d/board.json"
  echo "tap btnPrefab#1"
  if [ "$2" = 1 ]; then
    # The clock runs, hidden. The task is said 1.7 s after the screen opened and runs long, and the output
    # rests 2 s after the last clip: 5 s after the tap it still winds down (0.2 % of a core over 10 s).
    echo "seconds 12"; echo "stats $d/memo0.json"; echo "seconds $idle"; echo "stats $d/memo1.json"
  else
    echo "frames 27"; echo "stats $d/1.json"
  fi
  for k in $(seq 2 "$flips"); do echo "tap btnPrefab#$k"; echo "frames 27"; done
  echo "stats $d/flip.json"
  echo "tap btnGloskaMainMenu"; echo "frames 40"; echo "tap btnGameZwroty"; echo "frames 40"
  echo "stats $d/2.json"; echo "dump $d/zwroty.json"
  echo "drag piece1 spot1"; echo "stats $d/drag.json"
  # Last: reading a 4K window back and writing it as a PNG takes about 80 MiB the game itself never holds.
  echo "screenshot $d/zwroty.png"
  echo "quit"
}
changes=(main gloska)
for g in "${games[@]}"; do changes+=("$g" "back$g"); done
for r in $(seq "$runs"); do
  for s in 0 1; do
    size="${sizes[$s]}" d="$work/run$r.$s"
    mkdir -p "$d"
    DISPLAY="${displays[$s]}" "$floor" --size "$size" --frames 60 --still "$([ "$s" = 0 ] && echo "$idle" || echo 0)" \
      > "$d/floor.json"
    tour "$d" "$([ "$s" = 0 ] && echo 1 || echo 0)" > "$d/tour.txt"
    DISPLAY="${displays[$s]}" "$game" --fullscreen --script "$d/tour.txt" > "$d/game.log" 2>&1 ||
      { cat "$d/game.log" >&2; echo "bench: the game's run at $size failed" >&2; exit 1; }
    on_scene "$d/start.json" 0; on_scene "$d/main.json" 1; on_scene "$d/gloska.json" 2
    for k in "${!games[@]}"; do on_scene "$d/${games[$k]}.json" $((k + 3)); on_scene "$d/back${games[$k]}.json" 2; done
    on_scene "$d/board.json" 3; on_scene "$d/zwroty.json" 7
    grep -q '"name": "btnPrefab"' "$d/board.json" || { echo "bench: no memory board in $d/board.json" >&2; exit 1; }
    [ "$(png_size "$d/zwroty.png")" = "$size" ] ||
      { echo "bench: the window showed $(png_size "$d/zwroty.png"), not $size" >&2; exit 1; }
    for c in "${changes[@]}"; do field "$d/c-$c.json" slowestCpuMsSinceLastStats >> "$work/change.$c.$s"; done
    field "$d/flip.json" medianCpuMsSinceLastStats >> "$work/flip.$s"
    field "$d/drag.json" medianCpuMsSinceLastStats >> "$work/drag.$s"
    field "$d/drag.json" peakMemoryKiB | awk '{ print $1 / 1024 }' >> "$work/mem.$s"
    field "$d/floor.json" cpuMsPerDrawnFrame >> "$work/floor.frame.$s"
    field "$d/floor.json" peakMemoryKiB | awk '{ print $1 / 1024 }' >> "$work/floor.mem.$s"
    if [ "$s" = 0 ]; then
      field "$d/floor.json" stillCpuPercent >> "$work/floor.still"
      cpu_between "$d/bee0.json" "$d/bee1.json" >> "$work/bee"
      cpu_between "$d/still0.json" "$d/still1.json" >> "$work/still"
      cpu_between "$d/memo0.json" "$d/memo1.json" >> "$work/memo"
    fi
  done
done

# 3. what waking the resting sound output costs the frame of a tap (SDL's dummy device here)
: > "$work/wake.resting"; : > "$work/wake.awake"; : > "$work/wake.first"
for _ in $(seq "$runs"); do
  "$wake" 20 > "$work/wake.txt"
  awk '$1 == "audio-play-resting-ms" { print $2 }' "$work/wake.txt" >> "$work/wake.resting"
  awk '$1 == "audio-play-awake-ms" { print $2 }' "$work/wake.txt" >> "$work/wake.awake"
  awk '$1 == "audio-first-buffer-ms" { print $2 }' "$work/wake.txt" >> "$work/wake.first"
done

ratio() { awk -v a="$(median "$1")" -v b="$(median "$2")" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else print "-" }'; }
row() { printf '%-50s %22s %22s %7s  %s\n' "$@"; }
name() { case "$1" in main) echo "start -> main menu";; gloska) echo "main menu -> phoneme menu";;
  back*) echo "${1#back} -> phoneme menu";; *) echo "phoneme menu -> $1";; esac; }
echo
echo "Brumelka against an empty SDL window, both full screen in a real window (software renderer, Xvfb);"
echo "medians of $runs with min-max"
row "figure" "empty window" "Brumelka" "ratio" "goal"
row "exec -> first pixel of the start screen, ms" "$(summary "$work/start.floor")" "$(summary "$work/start.game")" \
  "$(ratio "$work/start.game" "$work/start.floor")" "<= 1.2x"
for s in 0 1; do
  goal=16; [ "$s" = 1 ] && goal=33
  echo "${sizes[$s]}: CPU of the slowest frame of a scene change, ms (the empty window: a whole frame)"
  for c in "${changes[@]}"; do
    row "  $(name "$c")" "$(summary "$work/floor.frame.$s" 2)" "$(summary "$work/change.$c.$s" 2)" \
      "$(ratio "$work/change.$c.$s" "$work/floor.frame.$s")" "<= $goal ms"
  done
done
row "3840x2160: CPU per frame of a memory flip, ms" "$(summary "$work/floor.frame.1" 2)" "$(summary "$work/flip.1" 2)" \
  "$(ratio "$work/flip.1" "$work/floor.frame.1")" "<= 2 ms"
row "3840x2160: CPU per frame of a phrases drag, ms" "$(summary "$work/floor.frame.1" 2)" "$(summary "$work/drag.1" 2)" \
  "$(ratio "$work/drag.1" "$work/floor.frame.1")" "<= 2 ms"
row "1920x1080: the same, memory flip, ms" "$(summary "$work/floor.frame.0" 2)" "$(summary "$work/flip.0" 2)" "-" "-"
row "1920x1080: the same, phrases drag, ms" "$(summary "$work/floor.frame.0" 2)" "$(summary "$work/drag.0" 2)" "-" "-"
for s in 1 0; do
  row "${sizes[$s]}: peak memory, every screen, MiB" "$(summary "$work/floor.mem.$s")" "$(summary "$work/mem.$s")" \
    "+$(awk -v a="$(median "$work/mem.$s")" -v b="$(median "$work/floor.mem.$s")" 'BEGIN { printf "%.1f", a - b }')" \
    "$([ "$s" = 1 ] && echo "<= floor + 40 MiB" || echo "-")"
done
row "CPU, still main menu, %" "$(summary "$work/floor.still" 2)" "$(summary "$work/still" 2)" "-" "0 %"
row "CPU, memory game, nothing moves (clock hidden), %" "$(summary "$work/floor.still" 2)" "$(summary "$work/memo" 2)" "-" "0 %"
row "CPU, start screen while the bee flies, %" "$(summary "$work/floor.still" 2)" "$(summary "$work/bee" 2)" "-" "<= 5 %"
row "a tap's clip, sound output resting, ms" "-" "$(summary "$work/wake.resting" 3)" "-" "within its frame"
row "  (sound output awake), ms" "-" "$(summary "$work/wake.awake" 3)" "-" "-"
row "  from that tap to the device's first buffer, ms" "-" "$(summary "$work/wake.first" 3)" "-" "< 16.7 ms"

# The web build's figures, when it has been built (scripts/build-web.sh; BUILD_WEB=DIR picks another).
site="${BUILD_WEB:-$root/build-web}"
if [ -f "$site/index.html" ]; then
  bash "$root/scripts/install-deps.sh" "$root/tests/web/apt-packages.txt"
  bash "$root/scripts/npm-deps.sh"
  echo
  node "$root/bench/web.mjs" "$site" ${1:+"$1"}
fi
