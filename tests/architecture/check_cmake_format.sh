#!/usr/bin/env bash
# Fails when a CMake file of the project is not in the layout of .cmake-format.py, naming each
# such file and the command that mends it. Usage: check_cmake_format.sh <cmake-format>
set -uo pipefail
formatter="$1"
if ! command -v "$formatter" >/dev/null; then
  echo "cmake-format is missing (scripts/setup installs it)"
  exit 1
fi
failed=0
while IFS= read -r -d '' file; do
  if ! "$formatter" --check -c .cmake-format.py -- "$file" >/dev/null 2>&1; then
    echo "$file: not in the layout of .cmake-format.py; mend it with: $formatter -i -c .cmake-format.py -- $file"
    failed=1
  fi
done < <(git ls-files -z 'CMakeLists.txt' '*/CMakeLists.txt' '*.cmake')
exit "$failed"
