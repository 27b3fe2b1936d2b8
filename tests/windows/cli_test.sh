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

# Links: an input that leads to its own output's name, and an output that
# leads to the next input, fail as that output on both sides, with the same
# texts. A link that leads elsewhere is followed on Linux; the Windows build
# replaces the link itself and leaves the file it led to alone.
for side in linux windows; do
  mkdir -p "$work/$side/links"
  (cd "$work/$side/links" &&
    cp "$examples/alignment.txt" road.txt.xml && ln -s road.txt.xml road.txt &&
    cp "$examples/alignment.txt" g.txt && cp "$examples/alignment.txt" h.txt && ln -s h.txt g.txt.xml &&
    cp "$examples/alignment.txt" k.txt && printf 'other\r\n' >other.xml && ln -s other.xml k.txt.xml)
done
run_links() {
  local runner=("$linux")
  [ "$1" = windows ] && runner=(wine "$cli")
  (cd "$work/$1/links" &&
    "${runner[@]}" --no-axes --no-geo --overwrite --landxml road.txt g.txt h.txt k.txt </dev/null >links.stdout 2>links.stderr
    echo $? >links.status)
}
run_links linux
run_links windows
for stream in status stdout stderr; do
  cmp -s "$work/linux/links/links.$stream" "$work/windows/links/links.$stream" ||
    fail "links: $stream differs: $(cat "$work/windows/links/links.$stream") / $(cat "$work/linux/links/links.$stream")"
done
for side in linux windows; do
  for input in road.txt.xml h.txt; do
    cmp -s "$work/$side/links/$input" "$examples/alignment.txt" || fail "links: $side replaced the input $input"
  done
done
[ -L "$work/linux/links/k.txt.xml" ] && [ "$(head -c 5 "$work/linux/links/other.xml")" = "<?xml" ] ||
  fail "links: Linux did not write through the link"
[ ! -L "$work/windows/links/k.txt.xml" ] && [ "$(cat "$work/windows/links/other.xml")" = $'other\r' ] ||
  fail "links: Windows did not replace the link itself"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "velmaro-cli.exe ${options[*]}: the same as the Linux build on every example"
