#!/usr/bin/env bash
# Checks that every C++ source is formatted by the project's .clang-format and lists the files that are not.
# Mend them with: clang-format -i <file>…
set -uo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  echo "clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi
jobs=$(nproc 2>/dev/null || echo 2)
bad=$(git ls-files -z --cached --others --exclude-standard -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
        'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h' |
      xargs -0 -r -n 16 -P "$jobs" sh -c 'for f; do clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' sh |
      sort)
if [ -n "$bad" ]; then
  echo "Not formatted (run clang-format -i on them):"
  printf '%s\n' "$bad" | sed 's/^/  /'
  exit 1
fi
echo "All sources formatted."
