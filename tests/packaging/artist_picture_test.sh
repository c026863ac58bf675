#!/usr/bin/env bash
# An artist's picture for a level that the generator had already made: the install check refuses the two
# pictures, the generator's next run removes its own, and the merged data folder then holds the artist's alone.
# Usage: artist_picture_test.sh SOURCE_DIR GENERATOR GENERATED_PICTURES_DIR
set -euo pipefail
source=$1
generator=$2
generated=$3
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The generated cache as the build left it (stamp current), and an artist's folder with level 0 0's picture.
cp -a "$generated" "$root/gen"
mkdir "$root/art"
[ -e "$root/gen/tex0_0.jpg" ] || fail "the generated cache holds no tex0_0.jpg"
"$generator" --one 1 5 "$root/art/tex0_0.png" --size 32 >/dev/null
check() { cmake -DTANGRAM_PICTURE_DIRS="$root/art;$root/gen" -P "$source/cmake/TangramPictureCheck.cmake" 2>&1; }

set +e
out=$(check)
code=$?
set -e
[ $code -ne 0 ] || fail "the check let two pictures for level 0 0 through"
grep -q "two pictures for level tex0_0" <<<"$out" || fail "the refusal does not name the level: $out"

"$generator" --out "$root/gen" --override "$root/art" >/dev/null
[ ! -e "$root/gen/tex0_0.jpg" ] && [ ! -e "$root/gen/tex0_0.png" ] || fail "the generator kept its own tex0_0"
[ -e "$root/gen/tex0_1.jpg" ] || fail "the generator removed a picture of another level"
out=$(check) || fail "the check refuses one picture per level: $out"

# Merged as the install merges them: the artist's picture is level 0 0's only one.
mkdir "$root/tree"
cp -a "$root/art/." "$root/gen/." "$root/tree/"
[ "$(ls "$root/tree" | grep -c '^tex0_0\.')" = 1 ] || fail "more than one tex0_0 in the merged folder"
cmp -s "$root/art/tex0_0.png" "$root/tree/tex0_0.png" || fail "the merged tex0_0.png is not the artist's"
echo "artist's picture: refused beside a generated one, the generator's removed, the artist's alone in the tree"
