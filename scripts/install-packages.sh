#!/bin/sh
# Installs the Debian packages named on the command line that are not installed yet: quick and
# silent when all are there, sudo when not root. The first argument names the caller in its
# messages. Used by scripts/setup.sh (the game) and scripts/setup-web.sh (the web build).
set -eu

who=$1
shift
packages="$*"

missing=""
for p in $packages; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing="$missing $p" ;;
  esac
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
  echo "$who: apt-get update failed" >&2
  exit 1
fi
# shellcheck disable=SC2086
if ! $sudo apt-get install -y -qq --no-install-recommends $missing >"$log" 2>&1; then
  cat "$log" >&2
  echo "$who: apt-get install failed for:$missing" >&2
  exit 1
fi
echo "$who: done"
