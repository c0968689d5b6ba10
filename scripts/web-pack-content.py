#!/usr/bin/env python3
"""Packs a built content folder for the browser: a few files (packs) that the page fetches whole and puts
into the program's file system.

  start   what the start screen needs: scenes, fonts, the interface's pictures and sounds, the records
  menus   the menus' pictures and the games' spoken names, fetched while the start screen shows
  KEY     one pack a phoneme (the folder names under packs/), fetched when the phoneme is chosen

Usage: web-pack-content.py CONTENT_DIR OUT_DIR
Writes OUT_DIR/index.json ({"packs": {name: {"file", "bytes", "files": [[path, offset, length], ...]}}})
and OUT_DIR/NAME-HASH.pack; a pack's name carries a hash of its bytes, so a cache never serves an old one.
"""
import hashlib
import json
import os
import sys

MENUS = ("img/menu/", "img/plansza/", "img/games/", "snd/games/")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    src, out = sys.argv[1], sys.argv[2]
    keys = sorted(d for d in os.listdir(os.path.join(src, "packs")) if os.path.isdir(os.path.join(src, "packs", d)))
    groups = {}
    for root, dirs, files in os.walk(src):
        # The content tool's own bookkeeping (.brumelka-content-state, the photos it scaled) is no content.
        dirs[:] = sorted(d for d in dirs if not d.startswith("."))
        for name in sorted(f for f in files if not f.startswith(".")):
            full = os.path.join(root, name)
            rel = os.path.relpath(full, src).replace(os.sep, "/")
            if not os.path.isfile(full) or os.path.islink(full):
                continue
            folders = rel.split("/")[:-1]
            group = "start"
            if rel.startswith(MENUS):
                group = "menus"
            elif folders and folders[0] != "packs":
                for k in keys:
                    if k in folders:
                        group = k
            groups.setdefault(group, []).append(rel)
    os.makedirs(out, exist_ok=True)
    for old in os.listdir(out):
        if old.endswith(".pack"):
            os.remove(os.path.join(out, old))
    index = {"packs": {}}
    for group, paths in sorted(groups.items()):
        blob = bytearray()
        entries = []
        for rel in paths:
            with open(os.path.join(src, rel), "rb") as f:
                data = f.read()
            entries.append([rel, len(blob), len(data)])
            blob += data
        digest = hashlib.sha256(blob).hexdigest()[:12]
        file = f"{group}-{digest}.pack"
        with open(os.path.join(out, file), "wb") as f:
            f.write(blob)
        index["packs"][group] = {"file": file, "bytes": len(blob), "files": entries}
    with open(os.path.join(out, "index.json"), "w") as f:
        json.dump(index, f, separators=(",", ":"))
    for group, info in sorted(index["packs"].items()):
        print(f"{group:6} {len(info['files']):5} files {info['bytes'] / 1e6:6.2f} MB")


if __name__ == "__main__":
    main()
