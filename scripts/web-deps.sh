#!/usr/bin/env bash
# Builds, with emscripten, the libraries the game links, from Debian's own source packages, into a
# cache outside the source tree (see scripts/web-env.sh). Each library is fetched and built once:
# its stamp (<cache>/stamps/<name>.done) is written last, so a second run does nothing and a
# failed build is retried next time.
#   JOBS=4 ./scripts/web-deps.sh          (LH_WEB_CACHE=/some/dir to build elsewhere)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=web-env.sh
. "$here/web-env.sh"
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
cache=$LH_WEB_CACHE
prefix=$LH_WEB_PREFIX
stamps=$cache/stamps
logs=$cache/logs
# Optimised for size, as the game is (a phone downloads it); the game's final link drops what it
# never calls.
web_cflags=${LH_WEB_CFLAGS:--Os}

say() { echo "web-deps: $*" >&2; }
die() {
  echo "web-deps: $*" >&2
  exit 1
}

for tool in emcc emcmake cmake apt-get dpkg-source patch python3 node flock; do
  command -v "$tool" >/dev/null 2>&1 || die "'$tool' is missing: run ./scripts/setup-web.sh first"
done
mkdir -p "$stamps" "$logs" "$cache/src" "$cache/build" "$prefix/include" "$prefix/lib/pkgconfig"

# --- Debian sources, through a private apt state ---------------------------------------------
# The deb-src line names the archive and suite this machine already installs from, read from its
# own apt configuration; the system's lists, caches and configuration stay untouched.
apt_dir=$cache/apt

# Prints "URI SUITE [SIGNED-BY]" for the machine's main Debian archive.
machine_archive() {
  local codename=""
  [ -r /etc/os-release ] && codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  {
    # deb822 files: one stanza per blank-line separated block.
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -r "$f" ] || continue
      awk '
        BEGIN { RS = ""; FS = "\n" }
        {
          types = uris = suites = signed = ""; enabled = 1
          for (i = 1; i <= NF; i++) {
            line = $i
            if (line ~ /^[ \t]*#/) continue
            split(line, kv, ":")
            key = tolower(kv[1]); value = substr(line, length(kv[1]) + 2)
            gsub(/^[ \t]+|[ \t]+$/, "", value)
            if (key == "types") types = value
            else if (key == "uris") uris = value
            else if (key == "suites") suites = value
            else if (key == "signed-by" && value ~ /^\//) signed = value
            else if (key == "enabled" && tolower(value) == "no") enabled = 0
          }
          if (!enabled || types !~ /(^| )deb( |$)|deb-src/ || uris == "" || suites == "") next
          split(uris, u, " "); n = split(suites, s, " ")
          for (j = 1; j <= n; j++) print u[1], s[j], signed
        }' "$f"
    done
    # One-line files: "deb [options] URI SUITE COMPONENTS...".
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -r "$f" ] || continue
      sed -n 's/^[ \t]*deb\(-src\)\?[ \t]\+//p' "$f" | while read -r line; do
        local signed="" uri suite
        if [[ $line == \[* ]]; then
          local opts=${line%%]*}
          line=${line#*]}
          [[ $opts =~ signed-by=([^ ]+) ]] && signed=${BASH_REMATCH[1]}
        fi
        read -r uri suite _ <<<"$line"
        echo "$uri $suite $signed"
      done
    done
  } | awk -v want="$codename" '
        # The release itself, not its -updates or -security pockets: those come as a fallback.
        $2 == want && !found { found = $0 }
        NR == 1 { first = $0 }
        END { if (found != "") print found; else if (first != "") print first }'
}

apt_opts=()
apt_setup() {
  [ ${#apt_opts[@]} -gt 0 ] && return 0
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o APT::Get::Only-Source=true)
  # As root apt downloads as the _apt user, who cannot enter a cache under root's home.
  if [ "$(id -u)" -eq 0 ]; then apt_opts+=(-o APT::Sandbox::User=root); fi
  if [ ! -f "$apt_dir/updated" ]; then
    local archive uri suite signed
    archive=$(machine_archive)
    [ -n "$archive" ] || die "no Debian archive found in /etc/apt/sources.list or /etc/apt/sources.list.d"
    read -r uri suite signed <<<"$archive"
    if [ -n "$signed" ]; then
      echo "deb-src [signed-by=$signed] $uri $suite main" >"$apt_dir/sources.list"
    else
      echo "deb-src $uri $suite main" >"$apt_dir/sources.list"
    fi
    say "reading the source index of $suite"
    apt-get "${apt_opts[@]}" -qq update >"$logs/apt-update.log" 2>&1 ||
      die "apt-get update of the private source list failed (see $logs/apt-update.log)"
    touch "$apt_dir/updated"
  fi
}

# Unpacks Debian source package $1 (once) and prints its directory.
source_dir() {
  local pkg=$1 dir=$cache/src/$1
  if [ ! -f "$dir/.fetched" ]; then
    apt_setup
    rm -rf "$dir" && mkdir -p "$dir"
    if ! (cd "$dir" && apt-get "${apt_opts[@]}" -q source "$pkg") >"$logs/fetch-$pkg.log" 2>&1; then
      # The archive may have moved on since the index was read: read it again next time.
      rm -f "$apt_dir/updated"
      die "could not fetch the Debian source of $pkg (see $logs/fetch-$pkg.log)"
    fi
    touch "$dir/.fetched"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# Debian version of unpacked source package $1, e.g. 2.26.5+dfsg-1.
source_version() {
  local dsc
  dsc=$(find "$cache/src/$1" -maxdepth 1 -name '*.dsc' | head -n 1)
  sed -n 's/^Version: //p' "$dsc"
}

# --- Building ----------------------------------------------------------------------------------
# Every library: static, optimised, installed into the prefix, found there by the next one.
cmake_build() {
  local name=$1 src=$2
  shift 2
  local dir=$cache/build/$name
  rm -rf "$dir"
  emcmake cmake -S "$src" -B "$dir" -DCMAKE_CROSSCOMPILING_EMULATOR="$LH_WEB_EMULATOR" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS_RELEASE="$web_cflags -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="$web_cflags -DNDEBUG" "$@"
  cmake --build "$dir" -j "$JOBS"
  cmake --install "$dir"
}

# What a library's build depends on besides its source: the flags, its build function and the
# patches that function applies. A stamp written by another recipe builds the library again.
recipe() {
  local build=$1 text patches="" p
  text=$(declare -f "$build")
  for p in $(grep -o '[A-Za-z0-9._-]*\.patch' <<<"$text" | sort -u); do patches+=$(cat "$here/web-patches/$p"); done
  # The check links everything: any library built again is checked again.
  local others=""
  [ "$build" != build_selfcheck ] || others=$(cat "$stamps"/{sdl2,sdl2_image,freetype,sdl2_ttf,box2d,ogg,vorbis,sndfile,headers}.done 2>/dev/null | grep '^recipe ' || true)
  printf '%s\n%s\n%s\n%s\n' "$web_cflags" "$text" "$patches" "$others" | sha256sum | cut -c1-16
}

# Builds library $1 from Debian source package $2 with function $3 (given the source directory),
# unless its stamp says it is already in the prefix, built by the same recipe.
library() {
  local name=$1 pkg=$2 build=$3 wanted
  wanted="recipe $(recipe "$build")"
  [ -f "$stamps/$name.done" ] && [ "$(head -n 1 "$stamps/$name.done")" = "$wanted" ] && return 0
  local src="" version start status
  if [ "$pkg" = - ]; then
    version="(no source package)"
  else
    src=$(source_dir "$pkg")
    version=$(source_version "$pkg")
  fi
  say "building $name $version (log: $logs/$name.log)"
  start=$SECONDS
  # A subshell outside any condition, so that errexit stops the build at its first failing step.
  set +e
  (
    set -e
    "$build" "$src"
  ) >"$logs/$name.log" 2>&1
  status=$?
  set -e
  if [ "$status" -ne 0 ]; then
    tail -n 30 "$logs/$name.log" >&2
    die "building $name failed ($([ "$pkg" = - ] || echo "Debian source $pkg $version, ")log: $logs/$name.log)"
  fi
  local what="$pkg $version"
  [ "$pkg" != - ] || what=$name
  printf '%s\n%s\n' "$wanted" "$what, built in $((SECONDS - start)) s on $JOBS jobs" >"$stamps/$name.done"
  built=$((built + 1))
}
built=0

# Applies scripts/web-patches/$2 to source directory $1, once.
patch_source() {
  local src=$1 patch=$here/web-patches/$2
  [ -f "$src/.patched-$2" ] && return 0
  # A dry run first, so a patch that no longer fits leaves the source untouched.
  patch -p1 -N --dry-run -s -d "$src" <"$patch"
  patch -p1 -N -s -d "$src" <"$patch"
  touch "$src/.patched-$2"
}

build_sdl2() {
  cmake_build sdl2 "$1" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON
}

# PNG through SDL2_image's own stb_image (and miniz to save), SVG through its nanosvg: no libpng or
# zlib to build. Every other format is off, the game ships none.
build_sdl2_image() {
  local formats=(AVIF BMP GIF JPG JXL LBM PCX PNM QOI TGA TIF WEBP XCF XPM XV)
  local off=()
  for f in "${formats[@]}"; do off+=("-DSDL2IMAGE_$f=OFF"); done
  patch_source "$1" sdl2-image-static-package.patch
  cmake_build sdl2_image "$1" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=ON \
    -DSDL2IMAGE_SVG=ON "${off[@]}"
}

# Debian strips the FreeType that SDL2_ttf vendors: its own freetype package instead, TrueType
# alone (the patch keeps only its driver, the sfnt tables and the smooth renderer: the game's
# fonts are hinted TrueType) with nothing compressed (no zlib, bzip2, png, brotli) and no HarfBuzz.
build_freetype() {
  patch_source "$1" freetype-truetype-only.patch
  cmake_build freetype "$1" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_sdl2_ttf() {
  patch_source "$1" sdl2-ttf-static-package.patch
  cmake_build sdl2_ttf "$1" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF
}

build_box2d() {
  cmake_build box2d "$1" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
}

build_ogg() {
  cmake_build ogg "$1" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
}

build_vorbis() {
  cmake_build vorbis "$1" -DBUILD_TESTING=OFF
}

# WAV and Ogg/Vorbis, the formats the game's sounds come in, through the same libsndfile calls as
# on the desktop, read only. FLAC, Opus and MPEG stay out (libsndfile wants all of the Xiph codecs at once:
# the patch lets Vorbis come alone).
build_sndfile() {
  patch_source "$1" libsndfile-vorbis-only.patch
  # The game only reads its sounds, all WAV or Ogg: no Vorbis encoder (its tables would be half
  # the program's data) and no other container's code.
  patch_source "$1" libsndfile-vorbis-decode-only.patch
  patch_source "$1" libsndfile-wav-ogg-only.patch
  local off=()
  for p in FLAC Opus mp3lame Mpg123 Speex SQLite3 Sndio ALSA; do off+=("-DCMAKE_DISABLE_FIND_PACKAGE_$p=ON"); done
  cmake_build sndfile "$1" "-DCMAKE_C_FLAGS=-DSNDFILE_VORBIS_DECODE_ONLY -DSNDFILE_WAV_OGG_ONLY" -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=OFF -DENABLE_SSE2=OFF -DBUILD_PROGRAMS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF "${off[@]}"
}

# The header-only libraries, as the desktop build uses them: the system packages' headers and
# CMake package files, which locate the headers relative to themselves.
build_headers() {
  local d
  for d in /usr/include/glm /usr/include/nlohmann /usr/share/cmake/glm /usr/share/cmake/nlohmann_json; do
    [ -d "$d" ] || die "$d is missing: install libglm-dev and nlohmann-json3-dev (./scripts/setup-web.sh)"
  done
  rm -rf "$prefix/include/glm" "$prefix/include/nlohmann" "$prefix/share/cmake/glm" "$prefix/share/cmake/nlohmann_json"
  mkdir -p "$prefix/share/cmake"
  cp -a /usr/include/glm /usr/include/nlohmann "$prefix/include/"
  cp -a /usr/share/cmake/glm /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
}

# Links all of the above into tests/web/libs and runs it, under node and in headless chromium, on
# real files: a PNG made here, one of the game's SVG sprites, its music and a sound, and the font
# it draws text with.
build_selfcheck() {
  local files=$cache/build/weblibs-files dir=$cache/build/weblibs root
  root=$(cd "$here/.." && pwd)
  rm -rf "$files" && mkdir -p "$files"
  python3 - "$files/check.png" <<'PY'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
rows = bytes([0, 255, 0, 0, 255, 0, 255, 0, 255]) + bytes([0, 0, 0, 255, 255, 255, 255, 255, 128])
with open(sys.argv[1], "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
PY
  cp "$root/assets/sprites/coin.svg" "$files/sprite.svg"
  cp "$root/assets/sounds/menu_music.ogg" "$files/music.ogg"
  cp "$root/assets/sounds/coin.wav" "$files/sound.wav"
  cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$files/font.ttf"
  rm -rf "$dir"
  emcmake cmake -C "$LH_WEB_CMAKE_CACHE" -DCMAKE_CROSSCOMPILING_EMULATOR="$LH_WEB_EMULATOR" \
    -DCMAKE_BUILD_TYPE=Release -DLH_WEB_LIBS_FILES="$files" -S "$root/tests/web/libs" -B "$dir"
  cmake --build "$dir" -j "$JOBS"
  local node_cmd
  IFS=';' read -r -a node_cmd <<<"$LH_WEB_EMULATOR"
  echo "--- under node (no canvas: SDL video is not started)"
  (cd "$dir" && "${node_cmd[@]}" weblibs.js)
  # On a page, SDL's video starts as well.
  if command -v chromium >/dev/null 2>&1; then
    echo "--- in headless chromium"
    cp "$root/tests/web/libs/page.html" "$dir/"
    python3 "$root/tests/web/libs/run_in_chromium.py" "$dir" chromium
  else
    echo "--- chromium is not installed: the page is not tried"
  fi
}

# How a web build finds all this: a pkg-config that sees only the prefix and emscripten's own
# sysroot (static link lines, everything here is static), a CMake initial cache, and a README.
write_layout() {
  mkdir -p "$cache/bin"
  cat >"$cache/bin/pkg-config.tmp" <<PC
#!/bin/sh
# pkg-config for the web build (written by scripts/web-deps.sh): the web prefix only, static libs.
PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:$prefix/share/pkgconfig:$EM_CACHE/sysroot/local/lib/pkgconfig:$EM_CACHE/sysroot/lib/pkgconfig"
PKG_CONFIG_PATH=
PKG_CONFIG_SYSROOT_DIR=
export PKG_CONFIG_LIBDIR PKG_CONFIG_PATH PKG_CONFIG_SYSROOT_DIR
exec $(command -v pkg-config) --static "\$@"
PC
  chmod +x "$cache/bin/pkg-config.tmp"
  mv "$cache/bin/pkg-config.tmp" "$cache/bin/pkg-config"
  cat >"$LH_WEB_CMAKE_CACHE.tmp" <<CM
# Written by scripts/web-deps.sh: finds the web libraries in $prefix.
#   . scripts/web-env.sh
#   emcmake cmake -C "\$LH_WEB_CMAKE_CACHE" -DCMAKE_CROSSCOMPILING_EMULATOR="\$LH_WEB_EMULATOR" -S . -B build-web
# The emscripten toolchain searches only below CMAKE_FIND_ROOT_PATH (its sysroot, and this prefix).
set(CMAKE_FIND_ROOT_PATH "$prefix" CACHE STRING "Where the web libraries are installed")
set(CMAKE_PREFIX_PATH "$prefix" CACHE STRING "Where the web libraries are installed")
set(PKG_CONFIG_EXECUTABLE "$cache/bin/pkg-config" CACHE FILEPATH "pkg-config that sees only the web libraries")
CM
  mv "$LH_WEB_CMAKE_CACHE.tmp" "$LH_WEB_CMAKE_CACHE"
  [ -f "$stamps/sdl2.done" ] || return 0
  cat >"$cache/README.txt.tmp" <<TXT
Lanehop's web libraries (written by scripts/web-deps.sh; delete this directory to start over)

Built with emscripten $em_version from Debian's source packages, static, $web_cflags.

  stamps/<name>.done   one per library, written last once it is installed: if the stamp is
                       there, naming the recipe (flags, build steps, patches) of this
                       scripts/web-deps.sh, the library is complete in prefix/. Names: sdl2 sdl2_image freetype
                       sdl2_ttf box2d ogg vorbis sndfile headers, and selfcheck (all linked
                       together and run). em-cache.done holds the emscripten version copied.
  prefix/include       SDL2/ (SDL.h, SDL_image.h, SDL_ttf.h), freetype2/, box2d/, ogg/, vorbis/,
                       sndfile.h, and glm/ and nlohmann/ copied from the system packages
  prefix/lib           libSDL2.a libSDL2_image.a libfreetype.a libSDL2_ttf.a libbox2d.a libogg.a
                       libvorbis.a libvorbisenc.a libvorbisfile.a libsndfile.a
  prefix/lib/cmake     SDL2 SDL2_image SDL2_ttf box2d freetype Ogg Vorbis SndFile
  prefix/share/cmake   glm nlohmann_json
  prefix/lib/pkgconfig sdl2 SDL2_image SDL2_ttf freetype2 ogg vorbis* sndfile
  em-cache/            emscripten's library cache, a writable copy: export EM_CACHE to it
  bin/pkg-config       pkg-config seeing only prefix/ and em-cache/sysroot, always --static
  web-prefix.cmake     CMake initial cache: CMAKE_FIND_ROOT_PATH, CMAKE_PREFIX_PATH,
                       PKG_CONFIG_EXECUTABLE
  src/ build/ logs/    Debian sources, build trees, one log per library
  apt/                 the private apt state the sources came through

Use (scripts/web-env.sh sets EM_CACHE, LH_WEB_PREFIX, LH_WEB_CMAKE_CACHE, LH_WEB_EMULATOR):
  . scripts/web-env.sh
  emcmake cmake -C "\$LH_WEB_CMAKE_CACHE" -DCMAKE_CROSSCOMPILING_EMULATOR="\$LH_WEB_EMULATOR" ...
The same find_package(SDL2 / SDL2_image / SDL2_ttf / box2d / glm / nlohmann_json CONFIG) and
pkg_check_modules(sndfile) calls as the desktop build then find these libraries; SDL2::SDL2 is
the static library (SDL2_image::SDL2_image and SDL2_ttf::SDL2_ttf likewise). To run this
emscripten's output node needs --no-experimental-fetch, and emcc's optimiser needs Debian's
node-acorn (NODE_PATH=/usr/share/nodejs when node is not Debian's): web-env.sh sets both.
Box2D, the one C++ library here, is built without -fwasm-exceptions: nothing is thrown in it.
TXT
  mv "$cache/README.txt.tmp" "$cache/README.txt"
}

# --- The run -----------------------------------------------------------------------------------
# One run at a time per cache (the web build runs this too).
exec 9>"$cache/.lock"
if ! flock -n 9; then
  say "waiting for another web-deps run on $cache"
  flock 9
fi

# A copy per emscripten version: a stale copy would be wiped by emcc's own sanity check anyway.
em_version=$(emcc -dumpversion 2>/dev/null || true)
em_stamp=$stamps/em-cache.done
if [ ! -f "$em_stamp" ] || [ "$(cat "$em_stamp")" != "$em_version" ]; then
  em_root=$(dirname "$(readlink -f "$(command -v emcc)")")
  [ -f "$em_root/emcc.py" ] || em_root=/usr/share/emscripten
  [ -d "$em_root/cache/sysroot" ] || die "no system library cache found under $em_root/cache"
  say "copying emscripten's library cache ($em_version) into $EM_CACHE"
  # Libraries built by another emscripten are rebuilt with this one.
  rm -rf "$EM_CACHE" "$EM_CACHE.tmp" "$stamps"/*.done
  cp -a "$em_root/cache" "$EM_CACHE.tmp"
  chmod -R u+w "$EM_CACHE.tmp"
  mv "$EM_CACHE.tmp" "$EM_CACHE"
  echo "$em_version" >"$em_stamp"
fi

write_layout
library sdl2 libsdl2 build_sdl2
write_layout
library sdl2_image libsdl2-image build_sdl2_image
library freetype freetype build_freetype
library sdl2_ttf libsdl2-ttf build_sdl2_ttf
library box2d box2d build_box2d
library ogg libogg build_ogg
library vorbis libvorbis build_vorbis
library sndfile libsndfile build_sndfile
library headers - build_headers
library selfcheck - build_selfcheck
[ "$built" -eq 0 ] || say "$built built; all web libraries are in $prefix (took $SECONDS s)"
