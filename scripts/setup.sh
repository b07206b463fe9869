#!/bin/sh
# Installs the Debian packages that building, playing and testing Lanehop need.
# Quick and silent when everything is already there; uses sudo when not root.
set -eu

packages="
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev fonts-dejavu-core
  libopenal-dev libsndfile1-dev
  libbox2d-dev libglm-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang xvfb xauth
  dpkg-dev desktop-file-utils appstream groff-base
  libgl1-mesa-dri libglx-mesa0
"

missing=""
for p in $packages; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing="$missing $p" ;;
  esac
done

[ -z "$missing" ] && exit 0

echo "setup: installing$missing"
if [ "$(id -u)" -eq 0 ]; then
  sudo=""
elif command -v sudo >/dev/null 2>&1; then
  sudo="sudo"
else
  echo "setup: these packages are missing and there is no sudo to install them:$missing" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# A stale package index makes installs fail on fresh machines; refresh it once.
if ! $sudo apt-get update -qq >"$log" 2>&1; then
  cat "$log" >&2
  echo "setup: apt-get update failed" >&2
  exit 1
fi
# shellcheck disable=SC2086
if ! $sudo apt-get install -y -qq --no-install-recommends $missing >"$log" 2>&1; then
  cat "$log" >&2
  echo "setup: apt-get install failed for:$missing" >&2
  exit 1
fi
echo "setup: done"
