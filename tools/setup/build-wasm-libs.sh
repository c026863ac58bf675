#!/usr/bin/env bash
# Builds SDL2, SDL2_ttf (with freetype), SDL2_mixer (WAV and Ogg) and SQLite for WebAssembly from Debian's
# own source packages, once per machine, into a per-user cache that every clone reuses.
#
# Interface: the last line of stdout is the prefix (progress goes to stderr). The prefix holds
#   include/  SDL2/SDL.h, SDL2/SDL_ttf.h, SDL2/SDL_mixer.h, sqlite3.h, freetype2/ (freetype's headers)
#   lib/      libSDL2.a, libSDL2main.a, libSDL2_ttf.a, libSDL2_mixer.a, libfreetype.a, libsqlite3.a
#   manifest.txt  the versions the cache key was made from
# Link the .a files by their full paths: Debian's emscripten ships no ports, and `-lSDL2` or `-sUSE_SDL=2`
# would silently ask for the SDL port instead. emcc needs NODE_PATH=/usr/share/nodejs for its JS tools, and
# SDL's audio needs -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE='$autoResumeAudioContext','$dynCall' on the link line.
# The libraries have no threads (no -pthread). emcc's own system libraries (libc, libc++, GL, ...) come
# prebuilt in Debian's frozen cache, so no EM_CACHE is needed. `--check` reruns the smoke test of the
# libraries (wasm-libs-check.c, linked and run under node), which every build passes before it is cached.
#
# The prefix is ${XDG_CACHE_HOME:-~/.cache}/tangram-wasm/<key>, where the key hashes the versions of the
# five source packages, of emscripten and of the build recipe below. A build runs under a lock (two clones
# may ask at once) in a temporary folder that is renamed into place only when complete, so a half-built
# prefix is never seen. When the prefix exists, the script only prints it.
#
# It installs what it needs: emscripten, ninja, dpkg-dev and tcl through install-deps.sh, and a deb-src entry
# for the machine's own Debian archive (in a file of its own) when apt knows no source packages yet.
set -euo pipefail

# Bump when a build option below changes, so that every cache rebuilds with it.
RECIPE=2
SOURCES=(libsdl2 libsdl2-ttf libsdl2-mixer freetype sqlite3)
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

log() { echo "build-wasm-libs: $*" >&2; }
die() { log "error: $*"; exit 1; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# The deb and deb-src entries apt reads, as one-line entries: `deb[-src] [options] URI suite components`.
# deb822 stanzas (*.sources) are expanded into one line per URI and suite.
apt_entries() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n 's/^[[:space:]]*\(deb\(-src\)\?[[:space:]].*\)/\1/p' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
      function flush(   t, u, s, nt, nu, ns, i, j, k, opts) {
        if (types != "" && tolower(enabled) != "no") {
          nt = split(types, t, " "); nu = split(uris, u, " "); ns = split(suites, s, " ")
          opts = signed != "" ? " [signed-by=" signed "]" : ""
          for (i = 1; i <= nt; i++) for (j = 1; j <= nu; j++) for (k = 1; k <= ns; k++)
            print t[i] opts " " u[j] " " s[k] " " comps
        }
        types = uris = suites = comps = signed = enabled = ""
      }
      /^[[:space:]]*#/ { next }
      /^[[:space:]]*$/ { flush(); next }
      {
        key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^[[:space:]]+/, "")
        if (key == "types") types = $0; else if (key == "uris") uris = $0
        else if (key == "suites") suites = $0; else if (key == "components") comps = $0
        else if (key == "signed-by") signed = $0; else if (key == "enabled") enabled = $0
      }
      END { flush() }' "$f"
  done
}

# "name=version" of each source package, the newest that apt knows; nothing for a package it does not know.
source_pins() {
  local name version last="" best=""
  while read -r name version; do
    if [ "$name" != "$last" ]; then
      [ -n "$last" ] && echo "$last=$best"
      last=$name best=$version
    elif dpkg --compare-versions "$version" gt "$best"; then
      best=$version
    fi
  done < <(apt-cache showsrc --only-source "${SOURCES[@]}" 2>/dev/null |
             awk '/^Package:/ { p = $2 } /^Version:/ { print p, $2 }' | sort -u)
  [ -n "$last" ] && echo "$last=$best"
  return 0
}

# apt must know the source packages. When no deb-src entry exists at all, one is added for each deb entry
# of Debian's own archive (debian and debian-security on any mirror), in a file of its own.
ensure_source_records() {
  if ! apt_entries | grep -q '^deb-src[[:space:]]'; then
    local list=/etc/apt/sources.list.d/tangram-deb-src.list entries
    entries="$(apt_entries | grep -E '^deb[[:space:]]' |
      grep -E '[[:space:]][a-z]+://[^[:space:]]*/debian(-security)?/?[[:space:]]' | sed 's/^deb/deb-src/' | sort -u)"
    [ -n "$entries" ] || die "no Debian archive in apt's sources to derive a deb-src entry from"
    log "adding deb-src entries in $list:"
    echo "$entries" >&2
    printf '# Debian source packages, for the WebAssembly libraries of tools/setup/build-wasm-libs.sh.\n%s\n' \
      "$entries" | as_root tee "$list" >/dev/null
  fi
  log "apt-get update (for the source package lists)"
  as_root apt-get update -qq >&2 || true
}

# Links a small program against the libraries of prefix $1 and runs it under node: each library must link
# and work (text drawn through freetype, a WAV decoded, an SQL round trip). The flags are those the game's
# link needs too.
check_prefix() {
  local p=$1 out
  out="$(mktemp -d)"
  emcc -O2 -I"$p/include" "$here/wasm-libs-check.c" "$p/lib/libSDL2_ttf.a" "$p/lib/libSDL2_mixer.a" \
    "$p/lib/libSDL2.a" "$p/lib/libfreetype.a" "$p/lib/libsqlite3.a" -sALLOW_MEMORY_GROWTH=1 -sSINGLE_FILE=1 \
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE="\$autoResumeAudioContext,\$dynCall" --pre-js "$here/wasm-libs-check-pre.js" \
    --embed-file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@/font.ttf -o "$out/check.js" >&2 &&
    node "$out/check.js" /font.ttf >&2
  local rc=$?
  rm -rf "$out"
  return $rc
}

check=0
[ "${1:-}" = --check ] && check=1

bash "$here/install-deps.sh" emscripten ninja-build dpkg-dev tcl >&2
export NODE_PATH=/usr/share/nodejs
pins="$(source_pins)"
if [ "$(echo "$pins" | grep -c .)" -ne ${#SOURCES[@]} ]; then
  ensure_source_records
  pins="$(source_pins)"
  [ "$(echo "$pins" | grep -c .)" -eq ${#SOURCES[@]} ] ||
    die "apt knows not all of the source packages ${SOURCES[*]} (only: ${pins//$'\n'/ }); add a deb-src entry"
fi
# The key: the exact source versions that are built (apt-get source fetches these pins), emscripten's, the recipe's.
manifest="$(printf 'recipe %s\nemscripten %s\n%s\n' "$RECIPE" "$(dpkg-query -W -f='${Version}' emscripten)" "$pins")"
key="$(echo "$manifest" | sha256sum | cut -c1-16)"
[ -n "${XDG_CACHE_HOME:-}" ] || [ -n "${HOME:-}" ] || die "neither XDG_CACHE_HOME nor HOME is set: no cache folder"
root="${XDG_CACHE_HOME:-$HOME/.cache}/tangram-wasm"
prefix="$root/$key"

if [ ! -f "$prefix/manifest.txt" ]; then
  mkdir -p "$root"
  exec 9>"$root/$key.lock"
  if ! flock -n 9; then
    log "another build of $prefix is running; waiting for it"
    flock 9
  fi
fi
if [ -f "$prefix/manifest.txt" ]; then
  if [ $check -eq 1 ]; then
    check_prefix "$prefix" || die "the libraries in $prefix fail their check"
  fi
  echo "$prefix"
  exit 0
fi

# Built here, under the lock, and renamed into place when complete. The libraries are configured for their
# final prefix and installed with DESTDIR into a staging root, so that their CMake and pkg-config files name
# the final paths; the later libraries find the earlier ones through that staging root.
work="$(mktemp -d "$root/.build-$key.XXXXXX")"
# Stops the steps still running (when the script ends early) and removes the work folder. `set -e` holds in
# the trap too, so nothing in it may fail.
trap 'jobs -p | xargs -r kill 2>/dev/null || true; rm -rf "$work"' EXIT
for stale in "$root/.build-$key".*; do
  [ "$stale" = "$work" ] || rm -rf "$stale"   # left by a build that was killed; we hold the lock
done
stage="$work/stage"
started=$SECONDS
log "building the WebAssembly libraries into $prefix (about 5 minutes, once per machine and user)"

# Runs one step with its output in a log file of its own; on failure shows the end of that log. The step runs
# as a job of its own, because `set -e` would not stop it at its first failing command inside an `if`.
step() {
  local name=$1; shift
  ("$@") >"$work/$name.log" 2>&1 &
  if ! wait $!; then
    log "$name failed; the end of its log:"
    tail -n 40 "$work/$name.log" >&2
    return 1
  fi
  log "$name done ($((SECONDS - started)) s)"
}

# Every library is static, optimized, without threads (the first web build has none).
cmake_lib() {
  local name=$1 src=$2; shift 2
  emcmake cmake -S "$src" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="-ffile-prefix-map=$work/src/=" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
    -DCMAKE_FIND_ROOT_PATH="$stage" -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build "$work/build-$name" -j "$JOBS"
  DESTDIR="$stage" cmake --install "$work/build-$name"
}

build_sdl2() {
  cmake_lib sdl2 "$src_sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
}

build_freetype() {
  cmake_lib freetype "$src_freetype" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_ttf() {
  cmake_lib ttf "$src_ttf" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
}

# WAV and Ogg Vorbis (through the stb_vorbis that SDL2_mixer carries); every other codec is off.
build_mixer() {
  cmake_lib mixer "$src_mixer" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_WAVE=ON -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF
}

# Debian's sqlite3 source is the full tree: its amalgamation (sqlite3.c) is generated first with host tools,
# then compiled for one thread, with no extension loading (no dlopen in the browser) and no memory counters.
build_sqlite() {
  (cd "$src_sqlite" && ./configure --disable-tcl && make -j "$JOBS" sqlite3.c sqlite3.h)
  mkdir -p "$stage$prefix/include" "$stage$prefix/lib" "$work/build-sqlite"
  emcc -O2 -DNDEBUG -ffile-prefix-map="$work/src/=" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_TEMP_STORE=2 -c "$src_sqlite/sqlite3.c" -o "$work/build-sqlite/sqlite3.o"
  emar rcs "$stage$prefix/lib/libsqlite3.a" "$work/build-sqlite/sqlite3.o"
  cp "$src_sqlite/sqlite3.h" "$src_sqlite/sqlite3ext.h" "$stage$prefix/include/"
}

mkdir -p "$work/src"
# shellcheck disable=SC2086 # one pin a word
(cd "$work/src" && step sources apt-get source -qq $pins)
src_of() {
  local dir
  dir="$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$1-[0-9]*")"
  if [ -z "$dir" ] || [ "$(echo "$dir" | wc -l)" -ne 1 ]; then die "no single unpacked source of $1 in $work/src"; fi
  echo "$dir"
}
src_sdl2="$(src_of libsdl2)"; src_ttf="$(src_of libsdl2-ttf)"; src_mixer="$(src_of libsdl2-mixer)"
src_freetype="$(src_of freetype)"; src_sqlite="$(src_of sqlite3)"

# SDL2's configure is the long pole (about 200 s of compiler checks): freetype and SQLite build beside it.
step sdl2 build_sdl2 & sdl2_pid=$!
step freetype build_freetype & freetype_pid=$!
step sqlite build_sqlite & sqlite_pid=$!
failed=0
for pid in $sdl2_pid $freetype_pid $sqlite_pid; do wait "$pid" || failed=1; done
[ $failed -eq 0 ] || die "the build failed; nothing was cached"
step ttf build_ttf & ttf_pid=$!
step mixer build_mixer & mixer_pid=$!
for pid in $ttf_pid $mixer_pid; do wait "$pid" || failed=1; done
[ $failed -eq 0 ] || die "the build failed; nothing was cached"

built="$stage$prefix"
for f in include/SDL2/SDL.h include/SDL2/SDL_ttf.h include/SDL2/SDL_mixer.h include/sqlite3.h \
         include/freetype2/ft2build.h lib/libSDL2.a lib/libSDL2_ttf.a lib/libSDL2_mixer.a lib/libfreetype.a \
         lib/libsqlite3.a; do
  [ -f "$built/$f" ] || die "the build made no $f; nothing was cached"
done
step check check_prefix "$built" || die "the built libraries fail their check; nothing was cached"
echo "$manifest" >"$built/manifest.txt"
mv -T "$built" "$prefix"
log "built $prefix in $((SECONDS - started)) s"
echo "$prefix"
