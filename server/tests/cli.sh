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

expect 2 "--trusted-proxy: not an address or block: 10.0.0.0/33" -- serve --db "$db" --http --port 0 \
    --trusted-proxy 127.0.0.1 --trusted-proxy 10.0.0.0/33
expect 2 "--trusted-proxy: not an address or block: proxy.example" -- serve --db "$db" --http --port 0 \
    --trusted-proxy proxy.example
expect 2 "--real-ip-header needs --trusted-proxy" -- serve --db "$db" --http --port 0 --real-ip-header X-Real-IP
expect 2 "--real-ip-header must be X-Forwarded-For or X-Real-IP" -- serve --db "$db" --http --port 0 \
    --trusted-proxy 127.0.0.1 --real-ip-header Forwarded
expect 2 "--user: no user brumelka-no-such-user" -- serve --db "$db" --http --port 0 --user brumelka-no-such-user
expect 2 "--user: name a user other than root" -- serve --db "$db" --http --port 0 --user root

start_serve() {  # LOG ARGS...: starts serve on a free port, sets $pid and $port; fails the run when it does not
    local log=$1
    shift
    : >"$log"
    "$bin" serve --port 0 "$@" 2>"$log" &
    pid=$!
    port=
    for _ in $(seq 100); do
        port=$(sed -nE "s|^(${stamp})?listening on https?://127.0.0.1:([0-9]*)/register.php$|\2|p" "$log")
        [ -n "$port" ] && return 0
        sleep 0.1
    done
    fail "serve $* did not start: $(cat "$log")"
    return 1
}
stop_serve() {
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=
}
wait_for_line() {  # LOG PATTERN: waits up to 10 s for a line matching the extended PATTERN
    for _ in $(seq 100); do
        grep -qE "$2" "$1" && return 0
        sleep 0.1
    done
    return 1
}

# On the journal (systemd names the stream in JOURNAL_STREAM) the lines go without the time, which the journal
# adds itself.
log=$work/journal.log
: >"$log"
if JOURNAL_STREAM=$(stat -c '%d:%i' "$log") start_serve "$log" --db "$db" --http; then
    head -1 "$log" | grep -qE '^listening on http://' || fail "a line on the journal carried a time: $(head -1 "$log")"
    stop_serve
fi

# SIGHUP: a renewed certificate in the same files is served to the next connection without a restart; files
# that do not load leave the one before in use, and the server goes on.
certificate() {  # CERT KEY
    "$openssl" req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=127.0.0.1 \
        -keyout "$2" -out "$1" 2>/dev/null
}
served_fingerprint() {
    "$openssl" s_client -connect "127.0.0.1:$port" </dev/null 2>/dev/null | "$openssl" x509 -noout -fingerprint -sha256
}
certificate "$work/cert.pem" "$work/key.pem"
log=$work/tls.log
if start_serve "$log" --db "$db" --cert "$work/cert.pem" --key "$work/key.pem"; then
    first=$("$openssl" x509 -in "$work/cert.pem" -noout -fingerprint -sha256)
    [ "$(served_fingerprint)" = "$first" ] || fail "the server did not serve its certificate"
    certificate "$work/cert.pem" "$work/key.pem"
    renewed=$("$openssl" x509 -in "$work/cert.pem" -noout -fingerprint -sha256)
    kill -HUP "$pid"
    wait_for_line "$log" "^${stamp}certificate reloaded from $work/cert.pem$" ||
        fail "SIGHUP did not reload the certificate: $(cat "$log")"
    [ "$(served_fingerprint)" = "$renewed" ] || fail "after SIGHUP a new connection did not get the renewed certificate"
    echo 'not a key' >"$work/key.pem"
    kill -HUP "$pid"
    wait_for_line "$log" "^${stamp}certificate not reloaded, serving the one before: cannot load the certificate" ||
        fail "a key that does not load was not reported: $(cat "$log")"
    [ "$(served_fingerprint)" = "$renewed" ] || fail "a failed reload did not keep the certificate before"
    kill -0 "$pid" 2>/dev/null || fail "a failed reload ended the server"
    stop_serve
fi

# Started as root with --user, it binds and then serves as that user, with that user's groups and no way back;
# the database it creates is that user's. Without --user it says it serves as root.
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
    grep -qE "^${stamp}serving as root: --user names" "$work/tls.log" || fail "serving as root was not logged"
    chmod o+x "$work"  # for nobody to reach its folder
    mkdir "$work/dropped"
    chown nobody "$work/dropped"
    log=$work/dropped.log
    if start_serve "$log" --db "$work/dropped/news.db" --http --user nobody; then
        ids="$(id -u nobody) $(id -u nobody) $(id -u nobody) $(id -u nobody)"
        [ "$(awk '/^Uid:/ {print $2, $3, $4, $5}' "/proc/$pid/status")" = "$ids" ] ||
            fail "--user nobody did not drop every user id: $(grep '^Uid:' "/proc/$pid/status")"
        gids="$(id -g nobody) $(id -g nobody) $(id -g nobody) $(id -g nobody)"
        [ "$(awk '/^Gid:/ {print $2, $3, $4, $5}' "/proc/$pid/status")" = "$gids" ] ||
            fail "--user nobody did not drop every group id: $(grep '^Gid:' "/proc/$pid/status")"
        [ "$(awk '/^Groups:/ {$1 = ""; print}' "/proc/$pid/status" | xargs)" = "$(id -G nobody)" ] ||
            fail "--user nobody kept other groups: $(grep '^Groups:' "/proc/$pid/status")"
        [ "$(stat -c %U "$work/dropped/news.db")" = nobody ] || fail "the database was not made by the user"
        ! grep -q 'serving as root' "$log" || fail "--user still served as root: $(cat "$log")"
        body=$'--b\r\nContent-Disposition: form-data; name="getMessages"\r\n\r\nBrumelka\r\n--b--\r\n'
        exec 3<>"/dev/tcp/127.0.0.1/$port"
        printf 'POST /register.php HTTP/1.1\r\nHost: a\r\nConnection: close\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: %d\r\n\r\n%s' \
            "${#body}" "$body" >&3
        head -1 <&3 | grep -q '^HTTP/1.1 200 ' || fail "the server as nobody did not answer"
        exec 3<&-
        stop_serve
    fi
else
    echo "cli: not root, so --user is not tried"
fi

[ "$failures" -eq 0 ] || exit 1
echo "cli: passed"
