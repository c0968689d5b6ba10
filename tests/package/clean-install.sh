#!/usr/bin/env bash
# The game as a new user installs it: in a clean, minimal Debian 12 (debootstrap), the built package is
# installed with apt (which brings its dependencies from the archive), started from its desktop entry's
# Exec line under Xvfb and its start screen seen (a screenshot of the X screen, which must show the start
# screen's colours), then purged: nothing of it is left but the user's own folders. Run as root; a few
# minutes, most of them the download. Not part of the test command (it needs the network and a chroot).
# Usage: tests/package/clean-install.sh BUILD_DIR [MIRROR]
set -euo pipefail
build="$(cd "$1" && pwd)"
mirror="${2:-http://deb.debian.org/debian}"
[ "$(id -u)" = 0 ] || { echo "clean-install: run as root (debootstrap and chroot)" >&2; exit 2; }
command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y debootstrap >/dev/null
work="$(mktemp -d /var/tmp/brumelka-clean-XXXXXX)"
root="$work/root"
cleanup() {
  for m in dev/pts dev proc; do mountpoint -q "$root/$m" 2>/dev/null && umount -l "$root/$m"; done
  rm -rf "$work"
}
trap cleanup EXIT
in_root() { chroot "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games LANG=C.UTF-8 "$@"; }

echo "clean-install: packing"
cpack --config "$build/CPackConfig.cmake" -B "$work/out" -G DEB >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb="$(ls "$work"/out/brumelka_*.deb)"
echo "clean-install: a minimal Debian 12 from $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  { tail -n 30 "$work/debootstrap.log"; exit 1; }
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
cp "$deb" "$root/tmp/"
echo "clean-install: apt install ${deb##*/}"
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "/tmp/${deb##*/}" xvfb xauth x11-apps netpbm \
  >"$work/install.log" 2>&1 || { tail -n 30 "$work/install.log"; exit 1; }
in_root dpkg -L brumelka >"$work/files"
desktop="$root/usr/share/applications/pl.brumelka.Brumelka.desktop"
exec_line="$(sed -n 's/^Exec=//p' "$desktop")"
echo "clean-install: starting $exec_line under Xvfb"
in_root xvfb-run -a -s "-screen 0 1280x720x24" sh -c \
  "$exec_line --window & game=\$!; sleep 6; xwd -root -silent | xwdtopnm >/tmp/screen.ppm 2>/dev/null; kill \$game; wait \$game || true"
python3 - "$root/tmp/screen.ppm" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
# P6 header: magic, width, height, maxval, then the pixels.
parts = data.split(maxsplit=4)
w, h = int(parts[1]), int(parts[2])
px = parts[4][: w * h * 3]
colours = {px[i : i + 3] for i in range(0, len(px), 3 * 7)}
# The start screen's sky, hills and title make hundreds of colours; a black or empty screen a handful.
assert len(colours) > 200, f"the start screen did not show ({len(colours)} colours)"
print(f"clean-install: the start screen shows ({w}x{h}, {len(colours)} colours)")
PY
echo "clean-install: purge"
in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq brumelka >"$work/purge.log" 2>&1 ||
  { tail -n 30 "$work/purge.log"; exit 1; }
left=0
while read -r f; do
  [ -e "$root$f" ] || continue
  # A folder others fill, or one of the system's own (/usr/games belongs to base-files), may stay.
  [ -d "$root$f" ] && { [ -n "$(ls -A "$root$f")" ] || in_root dpkg -S "$f" >/dev/null 2>&1; } && continue
  echo "left behind: $f"
  left=1
done <"$work/files"
[ "$left" = 0 ] || exit 1
echo "clean-install: installed, started, seen and removed cleanly; left only $(cd "$root" && ls -d root/.config/brumelka 2>/dev/null || echo nothing)"
