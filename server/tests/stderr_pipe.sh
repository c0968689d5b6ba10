#!/usr/bin/env bash
# The server's stderr is a pipe that nobody reads (a service manager gone, a shell that stopped reading):
# logging must never stop it serving. The first line is read for the address; then nobody reads while wrk
# asks for 3 s, many times more requests than the pipe holds log lines. Every one must be answered; once the
# pipe is read again the log says how many lines it dropped; and with the pipe full again SIGTERM still ends
# the server at once.
#   stderr_pipe.sh BRUMELKA_MESSAGES [WRK]
set -euo pipefail
bin=${1:?usage: stderr_pipe.sh BRUMELKA_MESSAGES [WRK]}
wrk=${2:-wrk}
here=$(cd "$(dirname "$0")" && pwd)
expected='Nowa plansza;Zagraj z nami;null;null'

work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
    exec 3<&- || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "stderr_pipe: FAILED: $*" >&2; exit 1; }

db=$work/messages.db
"$bin" add --db "$db" --app Brumelka --title 'Nowa plansza' --text 'Zagraj z nami' >/dev/null

mkfifo "$work/stderr"
exec 3<>"$work/stderr"  # held open here and read only when the script says so
"$bin" serve --db "$db" --http --port 0 2>"$work/stderr" &
pid=$!
read -r -t 10 first <&3 || fail "the server wrote no first line"
url=${first#* listening on }

# load DURATION: wrk against the server; every request answered and right
load() {
    "$wrk" -t1 -c4 -d"$1" --timeout 2s -s "$here/load.lua" "$url" -- "$expected" >"$work/wrk.out" ||
        fail "wrk failed: $(cat "$work/wrk.out")"
    line=$(grep '^load: ' "$work/wrk.out") || fail "no summary from wrk"
    read -r requests errors wrong < <(echo "$line" | sed -E 's/^load: ([0-9]+) requests, ([0-9]+) errors, ([0-9]+) wrong.*/\1 \2 \3/')
    echo "stderr_pipe: $line"
    kill -0 "$pid" 2>/dev/null || fail "the server died"
    [ "$errors" -eq 0 ] || fail "$errors socket errors or non-2xx responses with stderr unread"
    [ "$wrong" -eq 0 ] || fail "$wrong replies were not the expected text"
}

load 3s
# At some 25 bytes a line the pipe holds fewer than 3,000; the server must have gone far past them.
[ "$requests" -ge 10000 ] || fail "$requests requests with stderr unread, fewer than 10000"

timeout 1 cat <&3 >"$work/drained" || true
grep -qE '^[0-9T:.Z-]+ log: [0-9]+ lines dropped, stderr was not being read$' "$work/drained" ||
    fail "the log did not count the lines it dropped: $(head -3 "$work/drained")"
grep -m1 ' log: ' "$work/drained"

load 1s
kill -TERM "$pid"
for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "SIGTERM did not end the server within 5 s with stderr full"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "the server exited with $status on SIGTERM"
echo "stderr_pipe: passed"
