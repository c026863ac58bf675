#!/usr/bin/env bash
# Installs the build's two install components, Runtime (the tangram package: program, desktop entry, icons,
# metadata, man page) and Data (the tangram-data package: levels, pictures, sounds, string tables), each into
# a tree of its own under one temporary prefix, checks that they split as the packages need, then merges them
# as dpkg unpacks two packages into one root and plays one level with the program of the one tree on the
# data of the other, from another working directory after the whole tree has moved.
# Usage: install_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=/opt/tangram-test
for component in Runtime Data; do
  DESTDIR="$root/$component" cmake --install "$build" --prefix "$prefix" --component $component >/dev/null
done
runtime="$root/Runtime$prefix"
data="$root/Data$prefix"
app_id=com.quorvel.tangram

fail() { echo "FAIL: $*" >&2; exit 1; }

# The split: the program's tree holds no game data and the data's tree no program, and no file is in both
# (dpkg refuses to install two packages that ship one path).
[ -x "$runtime/games/tangram" ] || fail "no program in games/"
[ ! -e "$runtime/share/tangram" ] || fail "the Runtime component holds game data"
[ -s "$data/share/tangram/Tangram/0" ] || fail "the Data component holds no levels"
[ ! -e "$data/games" ] || fail "the Data component holds the program"
shared=$(comm -12 <(cd "$runtime" && find . ! -type d | sort) <(cd "$data" && find . ! -type d | sort))
[ -z "$shared" ] || fail "files in both components: $shared"
for tree in "$runtime" "$data"; do
  package=$([ "$tree" = "$runtime" ] && echo tangram || echo tangram-data)
  grep -q "^License: Expat" "$tree/share/doc/$package/copyright" || fail "no licence in $package's copyright"
  zcat "$tree/share/doc/$package/changelog.Debian.gz" | head -n 1 | grep -q "^tangram ($version-" ||
    fail "$package's changelog does not start with version $version"
done
# The music ships as Ogg Vorbis only; the effects stay WAV.
[ "$(head -c 4 "$data/share/tangram/sound/bgmusic.ogg")" = OggS ] || fail "no Ogg music"
[ ! -e "$data/share/tangram/sound/bgmusic.wav" ] || fail "the music's WAV is shipped"
for effect in click win; do [ -s "$data/share/tangram/sound/$effect.wav" ] || fail "no sound $effect"; done

# The program alone finds no data and says so.
set +e
out=$("$runtime/games/tangram" --headless --autoplay 0 0 --data-dir "$root/alone" 2>&1)
code=$?
set -e
[ $code -eq 2 ] && grep -q "no game data" <<<"$out" || fail "the program without its data exited $code: $out"

# Merged and moved: the program finds its data through its own location, not the prefix it was installed for.
mkdir "$root/moved"
cp -a "$runtime/." "$data/." "$root/moved/"
installed="$root/moved"
mkdir "$root/elsewhere"
cd "$root/elsewhere"
[ "$("$installed/games/tangram" --version)" = "tangram $version" ] || fail "--version does not say $version"
out=$("$installed/games/tangram" --headless --autoplay 0 0 --data-dir "$root/data" 2>&1) || fail "autoplay exited $?: $out"
grep -qx "1 solved, 0 failed" <<<"$out" || fail "autoplay did not solve level 1: $out"
# With an audio device (SDL's dummy one) the main menu plays the music: the Ogg must decode.
printf 'frames 30\n' >"$root/menu.txt"
out=$("$installed/games/tangram" --script "$root/menu.txt" --data-dir "$root/data" 2>&1) || fail "menu run exited $?: $out"
if grep -q "cannot decode\|sound clip.*not found\|not a PCM WAV or Ogg" <<<"$out"; then fail "music: $out"; fi

desktop-file-validate "$installed/share/applications/$app_id.desktop" || fail "desktop entry"
appstreamcli validate --pedantic --no-net "$installed/share/metainfo/$app_id.metainfo.xml" || fail "AppStream metadata"
grep -qx "StartupWMClass=tangram" "$installed/share/applications/$app_id.desktop" ||
  fail "the desktop entry does not name the window's class (the program's name)"
for size in 32 48 64 128 256; do
  [ -s "$installed/share/icons/hicolor/${size}x$size/apps/$app_id.png" ] || fail "no $size-pixel icon"
done
# The man page and --help name the same options.
man_options=$(zcat "$installed/share/man/man6/tangram.6.gz" | sed -n '/^\.SH OPTIONS/,/^\.SH [^O]/p' |
              awk 'previous == ".TP" { print } { previous = $0 }' | grep -o '\\-[-a-z\\]*' | tr -d '\\' | sort -u)
help_options=$("$installed/games/tangram" --help | grep -o '^ *-[-a-z]*\(, --[-a-z]*\)\?' |
               tr ',' '\n' | tr -d ' ' | sort -u)
[ -n "$help_options" ] && [ "$man_options" = "$help_options" ] ||
  fail "the man page's options ($(echo $man_options)) differ from --help's ($(echo $help_options))"
# Nothing of the developer's tree travels along: no stamps, no notes.
if find "$installed/share/tangram" -name '.*' -o -name 'README*' | grep -q .; then fail "stray files in share/tangram"; fi
echo "installed game (Runtime and Data installed apart): 1 solved, 0 failed; desktop entry and metadata valid"
