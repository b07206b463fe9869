#!/usr/bin/env python3
"""Packages the web build after its link: the page, the installable app's files, gzipped copies.

    scripts/web-package.py --page web --out build-web --icon-tool build/tools/lanehop_icon \\
        --icon assets/sprites/hero.svg --game-version 1.0.0

Into the build directory, beside lanehop.js, lanehop.wasm and lanehop.data:
- index.html, page.js and page.css from web/, the page told the build's version and each file's
  size (for its loading progress);
- icon-192.png and icon-512.png, rendered by the desktop's icon tool from the desktop's icon;
- manifest.webmanifest (name, icons, landscape, standalone);
- sw.js, the service worker, told the build's version and the SHA-256 of every file it caches,
  so that it caches one build whole or not at all;
- NAME.gz for every file that gzip makes smaller, for a server that sends them as they are
  (scripts/web-serve.py); a stale one is removed.
The version is a hash of the files' contents: any change to any of them is a new version.
"""
import argparse
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

PROGRAM = ("lanehop.js", "lanehop.wasm", "lanehop.data")
PAGE = ("page.js", "page.css")
ICONS = {"icon-192.png": 192, "icon-512.png": 512}
COMPRESSED = (".html", ".js", ".css", ".wasm", ".data", ".webmanifest", ".json", ".svg")


def fail(message):
    print(f"web-package: {message}", file=sys.stderr)
    sys.exit(1)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write_if_changed(path, data):
    """Leaves a file that already holds these bytes alone (its time, and so what depends on it)."""
    if os.path.exists(path) and read(path) == data:
        return
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def make_icons(tool, svg, out):
    for name, size in ICONS.items():
        target = os.path.join(out, name)
        if os.path.exists(target) and os.path.getmtime(target) >= max(os.path.getmtime(svg), os.path.getmtime(tool)):
            continue
        result = subprocess.run([tool, svg, str(size), target + ".tmp.png"], capture_output=True, text=True)
        if result.returncode != 0:
            fail(f"the icon tool could not render {name}: {result.stderr.strip()}")
        os.replace(target + ".tmp.png", target)


def manifest():
    return json.dumps({
        "name": "Lanehop",
        "short_name": "Lanehop",
        "description": "Hop between three lanes, dodge what comes and collect coins.",
        "id": "./",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "orientation": "landscape",
        "background_color": "#0a0f1f",
        "theme_color": "#0a0f1f",
        "icons": [{"src": name, "sizes": f"{size}x{size}", "type": "image/png", "purpose": "any"}
                  for name, size in ICONS.items()],
    }, indent=2).encode() + b"\n"


def precompress(out, names):
    for name in names:
        path = os.path.join(out, name)
        data = read(path)
        packed = gzip.compress(data, 9, mtime=0)
        if name.endswith(COMPRESSED) and len(packed) < len(data):
            write_if_changed(path + ".gz", packed)
        elif os.path.exists(path + ".gz"):
            os.remove(path + ".gz")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("page", "out", "icon-tool", "icon", "game-version"):
        parser.add_argument("--" + option, required=True)
    args = parser.parse_args()
    out = os.path.abspath(args.out)
    for name in PROGRAM:
        if not os.path.exists(os.path.join(out, name)):
            fail(f"{name} is not in {out}: link the game first")
    if not os.access(args.icon_tool, os.X_OK):
        fail(f"the icon tool {args.icon_tool} cannot be run: build the desktop's lanehop_icon")

    for name in PAGE:
        write_if_changed(os.path.join(out, name), read(os.path.join(args.page, name)))
    make_icons(args.icon_tool, args.icon, out)
    write_if_changed(os.path.join(out, "manifest.webmanifest"), manifest())

    # Everything the page loads but the page itself, then the page with the version of all.
    cached = list(PAGE) + ["manifest.webmanifest"] + list(ICONS) + list(PROGRAM)
    hashes = {name: sha256(read(os.path.join(out, name))) for name in cached}
    template = read(os.path.join(args.page, "index.html")).decode()
    version = sha256((args.game_version + template + json.dumps(hashes, sort_keys=True)).encode())[:16]
    sizes = {name: os.path.getsize(os.path.join(out, name)) for name in PROGRAM}
    build = json.dumps({"version": version, "sizes": sizes}, separators=(",", ":"))
    if "<!--@BUILD@-->" not in template:
        fail(f"{args.page}/index.html has no <!--@BUILD@--> for the build's version")
    index = template.replace("<!--@BUILD@-->",
                             f"<script id=\"build\" type=\"application/json\">{build}</script>").encode()
    write_if_changed(os.path.join(out, "index.html"), index)
    hashes["index.html"] = sha256(index)

    worker = read(os.path.join(args.page, "sw.js")).decode()
    if "/*@BUILD@*/" not in worker:
        fail(f"{args.page}/sw.js has no /*@BUILD@*/ for the build's files")
    files = json.dumps({"version": version, "files": dict(sorted(hashes.items()))}, indent=2)
    write_if_changed(os.path.join(out, "sw.js"), worker.replace("/*@BUILD@*/", files).encode())
    # Files of an older layout would be served, never cached: none are left behind.
    shipped = ["index.html", "sw.js"] + cached
    precompress(out, shipped)
    total = sum(os.path.getsize(os.path.join(out, n)) for n in shipped)
    packed = sum(os.path.getsize(os.path.join(out, n + ".gz")) if os.path.exists(os.path.join(out, n + ".gz"))
                 else os.path.getsize(os.path.join(out, n)) for n in shipped)
    print(f"web-package: version {version}, {len(shipped)} files, {total} bytes ({packed} sent gzipped)")


if __name__ == "__main__":
    main()
