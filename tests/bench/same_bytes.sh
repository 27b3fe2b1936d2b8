#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs two builds of the console program over the examples, the golden
# inputs and the fuzzing seeds, with every output asked for, and compares
# what each wrote: every output file byte for byte, the summary, standard
# error and the exit status. Prints each difference; exits 1 when there is
# one.
#
#   same_bytes.sh BASELINE CANDIDATE [WORK [INPUT...]]
#
# Further inputs (the benchmark's alignments, say) are compared as well.
set -u
if [ $# -lt 2 ]; then
  echo "usage: $0 BASELINE CANDIDATE [WORK]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
baseline=$(realpath "$1")
candidate=$(realpath "$2")
work=${3:-$(mktemp -d)}
extra=("${@:4}")
rm -rf "$work"
mkdir -p "$work"
export SOURCE_DATE_EPOCH=1700000000

# The option sets each input is run with.
option_sets=(
  ""
  "--curves --stations --landxml --plan"
  "--stations=7.5 --plan --plan-scale=1:10000"
  "--no-axes --curves"
  "--dxf --xlsx --stations=50"
)

differences=0
inputs=("$root"/examples/*.txt "$root"/tests/golden/*.txt "$root"/tests/fuzz/seeds/* "${extra[@]}")
for input in "${inputs[@]}"; do
  for k in "${!option_sets[@]}"; do
    for build in baseline candidate; do
      dir="$work/$build/$k"
      mkdir -p "$dir"
      name="$(basename "$(dirname "$input")")-$(basename "$input")"
      cp "$input" "$dir/$name"
      # shellcheck disable=SC2086
      (cd "$dir" && "${!build}" --overwrite ${option_sets[$k]} "$name" </dev/null \
        >"$name.stdout" 2>"$name.stderr"; echo $? >"$name.status")
    done
  done
done
if ! diff -r "$work/baseline" "$work/candidate"; then
  differences=1
fi
count=$(find "$work/candidate" -type f | wc -l)
if [ $differences -eq 0 ]; then
  echo "same bytes: ${#inputs[@]} inputs x ${#option_sets[@]} option sets, $count files"
fi
exit $differences
