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

exec "$(dirname "$0")/install-packages.sh" setup $packages
