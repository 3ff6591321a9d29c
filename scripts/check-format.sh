#!/usr/bin/env bash
# Checks that the C++ sources follow the tree's .clang-format files: the
# sources changed since BASE when a commit is given, else every tracked one.
#
# usage: scripts/check-format.sh [BASE]
set -euo pipefail
cd "$(dirname "$0")/.."
patterns=('*.cpp' '*.h' '*.hpp' '*.cc' '*.inl')
if [ $# -gt 0 ]; then
  mapfile -t files < <(git diff --name-only --diff-filter=d "$1" -- "${patterns[@]}")
else
  mapfile -t files < <(git ls-files -- "${patterns[@]}")
fi
if [ "${#files[@]}" = 0 ]; then exit 0; fi
if ! printf '%s\0' "${files[@]}" | xargs -0 -P"$(nproc)" -n50 clang-format --dry-run --Werror; then
  echo "Sources differ from their format: run clang-format -i on the files above." >&2
  exit 1
fi
