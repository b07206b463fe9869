# shellcheck shell=sh
# Sourced (not run) by the web build: where the web libraries live and how emscripten finds them.
#   . scripts/web-env.sh
# scripts/web-deps.sh fills the cache; LH_WEB_CACHE moves it (default ~/.cache/lanehop-web).

LH_WEB_CACHE=${LH_WEB_CACHE:-${HOME:?}/.cache/lanehop-web}
export LH_WEB_CACHE
export LH_WEB_PREFIX="$LH_WEB_CACHE/prefix"
# Initial cache for `emcmake cmake -C "$LH_WEB_CMAKE_CACHE" ...`: finds the libraries in the prefix.
export LH_WEB_CMAKE_CACHE="$LH_WEB_CACHE/web-prefix.cmake"

# Debian's emscripten ships a frozen, read-only library cache: work on a private copy that
# emscripten may add to (web-deps.sh makes it).
export EM_CACHE="$LH_WEB_CACHE/em-cache"
export EM_FROZEN_CACHE=""

# emcmake and emconfigure point pkg-config at the emscripten sysroot and add EM_PKG_CONFIG_PATH.
export EM_PKG_CONFIG_PATH="$LH_WEB_PREFIX/lib/pkgconfig:$LH_WEB_PREFIX/share/pkgconfig"

# How to run emscripten's output under node (CMake's CMAKE_CROSSCOMPILING_EMULATOR, a ;-list):
# emcmake's default passes node a flag newer node rejects, and this emscripten loads its .wasm
# through fetch() whenever node has one, which fails on a file path.
LH_WEB_EMULATOR=$(command -v node || echo node)
if "$LH_WEB_EMULATOR" --no-experimental-fetch -e 0 >/dev/null 2>&1; then
  LH_WEB_EMULATOR="$LH_WEB_EMULATOR;--no-experimental-fetch"
fi
export LH_WEB_EMULATOR

# emcc's JavaScript optimiser needs Debian's node-acorn, which only Debian's own node looks for
# by itself; a node from elsewhere finds it through NODE_PATH.
if [ -d /usr/share/nodejs/acorn ]; then
  case ":${NODE_PATH:-}:" in
    *:/usr/share/nodejs:*) ;;
    *) export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}" ;;
  esac
fi
