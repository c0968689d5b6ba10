#!/usr/bin/env bash
# The admin commands as an operator meets them: refusals name the field and store nothing, exit statuses hold.
#   cli.sh BRUMELKA_MESSAGES [OPENSSL]
set -uo pipefail
bin=${1:?usage: cli.sh BRUMELKA_MESSAGES [OPENSSL]}
openssl=${2:-openssl}
# Every line the server logs starts with the time, in UTC to the millisecond.
stamp='[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}Z '
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
db=$work/messages.db
failures=0
fail() { echo "cli: FAILED: $*" >&2; failures=$((failures + 1)); }

# expect STATUS TEXT-IN-STDERR -- ARGS...
expect() {
    local want=$1 mention=$2
    shift 3
    "$bin" "$@" >"$work/out" 2>"$work/err"
    local got=$?
    [ "$got" -eq "$want" ] || fail "$* exited $got, not $want"
    grep -qF -- "$mention" "$work/err" || fail "$* did not say '$mention': $(cat "$work/err")"
}

base=(add --db "$db" --app Brumelka)
expect 1 "title must not contain ';'" -- "${base[@]}" --title 'a;b' --text x
expect 1 "text must not contain '|'" -- "${base[@]}" --title a --text 'x|y'
expect 1 "link must not contain ';'" -- "${base[@]}" --title a --text x --link 'https://a.pl/;x'
expect 1 "label must not contain '|'" -- "${base[@]}" --title a --text x --label '|'
expect 1 "link must start with http:// or https://" -- "${base[@]}" --title a --text x --link ftp://a.pl
expect 1 "title must not be empty" -- "${base[@]}" --title '' --text x
long() { printf "%${1}s" | tr ' ' "$2"; }
expect 1 "title is over 50 characters" -- "${base[@]}" --title "$(long 51 T)" --text x
expect 1 "text is over 600 characters" -- "${base[@]}" --title a --text "$(long 601 x)"
expect 1 "label is over 30 characters" -- "${base[@]}" --title a --text x --label "$(long 31 L)"
expect 1 "link is over 2000 bytes" -- "${base[@]}" --title a --text x --link "https://a.pl/$(long 1990 a)"
expect 1 "link must not contain spaces or control characters" -- "${base[@]}" --title a --text x --link 'https://a.pl/a b'
expect 1 "link must not contain spaces or control characters" -- "${base[@]}" --title a --text x --link $'https://a.pl/\tb'
expect 1 "link must not contain spaces or control characters" -- "${base[@]}" --title a --text x --link $'https://a.pl/\nb'
expect 1 "link must start with http:// or https://" -- "${base[@]}" --title a --text x --link 'javascript:alert(1)'
expect 1 "link must start with http:// or https://" -- "${base[@]}" --title a --text x --link file:///etc/passwd
expect 1 "link must start with http:// or https://" -- "${base[@]}" --title a --text x --link 'intent://brumelka#Intent'
expect 1 "link must start with http:// or https://" -- "${base[@]}" --title a --text x --link NULL
expect 2 "--text is required" -- "${base[@]}" --title a
expect 2 "unknown option --colour" -- "${base[@]}" --title a --text x --colour red
expect 2 "--id must be a whole number" -- remove --db "$db" --id 1x
expect 2 "unknown command" -- send --db "$db"
[ -z "$("$bin" list --db "$db")" ] || fail "refused messages were stored"

# At the limits, counted in characters: a Polish letter is one however many bytes it takes.
"$bin" "${base[@]}" --title "$(printf 'ż%.0s' $(seq 50))" --text "$(long 600 x)" --label "$(long 30 L)" \
    --link "https://a.pl/$(long 1987 a)" >/dev/null || fail "a message at the limits was refused"
"$bin" remove --db "$db" --id "$("$bin" list --db "$db" | cut -f1)" || fail "cannot remove the message at the limits"
id=$("$bin" "${base[@]}" --title 'Nowa plansza' --text 'Zagraj na łące!') || fail "a good message was refused"
"$bin" "${base[@]}" --title Druga --text x --link https://brumelka.pl --label Zobacz >/dev/null
printf '%s\tBrumelka\tNowa plansza\tZagraj na łące!\tnull\tnull\n' "$id" >"$work/want"
"$bin" list --db "$db" --app Brumelka | head -1 | cmp -s - "$work/want" || fail "list did not show the first message"
[ "$("$bin" list --db "$db" --app Inna)" = "" ] || fail "list --app showed another program's messages"
"$bin" remove --db "$db" --id "$id" || fail "remove of an existing id failed"
expect 1 "no message with id $id" -- remove --db "$db" --id "$id"
[ "$("$bin" list --db "$db" | wc -l)" -eq 1 ] || fail "remove took more than its message"

# Pages allowed to read the replies: each named whole, as a browser sends its origin, before the server starts.
expect 2 "no wildcard" -- serve --db "$db" --http --port 0 --allow-origin '*'
expect 2 "--allow-origin: origin 'https://brumelka.pl/' is not" -- serve --db "$db" --http --port 0 \
    --allow-origin https://brumelka.pl --allow-origin https://brumelka.pl/
expect 2 "--allow-origin needs a value" -- serve --db "$db" --http --port 0 --allow-origin
: >"$work/serve.log"
"$bin" serve --db "$db" --http --port 0 --allow-origin https://brumelka.pl --allow-origin HTTP://LocalHost:8000 \
    2>"$work/serve.log" &
pid=$!
port=
for _ in $(seq 100); do
    port=$(sed -nE "s|^${stamp}listening on http://127.0.0.1:([0-9]*)/register.php$|\1|p" "$work/serve.log")
    [ -n "$port" ] && break
    sleep 0.1
done
preflight() {  # ORIGIN: the reply's head
    exec 3<>"/dev/tcp/127.0.0.1/$port"
    printf '%s\r\n' 'OPTIONS /register.php HTTP/1.1' 'Host: a' "Origin: $1" 'Access-Control-Request-Method: POST' \
        'Connection: close' '' >&3
    tr -d '\r' <&3
    exec 3<&-
}
if [ -z "$port" ]; then
    fail "serve with allowed pages did not start: $(cat "$work/serve.log")"
else
    preflight http://localhost:8000 >"$work/reply"
    head -1 "$work/reply" | grep -q '^HTTP/1.1 204 ' || fail "an allowed page's preflight: $(cat "$work/reply")"
    grep -qx 'Access-Control-Allow-Origin: http://localhost:8000' "$work/reply" ||
        fail "an allowed page's preflight did not allow it: $(cat "$work/reply")"
    preflight https://obca.example >"$work/reply"
    head -1 "$work/reply" | grep -q '^HTTP/1.1 403 ' || fail "a foreign page's preflight: $(cat "$work/reply")"
    ! grep -qi '^access-control-' "$work/reply" || fail "a foreign page got CORS headers: $(cat "$work/reply")"
    # Written before the first request is taken.
    grep -qxE "${stamp}pages that may read the replies: https://brumelka\.pl http://localhost:8000" "$work/serve.log" ||
        fail "serve did not name the allowed pages: $(cat "$work/serve.log")"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
pid=

[ "$failures" -eq 0 ] || exit 1
echo "cli: passed"
