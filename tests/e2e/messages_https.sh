#!/usr/bin/env bash
# The real game, headless, fetches its news over HTTPS from brumelka-messages on 127.0.0.1, trusting a
# certificate made for this run; then the same game with no server and with a server that only has "null".
# Usage: messages_https.sh BRUMELKA BRUMELKA_MESSAGES CONTENT_DIR
set -euo pipefail
game="$1" server="$2" content="$3"
work="$(mktemp -d)"
pid=""
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=127.0.0.1 \
  -addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
db="$work/messages.db"
"$server" add --db "$db" --app Brumelka --title "Nowe obrazki" --text "Dodaliśmy zdjęcia do gry Memo." \
  --link https://example.org/memo --label "Zobacz"
"$server" add --db "$db" --app Brumelka --title "Ćwiczenia" --text "Ćwicz codziennie po dziesięć minut."
"$server" add --db "$db" --app Brumelka --title "Dziękujemy" --text "Za wszystkie uwagi." --link https://example.org
"$server" add --db "$db" --app Inna --title "Nie dla nas" --text "Ta wiadomość jest dla innego programu."
if "$server" add --db "$db" --app Brumelka --title "Zły;tytuł" --text "x" 2>"$work/refused.txt"; then
  echo "a title with ; was stored"; exit 1
fi
grep -q ";" "$work/refused.txt" || { echo "the refusal does not name the character"; cat "$work/refused.txt"; exit 1; }
[ "$("$server" list --db "$db" --app Brumelka | grep -c .)" -eq 3 ] || { echo "the refused message was stored"; exit 1; }

starts=0
start_server() {  # DB: starts the server on a free port, sets $pid, $url and $log
  # A log of its own: on a busy machine the first look can come before the new server's shell has emptied a
  # shared log, and the last server's address would be read.
  starts=$((starts + 1))
  log="$work/server.$starts.log"
  "$server" serve --db "$1" --cert "$work/cert.pem" --key "$work/key.pem" --port 0 --host 127.0.0.1 \
    2>"$log" &
  pid=$!
  for _ in $(seq 600); do  # 30 s at most
    url="$(grep -so 'https://127.0.0.1:[0-9]*/register.php' "$log" | head -1 || true)"
    [ -n "$url" ] && return 0
    sleep 0.05
  done
  echo "the server did not start"; cat "$log"; exit 1
}

check() {  # DUMP PYTHON-EXPRESSIONS...: each must hold of the dump d (objects by name in o)
  local dump="$1"; shift
  python3 - "$dump" "$@" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
o = {}
for x in d["objects"]:
    o.setdefault(x["name"], x)
def shown(n): return o[n]["activeInHierarchy"]
def text(n): return o[n]["text"]["text"]
def holds(e):
    try:
        return bool(eval(e))
    except Exception as x:  # a missing object or text is a failed check, named like the others
        print("error in", e, ":", repr(x))
        return False
bad = [e for e in sys.argv[2:] if not holds(e)]
if bad:
    print("failed:", *bad, sep="\n  ")
    print("log:", d["log"], "faults:", d["faults"])
    sys.exit(1)
PY
}

start_server "$db"
cat > "$work/fetch.txt" <<SCRIPT
wait-network 30
dump $work/1.json
tap btnMessageRight
tap btnMessageRight
dump $work/3.json
tap btnMessageLeft
dump $work/2.json
tap btnMessageClose
tap btnAppStart
dump $work/after.json
SCRIPT
"$game" --headless --script "$work/fetch.txt" --content "$content" --endpoint "$url" --ca-file "$work/cert.pem"
check "$work/1.json" 'shown("panelMessages")' 'text("txtMessageCount") == "1\\3"' \
  'text("txtMessageTitle") == "Nowe obrazki"' 'not shown("btnMessageLeft")' 'shown("btnMessageRight")' \
  'shown("btnMessageUrl")' 'text("txtBtnMessageUrl") == "Zobacz"' 'd["log"] == []'
check "$work/3.json" 'text("txtMessageCount") == "3\\3"' 'shown("btnMessageLeft")' 'not shown("btnMessageRight")' \
  'text("txtBtnMessageUrl") == "więcej informacji..."' 'shown("btnMessageUrl")'
check "$work/2.json" 'text("txtMessageCount") == "2\\3"' 'shown("btnMessageLeft")' 'shown("btnMessageRight")' \
  'not shown("btnMessageUrl")' 'text("txtMessageTitle") == "Ćwiczenia"'
check "$work/after.json" 'd["scene"] == 1'

printf 'wait-network 30\ndump %s\n' "$work/1.json" > "$work/look.txt"

# A certificate the game does not trust: nothing shown, nothing logged.
"$game" --headless --script "$work/look.txt" --content "$content" --endpoint "$url"
check "$work/1.json" 'not shown("panelMessages")' 'd["log"] == []'

# The reply "null": one log line.
kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""
empty="$work/empty.db"
"$server" list --db "$empty" >/dev/null
start_server "$empty"
"$game" --headless --script "$work/look.txt" --content "$content" --endpoint "$url" --ca-file "$work/cert.pem"
check "$work/1.json" 'not shown("panelMessages")' 'd["log"] == ["null"]'

# More news than the game keeps of a reply (120 messages of about 600 characters, about 76 KB): the server sends
# the newest that fit, whole, and the game shows them all with nothing cut.
kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""
many="$work/many.db"
text="$(printf 'Ćwicz codziennie. %.0s' $(seq 33))"
for i in $(seq 0 119); do
  "$server" add --db "$many" --app Brumelka --title "Wiadomość $i" --text "$i: $text" --link "https://example.org/$i" \
    >/dev/null
done
start_server "$many"
"$game" --headless --script "$work/look.txt" --content "$content" --endpoint "$url" --ca-file "$work/cert.pem"
check "$work/1.json" 'shown("panelMessages")' 'd["faults"] == []' \
  '0 < int(text("txtMessageCount").split(chr(92))[1]) < 120' \
  'text("txtMessageTitle") == "Wiadomość %d" % (120 - int(text("txtMessageCount").split(chr(92))[1]))'
grep -q "sent the newest .* of 120 messages" "$log" || { echo "the server did not log what it left out"; exit 1; }

# No server at all: the start button works at once.
kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""
printf 'tap btnAppStart\ndump %s\nwait-network 5\ndump %s\n' "$work/now.json" "$work/1.json" > "$work/none.txt"
"$game" --headless --script "$work/none.txt" --content "$content" --endpoint "$url" --ca-file "$work/cert.pem"
check "$work/now.json" 'd["scene"] == 1' 'd["log"] == []'
echo "messages over HTTPS: all checks passed"
