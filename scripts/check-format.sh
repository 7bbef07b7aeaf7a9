#!/usr/bin/env bash
# Checks that every tracked .cpp/.h file follows the committed .clang-format. Prints the files
# that do not and the command that formats them; exits 1 then.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is not installed (scripts/install-deps.sh)"; exit 1; }
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find src tests bench fuzz -name '*.cpp' -o -name '*.h' 2>/dev/null | sort)
fi
bad=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  echo "Not formatted with .clang-format (${#bad[@]} files):"
  printf '  %s\n' "${bad[@]}"
  echo "Fix with: clang-format -i ${bad[*]}"
  exit 1
fi
echo "Formatting: ${#files[@]} files follow .clang-format."
