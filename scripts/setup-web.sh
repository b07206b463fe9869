#!/bin/sh
# Installs the Debian packages that only the web build needs: emscripten to compile, chromium to
# test the page headless, node and npm for the test driver. `make play` and `make test` never run
# this. Quick and silent when everything is already there; uses sudo when not root.
set -eu

# dpkg-dev unpacks the source packages that scripts/web-deps.sh fetches; the system's glm and
# nlohmann-json headers are copied into the web prefix; a real ogg and font feed its self-check.
packages="
  emscripten chromium dpkg-dev cmake pkg-config
  libglm-dev nlohmann-json3-dev fonts-dejavu-core
"
# Some machines bring their own node with npm inside; only fill the gaps.
command -v node >/dev/null 2>&1 || packages="$packages nodejs"
command -v npm >/dev/null 2>&1 || packages="$packages npm"

missing=""
for p in $packages; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing="$missing $p" ;;
  esac
done

[ -z "$missing" ] && exit 0

echo "setup-web: installing$missing"
if [ "$(id -u)" -eq 0 ]; then
  sudo=""
elif command -v sudo >/dev/null 2>&1; then
  sudo="sudo"
else
  echo "setup-web: these packages are missing and there is no sudo to install them:$missing" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# A stale package index makes installs fail on fresh machines; refresh it once.
if ! $sudo apt-get update -qq >"$log" 2>&1; then
  cat "$log" >&2
  echo "setup-web: apt-get update failed" >&2
  exit 1
fi
# shellcheck disable=SC2086
if ! $sudo apt-get install -y -qq --no-install-recommends $missing >"$log" 2>&1; then
  cat "$log" >&2
  echo "setup-web: apt-get install failed for:$missing" >&2
  exit 1
fi
echo "setup-web: done"
