#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Files for the end-to-end tests of velmaro.exe.
#
#   fixture.sh prepare WORK CONSOLE EXAMPLES
#     WORK/examples/{windows,console}: a copy of every example file; the
#       console build converts its copies, keeping each one's status,
#       standard output and standard error.
#     WORK/线路/方案一.txt: the main example under a Chinese name.
#     WORK/readonly/plan.txt with an existing plan.txt.axes that cannot be
#       written: a read-only bind mount as root (root writes through file
#       permissions), file permissions otherwise. WORK/readonly/mode says
#       which, or why neither was possible.
#   fixture.sh cleanup WORK
#     Undoes the bind mount.
set -euo pipefail

unmount() {
  local target=$1/readonly/plan.txt.axes
  if grep -qs " $target " /proc/self/mounts; then umount "$target"; fi
}

case "$1" in
  prepare)
    work=$2 console=$3 examples=$4
    if [ ! -x "$console" ]; then
      echo "the console build $console is missing: build it with cmake --build --preset release" >&2
      exit 1
    fi
    [ -d "$work" ] && unmount "$work"
    rm -rf "$work"
    mkdir -p "$work/examples/windows" "$work/examples/console" "$work/线路" "$work/readonly" "$work/cases"
    shopt -s nullglob
    inputs=("$examples"/*.txt)
    if [ ${#inputs[@]} -eq 0 ]; then
      echo "no example file in $examples" >&2
      exit 1
    fi
    for input in "${inputs[@]}"; do
      name=$(basename "$input")
      cp "$input" "$work/examples/windows/$name"
      cp "$input" "$work/examples/console/$name"
      set +e
      (cd "$work/examples/console" && "$console" "$name" </dev/null \
        >"$name.stdout" 2>"$name.stderr")
      echo $? >"$work/examples/console/$name.status"
      set -e
    done
    cp "$examples/alignment.txt" "$work/线路/方案一.txt"
    cp "$examples/alignment.txt.profile" "$work/examples/windows/"

    cp "$examples/alignment.txt" "$work/readonly/plan.txt"
    printf 'earlier axes\r\n' >"$work/readonly/plan.txt.axes"
    if [ "$(id -u)" -ne 0 ]; then
      chmod 0444 "$work/readonly/plan.txt.axes"
      echo permission >"$work/readonly/mode"
    elif mount --bind "$work/readonly/plan.txt.axes" "$work/readonly/plan.txt.axes" 2>/dev/null &&
         mount -o remount,ro,bind "$work/readonly/plan.txt.axes" 2>/dev/null; then
      echo bind-mount >"$work/readonly/mode"
    else
      unmount "$work"
      echo "none: running as root, where file permissions do not stop writes, and a read-only bind mount was refused" >"$work/readonly/mode"
    fi
    echo "prepared $work ($(cat "$work/readonly/mode"))"
    ;;
  cleanup)
    unmount "$2"
    ;;
  *)
    echo "usage: fixture.sh prepare WORK CONSOLE EXAMPLES | cleanup WORK" >&2
    exit 2
    ;;
esac
