#!/bin/sh
# Installs the Debian packages named on the command line that are not installed yet: quick and
# silent when all are there, sudo when not root. The first argument names the caller in its
# messages. Used by scripts/setup.sh (the game) and scripts/setup-web.sh (the web build).
# Whatever cannot be done ends with one line that names the package it is about.
set -eu

who=$1
shift
packages="$*"

installed() {
  case "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true)" in
    *"install ok installed"*) return 0 ;;
    *) return 1 ;;
  esac
}

missing=""
for p in $packages; do
  installed "$p" || missing="$missing $p"
done

[ -z "$missing" ] && exit 0

echo "$who: installing$missing"
if [ "$(id -u)" -eq 0 ]; then
  sudo=""
elif command -v sudo >/dev/null 2>&1; then
  sudo="sudo"
else
  echo "$who: these packages are missing and there is no sudo to install them:$missing" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# A stale package index makes installs fail on fresh machines; refresh it once.
if ! $sudo apt-get update -qq >"$log" 2>&1; then
  cat "$log" >&2
  echo "$who: apt-get update failed, so none of these can be installed:$missing" >&2
  exit 1
fi

# Which of the missing packages apt cannot offer, or cannot install with what it offers: asked
# one at a time, so the line names the package and apt's own reason.
explain() {
  found=""
  for p in $missing; do
    if [ -z "$(apt-cache policy "$p" 2>/dev/null | sed -n 's/^ *Candidate: *//p' | grep -v '^(none)$')" ]; then
      echo "$who: package $p is not available from this machine's apt sources" >&2
      found=1
    elif ! reason=$(apt-get install -s -qq --no-install-recommends "$p" 2>&1 >/dev/null); then
      echo "$who: package $p cannot be installed: $(echo "$reason" | grep -m1 '^E:' || echo "$reason" | tail -n 1)" >&2
      found=1
    fi
  done
  [ -n "$found" ]
}

# shellcheck disable=SC2086
if ! $sudo apt-get install -y -qq --no-install-recommends $missing >"$log" 2>&1; then
  cat "$log" >&2
  explain || echo "$who: apt-get install failed for:$missing" >&2
  exit 1
fi
left=""
for p in $missing; do
  installed "$p" || left="$left $p"
done
if [ -n "$left" ]; then
  echo "$who: apt-get reported success, but these packages are still not installed:$left" >&2
  exit 1
fi
echo "$who: done"
