#!/usr/bin/env bash
# Installs the build into a temporary prefix through DESTDIR, plays one level with the installed program from
# another working directory, and validates the desktop entry and the AppStream metadata.
# Usage: install_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=/opt/tangram-test
DESTDIR="$root/dest" cmake --install "$build" --prefix "$prefix" >/dev/null
installed="$root/dest$prefix"
app_id=com.quorvel.tangram

fail() { echo "FAIL: $*" >&2; exit 1; }

# A relocated tree: the program finds its data through its own location, not the prefix it was installed for.
mv "$installed" "$root/moved"
installed="$root/moved"
mkdir "$root/elsewhere"
cd "$root/elsewhere"
[ "$("$installed/bin/tangram" --version)" = "tangram $version" ] || fail "--version does not say $version"
out=$("$installed/bin/tangram" --headless --autoplay 0 0 --data-dir "$root/data" 2>&1) || fail "autoplay exited $?: $out"
grep -qx "1 solved, 0 failed" <<<"$out" || fail "autoplay did not solve level 1: $out"

desktop-file-validate "$installed/share/applications/$app_id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$installed/share/metainfo/$app_id.metainfo.xml" || fail "AppStream metadata"
for size in 32 48 64 128 256; do
  [ -s "$installed/share/icons/hicolor/${size}x$size/apps/$app_id.png" ] || fail "no $size-pixel icon"
done
[ -s "$installed/share/man/man6/tangram.6.gz" ] || fail "no man page"
# Nothing of the developer's tree travels along: no stamps, no notes.
if find "$installed/share/tangram" -name '.*' -o -name 'README*' | grep -q .; then fail "stray files in share/tangram"; fi
echo "installed game: 1 solved, 0 failed; desktop entry and metadata valid"
