#!/usr/bin/env bash
# Fails when a tracked C++ source is not formatted as .clang-format says, naming each such file.
#
#   tools/check-format.sh            every tracked .cpp and .h
#   tools/check-format.sh FILE...    only these files
#   tools/check-format.sh --fix      formats the tracked sources in place instead of checking them
#
# The formatter is clang-format 14 (Debian's clang-format-14, installed by tools/setup/install-deps.sh);
# CLANG_FORMAT names another. A different version may format differently, so the check insists on 14.
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=${CLANG_FORMAT:-clang-format-14}
if ! command -v "$formatter" >/dev/null; then
  echo "check-format: $formatter not found; install it with: bash tools/setup/install-deps.sh" >&2
  exit 2
fi
if ! "$formatter" --version | grep -q "version 14\."; then
  echo "check-format: $formatter is not clang-format 14 ($("$formatter" --version))" >&2
  exit 2
fi

fix=0
if [[ "${1:-}" == "--fix" ]]; then
  fix=1
  shift
fi
if (($#)); then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
fi

if ((fix)); then
  "$formatter" -i --style=file "${files[@]}"
  exit 0
fi

bad=0
for f in "${files[@]}"; do
  if ! "$formatter" --style=file "$f" | cmp -s - "$f"; then
    lines=$("$formatter" --style=file "$f" | diff "$f" - | grep -c '^>' || true)
    echo "$f: not formatted ($lines lines differ; tools/check-format.sh --fix $f)"
    bad=$((bad + 1))
  fi
done
# clang-format leaves long string literals whole; the house limit holds for them too.
long=$(awk 'length > 120 { print FILENAME ":" FNR ": " length " columns" }' "${files[@]}")
if [[ -n "$long" ]]; then
  echo "$long"
  bad=$((bad + $(wc -l <<<"$long")))
fi
if ((bad)); then
  echo "check-format: $bad problems in ${#files[@]} files: not formatted as .clang-format says, or over 120 columns" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
