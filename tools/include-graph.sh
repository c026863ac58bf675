#!/usr/bin/env bash
# Which folder includes which: the #include "..." lines of the tracked sources, counted per pair of folders,
# and a check that the layers point one way.
#
#   tools/include-graph.sh           the table: including folder, included folder, number of lines
#   tools/include-graph.sh --check   instead of the table, the rules' verdict: exits 1, naming each line, when
#                                    an include breaks them (make test-layers, part of make test, runs it)
#
# Layers, bottom up: engine, platform, core, services, ads, screens, scenes, app. A folder may include its
# own layer and those below it; engine/sdl (the SDL backend) only the engine, and only app/ may include it.
# Only engine/sdl and app include SDL headers. tests, bench, tools, fuzz and web sit above every layer.
# Within the layers, two folders are closed further:
#   engine/internal  the engine's own state and frame phases: only engine/ itself includes it (not
#                    engine/sdl, not the tests: they drive the engine through its public headers).
#   core/rules       the rules the board, the hint and the level checker share: they include each other,
#                    the standard library (an angle include of a bare name, <vector>) and engine/math.h, the
#                    plain vector types they compute with, which in turn includes only the standard library.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
[[ "${1:-}" == "--check" ]] && check=1
table=$(mktemp)
trap 'rm -f "$table"' EXIT

# "file<TAB>included path" for every quoted include and every <SDL...> include of the tracked sources.
includes() {
  git ls-files -- '*.cpp' '*.h' '*.cc' '*.hpp' |
    xargs grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*("[^"]+"|<SDL[^>]*>)' |
    sed -E 's/^([^:]+):[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]+)[">].*/\1\t\2/'
}

# The folder of a path: its first part, or the first two for the folders that have layered subfolders.
folder_of='
function folder(p,   n, a) {
  n = split(p, a, "/")
  if (n == 1) return "."
  if ((a[1] == "engine" && (a[2] == "sdl" || a[2] == "internal")) || a[1] == "core" || a[1] == "app") {
    if (n > 2) return a[1] "/" a[2]
  }
  return a[1]
}'

includes | awk -F'\t' "$folder_of"'
  {
    from = folder($1)
    to = ($2 ~ /^SDL/) ? "<SDL>" : folder($2)
    # A bare "name.h" next to the file is its own folder.
    if ($2 !~ /\//) to = ($2 ~ /^SDL/) ? "<SDL>" : from
    n[from "\t" to]++
  }
  END { for (k in n) print k "\t" n[k] }' | sort > "$table"

if (( !check )); then
  printf "%-18s %-18s %s\n" "folder" "includes" "lines"
  awk -F'\t' '{ printf "%-18s %-18s %s\n", $1, $2, $3 }' "$table"
fi

if (( check )); then
  bad=$(includes | awk -F'\t' "$folder_of"'
    function top(f,   a) { split(f, a, "/"); return a[1] }
    function layer(f) {
      if (f == "engine/sdl") return 0.5
      t = top(f)
      if (t == "engine") return 0
      if (t == "platform") return 1
      if (t == "core") return 2
      if (t == "services") return 3
      if (t == "ads") return 4
      if (t == "screens") return 5
      if (t == "scenes") return 6
      if (t == "app") return 7
      return 99   # tests, bench, tools, fuzz, web: above every layer
    }
    {
      from = folder($1)
      if ($2 ~ /^SDL/) {
        if (from != "engine/sdl" && top(from) != "app" && layer(from) < 99) print $1 ": <" $2 ">: SDL outside engine/sdl and app"
        next
      }
      to = ($2 ~ /\//) ? folder($2) : from
      if (layer(to) == 99 && layer(from) < 99) { print $1 ": \"" $2 "\": a layer includes " top(to); next }
      if (to == "engine/sdl" && from != "engine/sdl" && top(from) != "app" && layer(from) < 99) {
        print $1 ": \"" $2 "\": only app includes engine/sdl"; next
      }
      if (from == "engine/sdl" && layer(to) > 0.5) { print $1 ": \"" $2 "\": engine/sdl includes " to; next }
      if (to == "engine/internal" && (top(from) != "engine" || from == "engine/sdl")) {
        print $1 ": \"" $2 "\": only engine/ includes engine/internal"; next
      }
      if (layer(to) > layer(from) && to != "engine/sdl") print $1 ": \"" $2 "\": " from " includes " to ", a layer above it"
    }')
  # core/rules and the one engine header it may use, with every include line (angle ones too).
  closed=$(git ls-files -- 'core/rules/*.cpp' 'core/rules/*.h' 'engine/math.h' |
    xargs grep -HE '^[[:space:]]*#[[:space:]]*include' |
    sed -E 's/^([^:]+):[[:space:]]*#[[:space:]]*include[[:space:]]*(["<][^">]*[">]).*/\1\t\2/' |
    awk -F'\t' '
      function standard(inc) { return inc ~ /^<[a-z_0-9]+>$/ }
      $1 == "engine/math.h" {
        if (!standard($2)) print $1 ": " $2 ": engine/math.h, used by core/rules, includes only the standard library"
        next
      }
      {
        inc = $2
        if (standard(inc) || inc ~ /^"core\/rules\/[^"]+"$/ || inc == "\"engine/math.h\"" || inc ~ /^"[^"\/]+"$/) next
        print $1 ": " inc ": core/rules includes only core/rules, engine/math.h and the standard library"
      }')
  [[ -n "$closed" ]] && bad=$(printf '%s\n%s' "$bad" "$closed" | sed '/^$/d')

  if [[ -n "$bad" ]]; then
    echo "includes against the layering:"
    echo "$bad"
    exit 1
  fi
  echo "layers point one way: engine < platform < core < services < ads < screens < scenes < app;"
  echo "engine/internal stays in engine/, core/rules includes only itself, engine/math.h and the standard library"
fi
