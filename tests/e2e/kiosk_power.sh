#!/usr/bin/env bash
# The power button of the start screen: it quits at a tap, as always; in the kiosk a tap only clicks, a press
# held for less than 2 s quits nothing while a ring of dots round the button fills, and one held on quits.
# Usage: kiosk_power.sh BRUMELKA CONTENT_DIR
set -euo pipefail
game="$1" content="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
run() {  # NAME [OPTIONS...] < SCRIPT
  local name="$1"
  shift
  cat >"$work/$name.txt"
  "$game" --headless --script "$work/$name.txt" --content "$content" --seed 1 "$@" >/dev/null 2>"$work/$name.err" ||
    { echo "$name: the run failed"; cat "$work/$name.err"; exit 1; }
}
run where <<EOF2
seconds 1
dump $work/where.json
EOF2
read -r x y < <(python3 - "$work/where.json" <<'PY'
import json, sys
o = next(o for o in json.load(open(sys.argv[1]))["objects"] if o["name"] == "btnCloseApp")
print(o["position"][0], o["position"][1])
PY
)
run plain <<EOF2
seconds 1
tap btnCloseApp
dump $work/plain.json
EOF2
run kiosk --kiosk <<EOF2
seconds 1
tap btnCloseApp
frames 10
dump $work/tapped.json
press $x $y
seconds 1.2
dump $work/holding.json
release
frames 5
dump $work/let_go.json
press $x $y
seconds 2.2
dump $work/held.json
EOF2
python3 - "$work" <<'PY'
import json, sys
d = lambda n: json.load(open(f"{sys.argv[1]}/{n}.json"))
ring = lambda dump: [o for o in dump["objects"] if o["name"].startswith("closeRing") and o["activeInHierarchy"]]
lit = lambda dump: sum(1 for o in ring(dump) if o["image"]["color"][3] == 255)
assert d("plain")["quit"], "a tap on the power button quits outside the kiosk"
tapped = d("tapped")
assert not tapped["quit"], "a tap quits the kiosk"
assert tapped["sounds"], "a tap in the kiosk makes no sound"
holding = d("holding")
assert not holding["quit"], "a press held 1.2 s quits the kiosk"
assert len(ring(holding)) == 12 and 5 <= lit(holding) <= 8, (len(ring(holding)), lit(holding))
let_go = d("let_go")
assert not let_go["quit"] and not ring(let_go), "letting go ends the countdown and hides the ring"
assert d("held")["quit"], "a press held 2 s does not quit the kiosk"
print("the kiosk's power button quits only when held; a tap quits outside it")
PY
