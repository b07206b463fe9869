#!/bin/sh
# Installs the Debian packages that only the web build needs: emscripten to compile, chromium to
# test the page headless, node and npm for the test driver. `make play` and `make test` never run
# this. Quick and silent when everything is already there; uses sudo when not root.
set -eu

# dpkg-dev unpacks the source packages that scripts/web-deps.sh fetches; the system's glm and
# nlohmann-json headers are copied into the web prefix; a real ogg and font feed its self-check.
# The page's files are made small by scripts/web-assets.py: vorbis-tools' oggenc turns the WAV
# sounds into Ogg Vorbis, fonttools' pyftsubset (with Debian's python3) cuts the fonts down.
packages="
  emscripten chromium dpkg-dev cmake pkg-config
  libglm-dev nlohmann-json3-dev fonts-dejavu-core
  vorbis-tools fonttools python3
"
# Some machines bring their own node with npm inside; only fill the gaps.
command -v node >/dev/null 2>&1 || packages="$packages nodejs"
command -v npm >/dev/null 2>&1 || packages="$packages npm"

exec "$(dirname "$0")/install-packages.sh" setup-web $packages
