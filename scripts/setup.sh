#!/bin/sh
# Installs the Debian packages that building, playing, testing and packaging Lanehop need, on
# any Debian 12, down to a minimal one (debootstrap's minbase): `make test-fresh` proves it.
# Quick and silent when everything is already there; uses sudo when not root.
#
#   scripts/setup.sh            what make play, make test and make package build and run with
#   scripts/setup.sh package    that, and lintian, which make package checks the .deb with
set -eu

# clang only recommends its sanitizer and fuzzer runtimes (libclang-rt-14-dev), and apt here
# installs no recommends: make fuzz links them. cpack's dependency list needs file and
# dpkg-shlibdeps (dpkg-dev).
packages="
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev fonts-dejavu-core
  libopenal-dev libsndfile1-dev
  libbox2d-dev libglm-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev xvfb xauth
  dpkg-dev file desktop-file-utils appstream groff-base
  libgl1-mesa-dri libglx-mesa0
"
who=setup
case "${1:-}" in
  "") ;;
  package) packages="$packages lintian"; who="setup (package)" ;;
  *) echo "setup: unknown argument '$1' (none, or 'package')" >&2; exit 2 ;;
esac

exec "$(dirname "$0")/install-packages.sh" "$who" $packages
