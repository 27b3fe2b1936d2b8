#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures the console program's speed and memory against the I/O floor:
# one valid alignment with spirals of 1,000 to 1,000,000 intersection points,
# and a batch of 10,000 alignments of 15 points in one invocation. Prints a
# table and whether each target was met; not part of the tests' pass or fail.
# Options go to velmaro_bench: --sizes N,N,... --batch FILES --repeat R,
# and --baseline OTHER to run the console build OTHER side by side, the two
# taking turns (a path relative to where this is started).
# Needs about 2 GB of free disk in build/bench for the largest size.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
(cd "$root" && cmake --preset bench >/dev/null && cmake --build --preset bench -j8 >/dev/null)
exec "$root/build/bench/tests/bench/velmaro_bench" "$root/build/bench/velmaro" \
  "$root/build/bench/data" "$@"
