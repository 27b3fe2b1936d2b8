#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The console program's outputs under faults and limits: each output is
# replaced whole or not at all, every failure is reported, and no limit
# ends the program without a word.
#
#   safe_files_test.sh VELMARO SHIM WORK GROUP
#
# VELMARO is the program, SHIM the fault library for LD_PRELOAD, WORK a
# scratch folder (emptied first), GROUP one of: faults, kill, limits,
# special, reader, paths, scratch. Exits 0 when every check passed, 1 otherwise, 77 when
# the group cannot run here (with the reason).
set -u

if [ $# -ne 4 ]; then
  echo "usage: $0 VELMARO SHIM WORK GROUP" >&2
  exit 2
fi
velmaro=$(realpath "$1")
shim=$(realpath "$2")
work=$3
group=$4
# shellcheck source=tests/script_support.sh
source "$(dirname "$0")/script_support.sh"

# An alignment of N intersection points zigzagging east with spirals.
zigzag() {
  awk -v n="$1" 'BEGIN {
    printf "QD 0 0\r\n"
    for (i = 1; i < n; i++) printf "JD %d %d %d 40\r\n", i * 1000, (i % 2) * 300, (i % 2) ? 300 : -300
    printf "ZD %d %d\r\n", n * 1000, (n % 2) * 300
  }'
}

no_temporary_left() {
  local left
  left=$(find . -name '*.tmp-*' | head -n 3)
  [ -z "$left" ] || fail "$1: temporary files left: $left"
}

# Every open, write, fsync, close and rename of the new files fails in
# turn, with and without existing outputs.
group_faults() {
  zigzag 40 >ref.txt
  "$velmaro" ref.txt >/dev/null 2>&1 || { fail "reference run"; return; }
  local existing call n error expected out status axes geo
  for existing in no yes; do
    for call in open write fsync close rename; do
      for n in 1 2 3; do
        error=ENOSPC
        [ $((n % 2)) -eq 0 ] && error=EIO
        rm -f a.txt a.txt.axes a.txt.geo
        cp ref.txt a.txt
        if [ $existing = yes ]; then
          printf 'old axes\r\n' >a.txt.axes
          printf 'old geo\r\n' >a.txt.geo
        fi
        VELMARO_FAULT=$call:$n:$error LD_PRELOAD=$shim "$velmaro" --overwrite a.txt </dev/null >out 2>err
        status=$?
        local what="$call:$n:$error, existing outputs: $existing"
        # Which output the fault hit: the one listed as failed.
        axes=written
        geo=written
        grep -q '^>a.txt.axes$' <(sed -n '/生成失败/,$p' out) && axes=failed
        grep -q '^>a.txt.geo$' <(sed -n '/生成失败/,$p' out) && geo=failed
        if [ $axes = failed ] || [ $geo = failed ]; then
          [ $status -eq 3 ] || fail "$what: exit status $status with a failed output"
        else
          [ $status -eq 0 ] || fail "$what: exit status $status, nothing failed"
        fi
        # The first call of every kind but fsync (which only replacing
        # files do) hits the first output.
        if [ $n -eq 1 ] && { [ $call != fsync ] || [ $existing = yes ]; }; then
          [ $axes = failed ] || fail "$what: the axes output did not fail"
        fi
        [ $axes = failed ] && [ $geo = failed ] && fail "$what: both outputs failed"
        # The failed output says why: the one reason with a text of its
        # own, the system's text for the other.
        local reason=磁盘空间不足，文件未能写入 expected_err=""
        [ $error = EIO ] && reason="文件未能写入：Input/output error"
        [ $axes = failed ] && expected_err="velmaro: a.txt.axes: $reason"
        [ $geo = failed ] && expected_err="velmaro: a.txt.geo: $reason"
        [ "$(cat err)" = "$expected_err" ] || fail "$what: stderr is '$(cat err)'"
        local file kind old
        for kind in axes geo; do
          file=a.txt.$kind
          old="old $kind"
          if [ "${!kind}" = written ]; then
            cmp -s "$file" "ref.txt.$kind" || fail "$what: $file is not the right output"
          elif [ $existing = yes ]; then
            [ "$(tr -d '\r' <"$file")" = "$old" ] || fail "$what: $file lost its old content"
          else
            [ ! -e "$file" ] || fail "$what: a failed new $file exists"
          fi
        done
        no_temporary_left "$what"
      done
    done
  done
}

# A run killed while it writes over an existing output leaves the old file
# whole.
group_kill() {
  zigzag 300000 >big.txt
  printf 'old axes\r\n' >big.txt.axes
  printf 'old geo\r\n' >big.txt.geo
  "$velmaro" --overwrite big.txt >/dev/null 2>&1 &
  local pid=$! i seen=no
  for i in $(seq 1 1000); do
    # The axes file is the first output: the first new file is its.
    if find . -name '.velmaro.tmp-*' | grep -q .; then
      seen=yes
      break
    fi
    sleep 0.01
  done
  [ $seen = yes ] || fail "kill: the run never wrote its new axes file"
  kill -9 $pid 2>/dev/null
  wait $pid 2>/dev/null
  [ "$(cat big.txt.axes)" = $'old axes\r' ] || fail "kill: big.txt.axes is not the old file"
  [ "$(cat big.txt.geo)" = $'old geo\r' ] || fail "kill: big.txt.geo is not the old file"
  local stray
  for stray in $(find . -name '*.tmp-*'); do
    [[ $stray =~ ^\./\.velmaro\.tmp-[a-z0-9]{6}$ ]] || fail "kill: stray file $stray"
  done
}

# The workbook's scratch folder for its library: an empty TMPDIR counts as
# unset, and a run ended by SIGINT, SIGTERM or SIGHUP while the library
# writes leaves no folder behind and ends by that signal.
group_scratch() {
  zigzag 3 >a.txt
  TMPDIR= "$velmaro" --no-axes --no-geo --xlsx a.txt </dev/null >out 2>err
  local status=$?
  [ $status -eq 0 ] && [ -s a.txt.xlsx ] || fail "empty TMPDIR: exit status $status, $(cat err)"

  zigzag 5000 >big.txt
  mkdir tmp
  # With job control a background run gets SIGINT as a foreground one
  # would, instead of ignoring it.
  set -m
  local signal i seen pid
  for signal in INT TERM HUP; do
    TMPDIR=$work/tmp "$velmaro" --no-axes --no-geo --xlsx big.txt </dev/null >/dev/null 2>&1 &
    pid=$!
    seen=no
    for i in $(seq 1 2000); do
      if [ -n "$(ls tmp)" ]; then
        seen=yes
        break
      fi
      sleep 0.005
    done
    [ $seen = yes ] || fail "SIG$signal: the run never made its scratch folder"
    kill -s "$signal" $pid
    wait $pid
    status=$?
    [ $status -eq $((128 + $(kill -l "$signal"))) ] || fail "SIG$signal: exit status $status"
    [ -z "$(ls tmp)" ] || fail "SIG$signal: left in TMPDIR: $(ls tmp)"
    [ ! -e big.txt.xlsx ] || fail "SIG$signal: a workbook was written"
    rm -rf tmp/*
  done
  set +m
}

# Memory and file-size limits are errors of the run or of one output.
group_limits() {
  zigzag 200000 >big.txt
  printf 'old axes\r\n' >big.txt.axes
  cp big.txt.axes before.axes
  (ulimit -v 40000; exec "$velmaro" --overwrite big.txt) </dev/null >out 2>err
  local status=$?
  [ $status -eq 1 ] || fail "ulimit -v: exit status $status, expected 1"
  [ "$(cat err)" = "Velmaro: 内存不足，程序不能正确生成！" ] || fail "ulimit -v: stderr is '$(cat err)'"
  cmp -s big.txt.axes before.axes || fail "ulimit -v: the axes output changed"
  [ ! -e big.txt.geo ] || fail "ulimit -v: the Geopak output was written"

  # The axes file fits the limit, the Geopak file does not.
  zigzag 20000 >mid.txt
  (ulimit -f 8500; exec "$velmaro" mid.txt) </dev/null >out 2>err
  status=$?
  [ $status -eq 3 ] || fail "ulimit -f: exit status $status, expected 3"
  summary 1 mid.txt.axes 1 mid.txt.geo >expected
  cmp -s expected out || fail "ulimit -f: summary is '$(cat out)'"
  [ "$(cat err)" = "velmaro: mid.txt.geo: 超出文件大小的限制，文件未能写入" ] ||
    fail "ulimit -f: stderr is '$(cat err)'"
  [ -s mid.txt.axes ] && [ ! -e mid.txt.geo ] || fail "ulimit -f: wrong files"
  no_temporary_left "ulimit -f"

  # A summary that cannot be written is a failure too.
  cp mid.txt full.txt
  "$velmaro" full.txt </dev/null >/dev/full 2>err
  status=$?
  [ $status -eq 3 ] || fail "summary to /dev/full: exit status $status, expected 3"
  "$velmaro" missing.txt </dev/null 2>/dev/full
  status=$?
  [ $status -eq 1 ] || fail "error text to /dev/full: exit status $status, expected 1"
}

# A FIFO, a folder or a write-only file in an output's place, and a long
# answer to the overwrite question.
group_special() {
  zigzag 5 >f.txt
  mkfifo f.txt.axes
  timeout 10 "$velmaro" f.txt </dev/null >out 2>err
  local status=$?
  [ $status -eq 0 ] || fail "FIFO left alone: exit status $status"
  grep -q 'f.txt.axes exists and is left alone' err || fail "FIFO left alone: stderr is '$(cat err)'"
  timeout 10 "$velmaro" --overwrite f.txt </dev/null >out 2>err
  status=$?
  [ $status -eq 3 ] || fail "FIFO overwritten: exit status $status, expected 3"
  summary 1 f.txt.geo 1 f.txt.axes >expected
  cmp -s expected out || fail "FIFO overwritten: summary is '$(cat out)'"
  [ "$(cat err)" = "velmaro: f.txt.axes: 该处是管道、设备等特殊文件，不能写入" ] ||
    fail "FIFO overwritten: stderr is '$(cat err)'"
  [ -p f.txt.axes ] || fail "FIFO overwritten: the FIFO is gone"

  # The overwrite question takes one whole line for one answer.
  zigzag 5 >q.txt
  printf 'old axes\r\n' >q.txt.axes
  printf 'old geo\r\n' >q.txt.geo
  local answer
  answer="n$(printf 'x%.0s' $(seq 1 60))yes"
  printf '%s\n' "$answer" | timeout 20 script -qec "$velmaro q.txt" /dev/null >out 2>&1
  [ "$(grep -c '已存在，覆盖吗？' out)" -eq 2 ] || fail "long answer: not asked twice on a terminal: $(cat out)"
  [ "$(cat q.txt.axes)" = $'old axes\r' ] || fail "long answer: q.txt.axes was overwritten"
  [ "$(cat q.txt.geo)" = $'old geo\r' ] || fail "long answer: q.txt.geo was overwritten"
  printf 'YES\nn\n' | timeout 20 script -qec "$velmaro q.txt" /dev/null >out 2>&1
  [ "$(cat q.txt.axes)" != $'old axes\r' ] || fail "answer YES: q.txt.axes was not overwritten"
  [ "$(cat q.txt.geo)" = $'old geo\r' ] || fail "answer n: q.txt.geo was overwritten"

  # A write-only output exists for an ordinary user: it is not overwritten
  # without the question. As root every file can be read, so this runs as
  # nobody.
  if [ "$(id -u)" -eq 0 ]; then
    if ! setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
      echo "SKIPPED: the write-only case needs an unprivileged user (setpriv)"
      return
    fi
    mkdir wo
    zigzag 5 >wo/w.txt
    printf 'old axes\r\n' >wo/w.txt.axes
    chmod 0200 wo/w.txt.axes
    cp "$velmaro" wo/velmaro-copy
    chown -R 65534:65534 wo
    chmod 0755 wo wo/velmaro-copy
    (cd wo && setpriv --reuid=65534 --regid=65534 --clear-groups ./velmaro-copy w.txt </dev/null >../out 2>../err)
    status=$?
    [ $status -eq 0 ] || fail "write-only output: exit status $status"
    grep -q 'w.txt.axes exists and is left alone' err || fail "write-only output: stderr is '$(cat err)'"
    [ "$(cat wo/w.txt.axes)" = $'old axes\r' ] || fail "write-only output: it was overwritten"
    (cd wo && setpriv --reuid=65534 --regid=65534 --clear-groups ./velmaro-copy --overwrite w.txt </dev/null >../out 2>../err)
    status=$?
    [ $status -eq 0 ] || fail "write-only output overwritten: exit status $status"
    [ "$(stat -c %a wo/w.txt.axes)" = 200 ] || fail "write-only output: the mode was not kept"
  fi
}

# The reader's memory is bounded by the item it reads, not by the line.
group_reader() {
  ln -s /dev/zero zero.txt
  (ulimit -v 60000; exec timeout 10 "$velmaro" zero.txt) </dev/null >out 2>err
  local status=$?
  [ $status -eq 1 ] || fail "/dev/zero: exit status $status, expected 1"
  [ "$(cat err)" = "Velmaro: 不正确的关键字，错误行号：1，程序不能正确生成！" ] ||
    fail "/dev/zero: stderr is '$(cat err)'"

  { printf 'QD '; head -c 10000000 /dev/zero | tr '\0' '7'; } >item.txt
  (ulimit -v 60000; exec timeout 10 "$velmaro" item.txt) </dev/null >out 2>err
  status=$?
  [ $status -eq 1 ] || fail "10 MB item: exit status $status, expected 1"
  [ "$(cat err)" = "Velmaro: 交点坐标数据格式错误，错误行号：1，程序不能正确生成！" ] ||
    fail "10 MB item: stderr is '$(cat err)'"

  { printf 'QD 0 0 //'; head -c 10000000 /dev/zero | tr '\0' 'c'; printf '\nZD 100 0\n'; } >comment.txt
  (ulimit -v 60000; exec timeout 10 "$velmaro" comment.txt) </dev/null >out 2>err
  status=$?
  [ $status -eq 0 ] || fail "10 MB comment: exit status $status ($(cat err))"
  [ -s comment.txt.axes ] || fail "10 MB comment: no axes file"
}

# Names of the longest length, read-only files for root, and outputs that
# lead to the input, to each other or through a stranger's link.
group_paths() {
  zigzag 5 >ref.txt
  "$velmaro" --curves --stations ref.txt >/dev/null 2>&1 || { fail "reference run"; return; }
  local name status ext
  # 250 bytes + ".axes" is the longest name a folder holds.
  name=$(printf 'n%.0s' $(seq 1 250))
  cp ref.txt "$name"
  "$velmaro" "$name" </dev/null >out 2>err
  status=$?
  [ $status -eq 0 ] || fail "255-byte output name: exit status $status ($(cat err))"
  for ext in axes geo; do
    cmp -s "$name.$ext" "ref.txt.$ext" || fail "255-byte output name: $ext is not the right output"
  done
  name=$(printf 'm%.0s' $(seq 1 235))
  cp ref.txt "$name"
  "$velmaro" --no-axes --no-geo --curves --stations "$name" </dev/null >out 2>err
  status=$?
  [ $status -eq 0 ] || fail "235-byte input name: exit status $status ($(cat err))"
  for ext in curves.csv stations.csv; do
    cmp -s "$name.$ext" "ref.txt.$ext" || fail "235-byte input name: $ext is not the right output"
  done
  no_temporary_left "long names"

  # No write bit: read-only for everyone, root included.
  cp ref.txt r.txt
  printf 'old axes\r\n' >r.txt.axes
  chmod 444 r.txt.axes
  "$velmaro" --overwrite r.txt </dev/null >out 2>err
  status=$?
  [ $status -eq 3 ] || fail "read-only output: exit status $status, expected 3"
  summary 1 r.txt.geo 1 r.txt.axes >expected
  cmp -s expected out || fail "read-only output: summary is '$(cat out)'"
  [ "$(cat r.txt.axes)" = $'old axes\r' ] || fail "read-only output: it was replaced"
  [ "$(stat -c %a r.txt.axes)" = 444 ] || fail "read-only output: its mode changed"
  [ "$(cat err)" = "velmaro: r.txt.axes: 文件只读，不能覆盖" ] || fail "read-only output: stderr is '$(cat err)'"

  # Two outputs that cannot be written, each with its reason.
  cp ref.txt e.txt
  "$velmaro" e.txt >/dev/null 2>&1
  chmod 444 e.txt.geo
  mkdir e.txt.svg
  "$velmaro" --overwrite --plan e.txt </dev/null >out 2>err
  summary 1 e.txt.axes 2 "e.txt.geo e.txt.svg" >expected
  cmp -s expected out || fail "read-only and folder: summary is '$(cat out)'"
  printf '%s\n' "velmaro: e.txt.geo: 文件只读，不能覆盖" "velmaro: e.txt.svg: 该处是文件夹，不能写入文件" >expected
  cmp -s expected err || fail "read-only and folder: stderr is '$(cat err)'"

  # An output that is a link to the input.
  cp ref.txt a.txt
  ln -s a.txt a.txt.svg
  "$velmaro" --overwrite --plan a.txt </dev/null >out 2>err
  status=$?
  [ $status -eq 3 ] || fail "link to the input: exit status $status, expected 3"
  summary 2 "a.txt.axes a.txt.geo" 1 a.txt.svg >expected
  cmp -s expected out || fail "link to the input: summary is '$(cat out)'"
  cmp -s a.txt ref.txt || fail "link to the input: the input changed"
  [ -L a.txt.svg ] || fail "link to the input: the link is gone"
  [ "$(cat err)" = "velmaro: a.txt.svg: 该文件就是输入文件a.txt，不能覆盖" ] ||
    fail "link to the input: stderr is '$(cat err)'"

  # The input a link to its own output's name: that output is the input.
  cp ref.txt road.txt.xml
  ln -s road.txt.xml road.txt
  "$velmaro" --landxml --overwrite road.txt </dev/null >out 2>err
  status=$?
  [ $status -eq 3 ] || fail "input linked to its output: exit status $status, expected 3"
  cmp -s road.txt.xml ref.txt || fail "input linked to its output: the points were replaced"
  [ "$(cat err)" = "velmaro: road.txt.xml: 该文件就是输入文件road.txt，不能覆盖" ] ||
    fail "input linked to its output: stderr is '$(cat err)'"

  # An output of one input that leads to the next input.
  cp ref.txt g.txt
  cp ref.txt h.txt
  ln -s h.txt g.txt.xml
  "$velmaro" --overwrite --landxml g.txt h.txt </dev/null >out 2>err
  status=$?
  [ $status -eq 3 ] || fail "output linked to the next input: exit status $status, expected 3"
  cmp -s h.txt ref.txt || fail "output linked to the next input: the next input was replaced"
  [ -s h.txt.xml ] || fail "output linked to the next input: the next input was not converted"
  [ "$(cat err)" = "velmaro: g.txt.xml: 该文件就是输入文件h.txt，不能覆盖" ] ||
    fail "output linked to the next input: stderr is '$(cat err)'"

  # Outputs that lead to the run's profile file and to its file of
  # surveyed points, named in the batch after all point files.
  examples=$(dirname "$(realpath "$0")")/../examples
  cp "$examples/alignment.txt" p.txt
  cp "$examples/alignment.txt.profile" p.txt.profile
  cp "$examples/surveyed.txt" pts.txt
  cp p.txt.profile profile.ref
  cp pts.txt pts.ref
  ln -s p.txt.profile p.txt.xml
  ln -s pts.txt p.txt.dxf
  "$velmaro" --overwrite --profile --landxml --dxf --locate=pts.txt p.txt </dev/null >out 2>err
  status=$?
  [ $status -eq 3 ] || fail "outputs linked to the profile and the points: exit status $status, expected 3"
  cmp -s p.txt.profile profile.ref || fail "outputs linked to the profile: the profile was replaced"
  cmp -s pts.txt pts.ref || fail "outputs linked to the points: the surveyed points were replaced"
  [ "$(cat err)" = "velmaro: p.txt.xml: 该文件就是输入文件p.txt.profile，不能覆盖"$'\n'"velmaro: p.txt.dxf: 该文件就是输入文件pts.txt，不能覆盖" ] ||
    fail "outputs linked to the profile and the points: stderr is '$(cat err)'"

  # One output a link to another, either way round, and two that lead to
  # each other: the output that leads to another fails, the other is right.
  cp ref.txt b.txt
  printf 'old axes\r\n' >b.txt.axes
  ln -s b.txt.axes b.txt.geo
  "$velmaro" --overwrite b.txt </dev/null >out 2>err
  summary 1 b.txt.axes 1 b.txt.geo >expected
  cmp -s expected out || fail "geo to axes: summary is '$(cat out)'"
  cmp -s b.txt.axes ref.txt.axes || fail "geo to axes: the axes output is not right"
  [ "$(cat err)" = "velmaro: b.txt.geo: 该链接通向本次生成的另一文件b.txt.axes，不能写入" ] ||
    fail "geo to axes: stderr is '$(cat err)'"
  cp ref.txt c.txt
  printf 'old geo\r\n' >c.txt.geo
  ln -s c.txt.geo c.txt.axes
  "$velmaro" --overwrite c.txt </dev/null >out 2>err
  summary 1 c.txt.geo 1 c.txt.axes >expected
  cmp -s expected out || fail "axes to geo: summary is '$(cat out)'"
  cmp -s c.txt.geo ref.txt.geo || fail "axes to geo: the Geopak output is not right"
  cp ref.txt d.txt
  ln -s d.txt.geo d.txt.axes
  ln -s d.txt.axes d.txt.geo
  "$velmaro" --overwrite d.txt </dev/null >out 2>err
  status=$?
  [ $status -eq 3 ] || fail "outputs linked to each other: exit status $status, expected 3"
  summary 0 "" 2 "d.txt.axes d.txt.geo" >expected
  cmp -s expected out || fail "outputs linked to each other: summary is '$(cat out)'"
  printf '%s\n' "velmaro: d.txt.axes: 链接过多或链接成环，不能写入" "velmaro: d.txt.geo: 链接过多或链接成环，不能写入" >expected
  cmp -s expected err || fail "outputs linked to each other: stderr is '$(cat err)'"
  no_temporary_left "links"

  # In a shared sticky folder a link is followed only when it is this
  # user's or the folder's owner's.
  if [ "$(id -u)" -ne 0 ] || ! setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
    echo "SKIPPED: the stranger's link needs root and an unprivileged user (setpriv)"
    return
  fi
  mkdir shared
  chmod 1777 shared
  printf 'victim\n' >victim.txt
  chmod 666 victim.txt
  cp ref.txt shared/s.txt
  setpriv --reuid=65534 --regid=65534 --clear-groups ln -s ../victim.txt shared/s.txt.axes
  "$velmaro" --overwrite shared/s.txt </dev/null >out 2>err
  status=$?
  [ $status -eq 3 ] || fail "stranger's link: exit status $status, expected 3"
  summary 1 shared/s.txt.geo 1 shared/s.txt.axes >expected
  cmp -s expected out || fail "stranger's link: summary is '$(cat out)'"
  [ "$(cat victim.txt)" = victim ] || fail "stranger's link: it was followed"
  [ "$(cat err)" = "velmaro: shared/s.txt.axes: 链接$work/shared/s.txt.axes位于共享文件夹中且属于其他用户，不予跟随" ] ||
    fail "stranger's link: stderr is '$(cat err)'"
  # Nor when it is reached through a link of one's own.
  cp ref.txt t.txt
  ln -s shared/s.txt.axes t.txt.axes
  "$velmaro" --overwrite t.txt </dev/null >out 2>err
  summary 1 t.txt.geo 1 t.txt.axes >expected
  cmp -s expected out || fail "stranger's link further on: summary is '$(cat out)'"
  [ "$(cat victim.txt)" = victim ] || fail "stranger's link further on: it was followed"
  # Nor when it is a folder on the way.
  mkdir victim work
  printf 'victim\n' >victim/out.svg
  chmod 666 victim/out.svg
  setpriv --reuid=65534 --regid=65534 --clear-groups ln -s ../victim shared/x
  cp ref.txt work/road.txt
  ln -s ../shared/x/out.svg work/road.txt.svg
  "$velmaro" --overwrite --plan work/road.txt </dev/null >out 2>err
  status=$?
  [ $status -eq 3 ] || fail "stranger's folder link: exit status $status, expected 3"
  [ "$(cat victim/out.svg)" = victim ] || fail "stranger's folder link: it was followed"
  [ "$(cat err)" = "velmaro: work/road.txt.svg: 链接$work/shared/x位于共享文件夹中且属于其他用户，不予跟随" ] ||
    fail "stranger's folder link: stderr is '$(cat err)'"
  rm shared/s.txt.axes
  ln -s ../victim.txt shared/s.txt.axes
  "$velmaro" --overwrite shared/s.txt </dev/null >out 2>err
  status=$?
  [ $status -eq 0 ] || fail "own link in the shared folder: exit status $status"
  cmp -s victim.txt ref.txt.axes || fail "own link in the shared folder: it was not followed"
}

case "$group" in
  faults) group_faults ;;
  kill) group_kill ;;
  limits) group_limits ;;
  special) group_special ;;
  reader) group_reader ;;
  paths) group_paths ;;
  scratch) group_scratch ;;
  *)
    echo "unknown group $group" >&2
    exit 2
    ;;
esac
finish
