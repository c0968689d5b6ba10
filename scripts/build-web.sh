#!/usr/bin/env bash
# Builds the game for the browser into a folder of static files that any web server can serve:
#   bash scripts/build-web.sh [OUT]        (OUT defaults to build-web/)
# It installs what it needs (Debian packages only), builds SDL2, SDL2_ttf, FreeType and Box2D from Debian's
# source packages once into OUT/.work/libs, the default content with the desktop build (build/) when that has
# not been done, and then the game with emscripten. Serve OUT, e.g. `python3 -m http.server -d build-web 8080`,
# and open http://localhost:8080/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(mkdir -p "${1:-$root/build-web}" && cd "${1:-$root/build-web}" && pwd)"
work="$out/.work"
mkdir -p "$work"

bash "$root/scripts/install-deps.sh" "$root/scripts/apt-packages-web.txt"
bash "$root/scripts/web-libs.sh" "$work/libs"
# shellcheck source=/dev/null
source "$work/libs/env.sh"

content="${BRUMELKA_CONTENT_DIR:-$root/build/content}"
if [ ! -f "$content/scenes/scenes.json" ]; then
  echo "Building the default content with the desktop build first"
  bash "$root/scripts/build.sh" "$root/build"
fi

emcmake cmake -S "$root" -B "$work/obj" -DCMAKE_BUILD_TYPE=Release \
  -DBRUMELKA_WEB_PREFIX="$BRUMELKA_WEB_PREFIX" ${BRUMELKA_ENDPOINT:+-DBRUMELKA_ENDPOINT="$BRUMELKA_ENDPOINT"} >/dev/null
cmake --build "$work/obj" -j"$(nproc)"

# The site: the page, the program, the content in packs, the icons, the manifest and the service worker.
site="$work/site"
rm -rf "$site"
mkdir -p "$site/icons" "$site/content"
cp "$root/web/index.html" "$root/web/loader.js" "$root/web/manifest.webmanifest" "$site/"
cp "$work/obj/brumelka.js" "$work/obj/brumelka.wasm" "$site/"
python3 "$root/scripts/web-pack-content.py" "$content" "$site/content" >/dev/null
rsvg-convert -w 192 -h 192 "$root/web/icon.svg" -o "$site/icons/icon-192.png"
rsvg-convert -w 512 -h 512 "$root/web/icon.svg" -o "$site/icons/icon-512.png"
rsvg-convert -w 512 -h 512 "$root/web/icon-maskable.svg" -o "$site/icons/icon-maskable-512.png"
python3 - "$site" "$root/web/sw.js" <<'PY'
import hashlib, json, os, sys
site, template = sys.argv[1], sys.argv[2]
index = json.load(open(os.path.join(site, "content", "index.json")))
shell = ["./", "index.html", "loader.js", "brumelka.js", "brumelka.wasm", "manifest.webmanifest",
         "icons/icon-192.png", "icons/icon-512.png", "icons/icon-maskable-512.png", "content/index.json",
         "content/" + index["packs"]["start"]["file"], "content/" + index["packs"]["menus"]["file"]]
digest = hashlib.sha256()
for f in shell[1:]:
    digest.update(open(os.path.join(site, f), "rb").read())
text = open(template).read().replace("@VERSION@", digest.hexdigest()[:16]).replace("@SHELL@", json.dumps(shell))
open(os.path.join(site, "sw.js"), "w").write(text)
PY
# Swapped in whole, so that a server running on OUT never serves half a build.
find "$out" -mindepth 1 -maxdepth 1 ! -name .work -exec rm -rf {} +
cp -a "$site/." "$out/"
echo "Built the web version in $out ($(du -sh --exclude=.work "$out" | cut -f1)); serve it with:"
echo "  python3 -m http.server -d $out 8080    and open http://localhost:8080/"
