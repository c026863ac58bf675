#!/usr/bin/env bash
# Measures the store's write-ahead log over one autoplay of a difficulty on a fresh data folder.
#
#   tools/wal-size.sh TANGRAM [DIFFICULTY] [STOP_LEVEL]
#
# Runs TANGRAM --headless --autoplay DIFFICULTY on a new temporary folder, polls the size of its
# prefs.sqlite-wal while it plays, stops the game (SIGSTOP) once "level D STOP_LEVEL: solved" is printed to
# list the folder (the last level's line comes too close to the exit to catch), lets it finish, and prints
# the largest log size seen. STOP_LEVEL defaults to the second-to-last level of the easy difficulty (86).
set -euo pipefail
exe=${1:?usage: tools/wal-size.sh TANGRAM [DIFFICULTY] [STOP_LEVEL]}
difficulty=${2:-0}
stop_level=${3:-86}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$exe" --headless --data-dir "$dir/data" --autoplay "$difficulty" >"$dir/out" 2>/dev/null &
pid=$!
largest=0
listed=no
while kill -0 "$pid" 2>/dev/null; do
  size=$(stat -c %s "$dir/data/prefs.sqlite-wal" 2>/dev/null || echo 0)
  if [ "$size" -gt "$largest" ]; then largest=$size; fi
  if [ "$listed" = no ] && grep -q "^level $difficulty $stop_level: solved" "$dir/out"; then
    kill -STOP "$pid" && ls -l "$dir/data" && kill -CONT "$pid"
    listed=yes
  fi
  sleep 0.002
done
wait "$pid" || true
echo "after the run:"
ls -l "$dir/data"
echo "largest prefs.sqlite-wal seen during the run: $largest bytes"
tail -1 "$dir/out"
