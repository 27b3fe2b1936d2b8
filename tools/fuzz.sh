#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer harness (preset "fuzz") and runs it over the whole
# generation run: first once over every seed and every earlier finding,
# then for SECONDS seconds (default 60) of new inputs. Further arguments go
# to libFuzzer, for example -jobs=4 -workers=4.
# A finding is written to build/fuzz/findings/; copy it into
# tests/fuzz/regressions/ once it is fixed so that every test run replays it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
fuzzer="$root/build/fuzz/tests/fuzz/velmaro_fuzz"
corpus="$root/build/fuzz/corpus"
findings="$root/build/fuzz/findings"
mkdir -p "$corpus" "$findings"

mapfile -t known < <(find tests/fuzz/seeds tests/fuzz/regressions -type f ! -name README | sort)
echo "Replaying ${#known[@]} seeds and regressions"
"$fuzzer" -runs=0 "${known[@]}" 2>&1 | tail -n 2

seeds=("$root/tests/fuzz/seeds")
[ -d "$root/examples" ] && seeds+=("$root/examples")
log="$root/build/fuzz/last-run.log"
rm -f "$root"/build/fuzz/fuzz-*.log
echo "Fuzzing for $seconds s (corpus in $corpus, log in $log)"
# With -jobs, libFuzzer writes one log per job into the current folder.
cd "$root/build/fuzz"
if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
  -dict="$root/tests/fuzz/velmaro.dict" -artifact_prefix="$findings/" \
  -print_final_stats=1 "$@" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "The fuzzer found an input that breaks a rule; see $findings" >&2
  exit 1
fi
grep -E '^(Done|stat::(number_of_executed_units|average_exec_per_sec|new_units_added))' "$log"
