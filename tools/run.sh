#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the console program and converts the
# given intersection-point files; with no argument, a copy of the bundled
# example in the build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh" console
cd "$root"
cmake --preset console >/dev/null
cmake --build --preset console >/dev/null
if [ $# -eq 0 ]; then
  work="$root/build/example"
  mkdir -p "$work"
  cp "$root/examples/alignment.txt" "$work/alignment.txt"
  echo "Converting a copy of examples/alignment.txt in $work"
  exec "$root/build/console/velmaro" --overwrite "$work/alignment.txt"
fi
exec "$root/build/console/velmaro" "$@"
