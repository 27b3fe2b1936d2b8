#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# velmaro-cli.exe under Wine against the Linux console build: for every
# example, and for the main example under a Chinese name, the same exit
# status, the same texts on standard output and standard error, and the
# same bytes in every file written.
#
#   cli_test.sh VELMARO_CLI_EXE LINUX_VELMARO EXAMPLES WORK [OPTION...]
set -u
if [ $# -lt 4 ]; then
  echo "usage: $0 VELMARO_CLI_EXE LINUX_VELMARO EXAMPLES WORK [OPTION...]" >&2
  exit 2
fi
cli=$(realpath "$1")
linux=$(realpath "$2")
examples=$(realpath "$3")
work=$4
shift 4
options=("$@")
rm -rf "$work"
mkdir -p "$work/linux" "$work/windows"
work=$(realpath "$work")
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# Files with a time stamp (LandXML) take it from here on both sides.
export SOURCE_DATE_EPOCH=1766275200

for side in linux windows; do
  cp "$examples"/*.txt "$work/$side/"
  mkdir -p "$work/$side/线路"
  cp "$examples/alignment.txt" "$work/$side/线路/方案一.txt"
done

compare_run() {
  local name=$1
  local status_linux status_windows
  (cd "$work/linux" && "$linux" "${options[@]}" "$name" </dev/null >"$name.stdout" 2>"$name.stderr")
  status_linux=$?
  (cd "$work/windows" && wine "$cli" "${options[@]}" "$name" </dev/null >"$name.stdout" 2>"$name.stderr")
  status_windows=$?
  [ "$status_linux" -eq "$status_windows" ] ||
    fail "$name: exit status $status_windows under Wine, $status_linux on Linux"
  local stream
  for stream in stdout stderr; do
    cmp -s "$work/linux/$name.$stream" "$work/windows/$name.$stream" ||
      fail "$name: $stream differs: $(cat "$work/windows/$name.$stream") / $(cat "$work/linux/$name.$stream")"
  done
}

for input in "$examples"/*.txt; do
  compare_run "$(basename "$input")"
done
compare_run 线路/方案一.txt

# Every file written on one side is there with the same bytes on the other.
(cd "$work/linux" && find . -type f ! -name '*.stdout' ! -name '*.stderr' | sort) >"$work/linux.list"
(cd "$work/windows" && find . -type f ! -name '*.stdout' ! -name '*.stderr' | sort) >"$work/windows.list"
cmp -s "$work/linux.list" "$work/windows.list" ||
  fail "the two sides wrote different files: $(diff "$work/linux.list" "$work/windows.list" | tr '\n' ' ')"
written=0
while read -r file; do
  [ -f "$work/windows/$file" ] || continue
  written=$((written + 1))
  cmp -s "$work/linux/$file" "$work/windows/$file" || fail "$file differs between Linux and Windows"
done <"$work/linux.list"
[ "$written" -gt 0 ] || fail "nothing was written"
# The drawing and the workbook, when asked for, are among them: written by
# the libraries cross-built for Windows, byte for byte as on Linux.
for option in "${options[@]}"; do
  case $option in
    --dxf) wanted=(alignment.txt.dxf 线路/方案一.txt.dxf) ;;
    --xlsx) wanted=(alignment.txt.xlsx 线路/方案一.txt.xlsx) ;;
    *) continue ;;
  esac
  for file in "${wanted[@]}"; do
    [ -s "$work/windows/$file" ] || fail "velmaro-cli.exe $option wrote no $file"
  done
done

# A Windows path with backslashes works too.
(cd "$work/windows" && wine "$cli" --overwrite "${options[@]}" '线路\方案一.txt' </dev/null >bs.stdout 2>bs.stderr)
[ $? -eq 0 ] || fail "a path with backslashes: $(cat "$work/windows/bs.stderr")"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "velmaro-cli.exe ${options[*]}: the same as the Linux build on every example"
