#!/usr/bin/env bash
# Usage: check-format.sh [ROOT] [--fix]   (the two in either order)
# Every C++ source and header under src/, tests/, tools/, bench/ and fuzz/ is
# laid out as .clang-format says. Lists the files that are not and fails;
# --fix rewrites them in place instead.
set -euo pipefail
root="$(dirname "$0")/.."
fix=0
for arg in "$@"; do
  case "$arg" in
    --fix) fix=1 ;;
    -*) echo "unknown option: $arg (usage: check-format.sh [ROOT] [--fix])" >&2; exit 2 ;;
    *) root="$arg" ;;
  esac
done
root="$(realpath "$root")"
formatter="$(command -v clang-format-14 || command -v clang-format || true)"
if [ -z "$formatter" ]; then
  echo "clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 2
fi
cd "$root"
mapfile -t files < <(find src tests tools bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
if [ $fix -eq 1 ]; then
  "$formatter" -i --style=file "${files[@]}"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  if ! "$formatter" --style=file --dry-run --Werror "$f" >/dev/null 2>&1; then
    bad+=("$f")
  fi
done
if [ ${#bad[@]} -gt 0 ]; then
  echo "format: ${#bad[@]} of ${#files[@]} files differ from .clang-format (bash scripts/check-format.sh . --fix):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "format: ${#files[@]} files as .clang-format lays them out"
