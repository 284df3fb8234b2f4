#!/usr/bin/env bash
# Checks that every C and C++ source the repository tracks is formatted as the
# repository's .clang-format says; lists the files that are not and exits 1.
# Usage: tools/check_format.sh [clang-format binary]
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=${1:-clang-format}
unformatted=()
while IFS= read -r -d '' file; do
  "$formatter" --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done < <(git ls-files -z -- '*.cpp' '*.h' '*.c')
if ((${#unformatted[@]} > 0)); then
  printf 'not formatted as .clang-format says (run clang-format -i on them):\n'
  printf '  %s\n' "${unformatted[@]}"
  exit 1
fi
echo "every tracked C and C++ source is formatted"
