#!/usr/bin/env bash
# Which folder includes which: the #include "..." lines of the tracked sources, counted per pair of folders,
# and a check that the layers point one way.
#
#   tools/include-graph.sh           the table: including folder, included folder, number of lines
#   tools/include-graph.sh --check   also exits 1, naming each line, when a folder includes one above it
#
# Layers, bottom up: engine, platform, core, services, ads, screens, scenes, app. A folder may include its
# own layer and those below it; engine/sdl (the SDL backend) only the engine, and only app/ may include it.
# Only engine/sdl and app include SDL headers. tests, bench, tools, fuzz and web sit above every layer.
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
  if ((a[1] == "engine" && a[2] == "sdl") || a[1] == "core" || a[1] == "app") {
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

printf "%-18s %-18s %s\n" "folder" "includes" "lines"
awk -F'\t' '{ printf "%-18s %-18s %s\n", $1, $2, $3 }' "$table"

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
      if (layer(to) > layer(from) && to != "engine/sdl") print $1 ": \"" $2 "\": " from " includes " to ", a layer above it"
    }')
  if [[ -n "$bad" ]]; then
    echo
    echo "includes against the layering:"
    echo "$bad"
    exit 1
  fi
  echo
  echo "layers point one way: engine < platform < core < services < ads < screens < scenes < app"
fi
