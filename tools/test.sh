#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds every configuration and runs every test:
# the Linux build, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, a bounded fuzzing run, and the Windows build
# under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
cd "$root"

for preset in release sanitize; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

# The fuzzing harness over the whole generation run: its seeds and earlier
# findings once, then about a minute of new inputs (tools/fuzz.sh SECONDS
# runs it longer).
echo "== fuzz"
"$root/tools/fuzz.sh" 60

# The Windows program, cross-built with mingw-w64, and its tests under Wine
# in a session of its own (virtual X server, private Wine prefix in the
# build tree): the core's unit tests, the kit and resource tests, the zip,
# and the end-to-end driver, which works velmaro.exe through its windows
# and compares its outputs with those of the console build above.
echo "== windows"
cmake --preset windows >/dev/null
cmake --build --preset windows
timeout --kill-after=30 2400 "$root/tools/wine-session.sh" "$root/build/windows" \
  ctest --preset windows
