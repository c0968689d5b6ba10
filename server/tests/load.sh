#!/usr/bin/env bash
# Bounded load on loopback: wrk for 5 s against the server, which must give at least 10,000 right replies and
# no errors. Plain HTTP by default (wrk cannot check a certificate); --https measures the TLS path too.
# --proxy is a reverse proxy's load: 64 connections from one trusted address, each request forwarded for one
# of 64 clients.
#   load.sh BRUMELKA_MESSAGES [WRK] [--https|--proxy]
set -euo pipefail
bin=${1:?usage: load.sh BRUMELKA_MESSAGES [WRK] [--https|--proxy]}
wrk=${2:-wrk}
tls=${3:-}
connections=16
here=$(cd "$(dirname "$0")" && pwd)
minimum=10000
expected='Nowa plansza;Zagraj z nami;https://brumelka.pl;Zobacz|Druga;Bez linku;null;null'

work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "load: FAILED: $*" >&2; exit 1; }

db=$work/messages.db
"$bin" add --db "$db" --app Brumelka --title 'Nowa plansza' --text 'Zagraj z nami' --link https://brumelka.pl \
    --label Zobacz >/dev/null
"$bin" add --db "$db" --app Brumelka --title Druga --text 'Bez linku' >/dev/null

# The log exists before the server opens it, so that reading it for the address never fails on a busy machine.
: >"$work/server.log"
if [ "$tls" = --https ]; then
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=127.0.0.1 \
        -addext subjectAltName=IP:127.0.0.1 -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
    "$bin" serve --db "$db" --cert "$work/cert.pem" --key "$work/key.pem" --port 0 2>"$work/server.log" &
elif [ "$tls" = --proxy ]; then
    connections=64
    export LOAD_CLIENTS=64
    "$bin" serve --db "$db" --http --port 0 --trusted-proxy 127.0.0.1 2>"$work/server.log" &
else
    "$bin" serve --db "$db" --http --port 0 2>"$work/server.log" &
fi
pid=$!

url=
for _ in $(seq 100); do
    url=$(sed -n 's/^[^ ]* listening on //p' "$work/server.log")
    [ -n "$url" ] && break
    kill -0 "$pid" 2>/dev/null || fail "server did not start: $(cat "$work/server.log")"
    sleep 0.1
done
[ -n "$url" ] || fail "server did not report its address"

"$wrk" -t2 -c"$connections" -d5s --timeout 2s -s "$here/load.lua" "$url" -- "$expected" | tee "$work/wrk.out"

line=$(grep '^load: ' "$work/wrk.out") || fail "no summary from wrk"
read -r requests errors wrong < <(echo "$line" | sed -E 's/^load: ([0-9]+) requests, ([0-9]+) errors, ([0-9]+) wrong.*/\1 \2 \3/')
kill -0 "$pid" 2>/dev/null || fail "server died under load"
[ "$requests" -ge "$minimum" ] || fail "$requests requests, fewer than $minimum"
[ "$errors" -eq 0 ] || fail "$errors socket errors or non-2xx responses"
[ "$wrong" -eq 0 ] || fail "$wrong replies were not the expected text"

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "server exited with $status on SIGTERM"
echo "load: passed ($requests requests, none wrong)"
