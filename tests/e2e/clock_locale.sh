#!/usr/bin/env bash
# The built game, headless, on a system set to Polish (a locale compiled here with localedef) and to "C": the
# memory game's clock shows the platform's decimal separator, while the options and the scene files still read
# their numbers with a point.
# Usage: clock_locale.sh BRUMELKA CONTENT_DIR
set -euo pipefail
game="$1" content="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

localedef --quiet -i pl_PL -f UTF-8 "$work/pl_PL.UTF-8" ||
  { echo "localedef could not make pl_PL.UTF-8 (is the package \"locales\" installed?)"; exit 1; }

cat > "$work/clock.txt" <<SCRIPT
tap btnAppStart
tap btnGloska0
tap btnGameMemo
frames 26
dump $work/zero.json
tap btnTime
tap btnPrefab#1
seconds 1.32
dump $work/running.json
SCRIPT

check() {  # LOCALE ZERO RUNNING-PATTERN
  rm -f "$work"/*.json
  # --dt with a point: a Polish strtod would stop at it.
  LOCPATH="$work" LC_ALL="$1" "$game" --headless --script "$work/clock.txt" --content "$content" --seed 3 --dt 0.02
  python3 - "$work" "$2" "$3" "$1" <<'PY'
import json, re, sys
work, zero, running, locale = sys.argv[1:]
def clock(f):
    d = json.load(open(f"{work}/{f}"))
    assert d["faults"] == [], d["faults"]
    o = {x["name"]: x for x in d["objects"]}
    return d, o["txtTime"]["text"]["text"]
d, z = clock("zero.json")
assert z == zero, f"{locale}: board start shows {z!r}"
d, r = clock("running.json")
assert re.fullmatch(running, r), f"{locale}: running clock shows {r!r}"
# 0.02 s frames: 1.32 s of play is 66 frames, whatever the locale did to the option.
assert abs(d["time"] - round(d["time"] / 0.02) * 0.02) < 1e-6, d["time"]
# The scene files' numbers were read with a point: the clock's icon has its size.
icon = next(x for x in d["objects"] if x["name"] == "btnTimeIcon")
assert icon["size"] == [155.0, 155.0], icon["size"]
PY
}

check pl_PL.UTF-8 "0,00" '1,3[0-9]'
check C "0.00" '1\.3[0-9]'
echo "clock follows the platform's number format"
