#!/usr/bin/env bash
# The Debian packages as a user gets them: built by CPack from the build tree, clean under lintian (no error
# or warning), the installed desktop entry and AppStream data valid, and the game as unpacked, moved to a
# folder of its own, starting from its desktop entry's program and finding its content there.
# Usage: tests/package/check.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$work/out" -G DEB >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  exit 1
}
game="$(ls "$work"/out/brumelka_*.deb)"
debs=("$work"/out/*.deb)
echo "packages: ${debs[*]##*/}"
# Both packages as Debian's archive checks them; an error or a warning fails, information does not.
lintian --fail-on error,warning "${debs[@]}"
for deb in "${debs[@]}"; do
  dpkg-deb -I "$deb" | sed -n 's/^ \(Package\|Depends\|Recommends\): /  \1: /p'
done
dpkg-deb -x "$game" "$work/root"
desktop="$work/root/usr/share/applications/pl.brumelka.Brumelka.desktop"
desktop-file-validate "$desktop"
appstreamcli validate --no-net --explain "$work/root/usr/share/metainfo/pl.brumelka.Brumelka.metainfo.xml"
for size in 16 48 256 512; do
  file "$work/root/usr/share/icons/hicolor/${size}x${size}/apps/pl.brumelka.Brumelka.png" | grep -q "$size x $size"
done
# The program the desktop entry starts, in the unpacked tree moved elsewhere: it must find the content
# beside itself, not in the build tree.
exec_line="$(sed -n 's/^Exec=//p' "$desktop")"
[ "$exec_line" = /usr/games/brumelka ] || { echo "unexpected Exec line: $exec_line" >&2; exit 1; }
mv "$work/root/usr" "$work/moved"
program="$work/moved/games/brumelka"
printf 'frames 2\ndump %s\nquit\n' "$work/dump.json" >"$work/script"
strace -f -e trace=openat -o "$work/opened" "$program" --headless --script "$work/script" >/dev/null
grep -q "\"$work/moved/share/games/brumelka/scenes/scenes.json\"" "$work/opened" || {
  echo "the unpacked program did not read its own content" >&2
  exit 1
}
python3 - "$work/dump.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
assert d["scene"] == 0 and not d["faults"], (d["scene"], d["faults"])
PY
"$program" --version
man -l "$work/moved/share/man/man6/brumelka.6.gz" >/dev/null
echo "package check: ok"
