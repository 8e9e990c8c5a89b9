#!/usr/bin/env bash
# Checks that the C++ sources changed against main (committed on this branch since it left main, or not
# yet committed) are formatted by the project's .clang-format, and lists those that are not; with --all,
# every source. On main itself it checks the files of the last commit.
# Mend them with: clang-format -i <file>…
set -uo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  echo "clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi
patterns=('src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
if [ "${1:-}" = "--all" ] || ! git rev-parse --verify -q main >/dev/null; then
  files=$(git ls-files --cached --others --exclude-standard -- "${patterns[@]}")
else
  base=$(git merge-base HEAD main)
  if [ "$base" = "$(git rev-parse HEAD)" ]; then base=$(git rev-parse -q --verify HEAD~1 || echo "$base"); fi
  files=$( { git diff --name-only --diff-filter=d "$base" -- "${patterns[@]}"
             git ls-files --others --exclude-standard -- "${patterns[@]}"; } | sort -u)
fi
jobs=$(nproc 2>/dev/null || echo 2)
bad=$(printf '%s\n' $files | grep -v '^$' | tr '\n' '\0' |
      xargs -0 -r -n 16 -P "$jobs" sh -c 'for f; do [ -f "$f" ] || continue; clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' sh |
      sort)
if [ -n "$bad" ]; then
  echo "Not formatted (run clang-format -i on them):"
  printf '%s\n' "$bad" | sed 's/^/  /'
  exit 1
fi
echo "Formatted: $(printf "%s\n" $files | grep -c .) sources checked."
