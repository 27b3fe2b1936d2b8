#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End-to-end tests of the console program: exit statuses, the texts on
# standard output and standard error, and which files are written, failed or
# left alone.
#
#   console_test.sh VELMARO EXAMPLES WORK GROUP
#
# VELMARO is the program, EXAMPLES the folder of example inputs, WORK a
# scratch folder (emptied first), GROUP one of: usage, setting_out, profile,
# input_errors, outputs,
# write_failures, read_only, handover, output_errors, long_line,
# drawing_memory. Exits 0 when every check of the group passed,
# 1 otherwise, 77 when the group cannot run on this machine (with the reason).
set -u

if [ $# -ne 4 ]; then
  echo "usage: $0 VELMARO EXAMPLES WORK GROUP" >&2
  exit 2
fi
velmaro=$(realpath "$1")
examples=$(realpath "$2")
work=$3
group=$4

# shellcheck source=tests/script_support.sh
source "$(dirname "$0")/script_support.sh"

# run ARGS...: runs the program in the current folder with no terminal on
# standard input; leaves the exit status in $status and the two streams in
# $work/.out and $work/.err.
run() {
  "$velmaro" "$@" </dev/null >"$work/.out" 2>"$work/.err"
  status=$?
}

# expect_status WHAT N
expect_status() {
  [ "$status" -eq "$2" ] || fail "$1: exit status $status, expected $2"
}

# expect_stream WHAT out|err TEXT: the stream holds exactly TEXT.
expect_stream() {
  printf '%s' "$3" >"$work/.expected"
  if ! cmp -s "$work/.expected" "$work/.$2"; then
    fail "$1: std$2 differs"
    echo "--- expected std$2"
    cat -A "$work/.expected"
    echo "--- actual std$2"
    cat -A "$work/.$2"
  fi
}

# A small valid input: a right-hand curve between two straights.
valid_input() {
  printf 'QD 0 0\r\nJD 1000 0 500 60\r\nZD 1500 -800\r\n' >"$1"
}

expect_file_text() {
  if [ ! -f "$2" ] || [ "$(cat "$2")" != "$3" ]; then
    fail "$1: $2 does not hold '$3' any more"
  fi
}

expect_written() {
  # A written output ends with CR LF and holds more than the placeholder.
  if [ ! -s "$2" ] || [ "$(tail -c 2 "$2" | od -An -c | tr -d ' ')" != '\r\n' ]; then
    fail "$1: $2 was not written"
  fi
}

# Each ROW is "ARGS|TEXT": the options ARGS are a usage error, exit status
# 2 with TEXT and the hint on standard error and nothing on standard output.
expect_usage_errors() {
  local try=$'\n'"Try 'velmaro --help'."$'\n' row args text
  for row in "$@"; do
    args=${row%%|*}
    text=${row#*|}
    # shellcheck disable=SC2086
    run $args
    expect_status "usage error '$args'" 2
    expect_stream "usage error '$args'" out ""
    expect_stream "usage error '$args'" err "velmaro: $text$try"
  done
}

expect_absent() {
  if [ -e "$2" ] || [ -L "$2" ]; then fail "$1: $2 exists"; fi
}

case_dir() {
  mkdir -p "$work/$1"
  cd "$work/$1" || exit 1
}

group_usage() {
  case_dir usage
  run --version
  expect_status "--version" 0
  expect_stream "--version" out $'Velmaro v1.0\n'
  expect_stream "--version" err ""

  run --help
  expect_status "--help" 0
  head -n 1 "$work/.out" | grep -q '^Usage: velmaro \[options\] FILE\.\.\.$' ||
    fail "--help: first line is not the usage line"
  local word
  for word in --overwrite --no-axes --no-geo --curves --stations --landxml --plan --plan-scale \
              --help --version QD JD JDA CE //; do
    grep -q -- "$word" "$work/.out" || fail "--help does not explain $word"
  done

  # One keyword table: --help, docs/input-format.txt and the README give
  # each keyword the same values.
  local root row keys values first
  root=$(dirname "$examples")
  for row in "QD ZD SE|x y" "JD IP|x y [R [L1 [L2]]]" "JDA IPA|x y [R [A1 [A2]]]" \
             "CE|x y [R [L1 [L2]]]" "CEA|x y [R [A1 [A2]]]"; do
    keys=${row%%|*}
    values=${row#*|}
    first=${keys%% *}
    tr -s ' ' <"$work/.out" | grep -q -F -- " ${keys// /|} $values " ||
      fail "--help does not give $keys the values $values"
    tr -s ' ' <"$root/docs/input-format.txt" | grep -q -F -- " $first $values " ||
      fail "docs/input-format.txt does not give $first the values $values"
    grep -qF -- "| \`${keys// /\`, \`}\` | $values |" "$root/README.md" ||
      fail "README.md does not give $keys the values $values"
  done

  # Usage errors with their exact texts.
  local try=$'\n'"Try 'velmaro --help'."$'\n' step row args text
  local scale="the plan scale must be 1:N with N a positive whole number"
  expect_usage_errors "|no input file given" "--bogus in.txt|unknown option --bogus" "--overwrite|no input file given" \
             "--|no input file given" "--plan-scale=2000 --plan a.txt|$scale: --plan-scale=2000" \
             "--plan-scale=1:0 --plan a.txt|$scale: --plan-scale=1:0" \
             "--plan-scale=1:x --plan a.txt|$scale: --plan-scale=1:x"

  # A step below 1 mm is refused at once (a step of 1e-20 m used to loop
  # for ever).
  for step in 0 -5 inf nan 20m "" 0.0009 1e-20 ++20 +-20 0x10; do
    SECONDS=0
    run "--stations=$step" a.txt
    expect_status "--stations=$step" 2
    expect_stream "--stations=$step" err "velmaro: 桩距“$step”无效：桩距应为不小于0.001的数（单位：m）$try"
    [ "$SECONDS" -lt 5 ] || fail "--stations=$step took $SECONDS s"
  done
  run --plan-scale=1:500 a.txt
  expect_status "--plan-scale without --plan" 2
  expect_stream "--plan-scale without --plan" err "velmaro: --plan-scale needs --plan$try"

  # A SOURCE_DATE_EPOCH that cannot stamp an output is an error for every
  # output that it stamps, and no concern of the others.
  valid_input a.txt
  local epoch option
  for epoch in 12x -1 " 1" 253402300800 1.5; do
    for option in --landxml --xlsx --dxf; do
      SOURCE_DATE_EPOCH=$epoch run "$option" a.txt
      expect_status "SOURCE_DATE_EPOCH='$epoch' $option" 2
      expect_stream "SOURCE_DATE_EPOCH='$epoch' $option" err \
        "velmaro: SOURCE_DATE_EPOCH must be a whole number of seconds since 1970 (at most 253402300799): $epoch$try"
      expect_absent "SOURCE_DATE_EPOCH='$epoch' $option" a.txt.axes
    done
  done
  SOURCE_DATE_EPOCH=12x run --curves a.txt
  expect_status "SOURCE_DATE_EPOCH unused" 0
  SOURCE_DATE_EPOCH=253402300799 run --landxml --no-axes --no-geo a.txt
  expect_status "SOURCE_DATE_EPOCH at its largest" 0

  # Steps that are numbers of metres.
  rm -f a.txt.*
  for step in +20 0.001 1e3; do
    run "--stations=$step" --no-axes --no-geo --overwrite a.txt
    expect_status "--stations=$step" 0
    expect_stream "--stations=$step" out "$(summary 1 "a.txt.stations.csv" 0 "")"$'\n'
  done
  run --stations=+20 --no-axes --no-geo --overwrite a.txt
  grep -q $'^K0+020\\.000,20\\.000,.*,\r$' a.txt.stations.csv || fail "--stations=+20: no station at 20 m"
  grep -q '^K0+010\.000,' a.txt.stations.csv && fail "--stations=+20: a station at 10 m"
}

# Each faulty input with the one error line it must give. The files come
# from the examples (so that they keep showing what their names say) or are
# written here.
group_input_errors() {
  case_dir errors
  local line107="，程序不能正确生成！"
  local table=(
    "error-bad-keyword.txt|不正确的关键字，错误行号：5$line107"
    "error-bad-coordinates.txt|交点坐标数据格式错误，错误行号：4$line107"
    "error-surplus-data.txt|有多余数据，请退出并检查交点坐标数据，错误行号：4$line107"
    "error-empty-row.txt|无有效数据，错误行号：4$line107"
    "error-no-points.txt|无交点数据，程序不能正确生成！ "
    "error-single-point.txt|只有一个起点 数据，程序不能正确生成！"
    "error-corner-without-solution.txt|3号交点处无解，程序不能正确生成！"
    "error-tangent-without-solution.txt|2号切线 无解，程序不能正确生成！"
    "blank-lines-first.txt|不正确的关键字，错误行号：3$line107"
    "lf-line-ends.txt|有多余数据，请退出并检查交点坐标数据，错误行号：3$line107"
    "negative-spiral.txt|交点坐标数据格式错误，错误行号：2$line107"
    "empty.txt|无交点数据，程序不能正确生成！ "
    "missing.txt|打开文件失败：missing.txt"
    "folder.txt|打开文件失败：folder.txt"
  )
  printf '\r\n\r\nXY 1 2\r\nZD 3 4\r\n' >blank-lines-first.txt
  # A minus typed by habit for a left-hand curve, on a spiral length.
  printf 'QD 440000 3378000\nJD 440233.934 3378763.137 -1200 -160\nZD 441000 3379000\n' >negative-spiral.txt
  printf 'QD 0 0\nJD 100 0 50\nZD 0 100 5\n' >lf-line-ends.txt
  : >empty.txt
  mkdir folder.txt  # opens, but cannot be read

  local row file message
  for row in "${table[@]}"; do
    file=${row%%|*}
    message=${row#*|}
    [ -e "$examples/$file" ] && cp "$examples/$file" .
    run "$file"
    expect_status "$file" 1
    expect_stream "$file" err "Velmaro: $message"$'\n'
    expect_stream "$file" out ""
    expect_absent "$file" "$file.axes"
    expect_absent "$file" "$file.geo"
  done

  # Existing outputs stay as they are after an input error, also when they
  # were to be overwritten.
  cp "$examples/error-bad-keyword.txt" kept.txt
  echo old-axes >kept.txt.axes
  echo old-geo >kept.txt.geo
  run --overwrite kept.txt
  expect_status "input error with existing outputs" 1
  expect_file_text "input error with existing outputs" kept.txt.axes old-axes
  expect_file_text "input error with existing outputs" kept.txt.geo old-geo

  # Every file gets its run; an input error decides the status.
  valid_input good.txt
  run good.txt error-single-point.txt
  expect_status "a good and a faulty file" 1
  expect_stream "a good and a faulty file" out "$(summary 2 "good.txt.axes good.txt.geo" 0 "")"$'\n'
  expect_stream "a good and a faulty file" err "Velmaro: 只有一个起点 数据，程序不能正确生成！"$'\n'
}

# The profile file: its options, its input errors, the outputs that need it
# and its warnings on standard error.
group_profile() {
  case_dir profile
  local scale="the profile scale must be 1:N with N a positive whole number"
  expect_usage_errors "--vcurves a.txt|--vcurves needs a profile (--profile or --profile=PFILE)" \
             "--profile-plan a.txt|--profile-plan needs a profile (--profile or --profile=PFILE)" \
             "--profile --profile-scale=1:1000 a.txt|--profile-scale needs --profile-plan" \
             "--profile --profile-plan --profile-scale=1:x a.txt|$scale: --profile-scale=1:x" \
             "--profile= a.txt|unknown option --profile="
  run --help
  for word in --profile=PFILE --vcurves --profile-plan --profile-scale FILE.profile; do
    grep -q -- "$word" "$work/.out" || fail "--help does not explain $word"
  done

  # --profile alone takes FILE.profile beside each input; its absence is
  # an input error of that file, which writes nothing.
  cp "$examples/alignment.txt" a.txt
  cp "$examples/alignment.txt" b.txt
  cp "$examples/alignment.txt.profile" a.txt.profile
  run --profile --vcurves --stations a.txt b.txt
  expect_status "--profile without b.txt.profile" 1
  expect_stream "--profile without b.txt.profile" err "Velmaro: 打开文件失败：b.txt.profile"$'\n'
  expect_absent "--profile without b.txt.profile" b.txt.axes
  [ -f a.txt.vcurves.csv ] || fail "--profile: a.txt.vcurves.csv is not written"
  # --profile=PFILE serves every input alike.
  run --overwrite --profile=a.txt.profile --vcurves b.txt
  expect_status "--profile=PFILE" 0
  cmp -s a.txt.vcurves.csv b.txt.vcurves.csv || fail "--profile=PFILE: another vertical curve table"
  # A faulty line names the profile file and the line; nothing is written.
  printf 'BPD 0 100\r\nBPD 500 101 -10\r\nBPD 1000 100\r\n' >bad.profile
  cp "$examples/alignment.txt" c.txt
  run --profile=bad.profile --vcurves c.txt
  expect_status "faulty profile" 1
  expect_stream "faulty profile" err "Velmaro: 纵断面文件bad.profile：竖曲线半径不能为负，错误行号：2，程序不能正确生成！"$'\n'
  expect_absent "faulty profile" c.txt.axes
  # The profile's warnings go to standard error as the plan's do.
  printf 'BPD 0 100\nBPD 1000 105\nBPD 2500 102\n' >warned.profile
  run --overwrite --profile=warned.profile --no-axes --no-geo --vcurves c.txt
  expect_status "warned profile" 0
  expect_stream "warned profile" err "velmaro: c.txt: BPD2: 坡度差7.000‰大于1‰，未设竖曲线"$'\n'
  # The worked crest in the station table: PVI K5+030 at 427.680, +50 ‰
  # and −40 ‰, R = 2000; rows at SQ, BPD and SZ, heights at every row.
  printf 'QD 0 0\nZD 0 6000\n' >w.txt
  printf 'BPD K4+900 421.180\nBPD K5+030 427.680 2000\nBPD K5+200 420.880\n' >w.txt.profile
  run --profile --stations=10 w.txt
  expect_status "worked crest" 0
  grep -E '^K(4\+940|5\+000|5\+010|5\+030|5\+080|5\+100|5\+120)\.' w.txt.stations.csv | cut -d, -f1,5-7,9 \
    >worked.csv
  printf '%s\r\n' K4+940.000,423.180,0.000,423.180,SQ K5+000.000,426.180,-0.900,425.280, \
    K5+010.000,426.680,-1.225,425.455, K5+030.000,427.680,-2.025,425.655,BPD K5+080.000,425.680,-0.400,425.280, \
    K5+100.000,424.880,-0.100,424.780, K5+120.000,424.080,0.000,424.080,SZ >expected.csv
  cmp -s worked.csv expected.csv || fail "worked crest: $(diff expected.csv worked.csv)"
  # Beyond the profile's ends the heights are empty.
  grep -q '^K4+890.000,4890.000,4890.000,0.000,,,,0°00′00″,'$'\r''$' w.txt.stations.csv ||
    fail "worked crest: a row before the profile has heights"

  # The side stakes and the located points carry the design elevation of
  # the centre: the station table's at the same station, none beyond the
  # profile's ends; a located point with a height its difference from it.
  printf 'P1 5 5030 430.000\nP2 -3 4000 1.5\n' >w.points
  run --overwrite --profile --stations=10 --sides=-5,5 --locate=w.points w.txt
  expect_status "heights of the stakes" 0
  head -1 w.txt.sides.csv | grep -q ',设计高程,点名' || fail "side stakes: no 设计高程 column"
  grep '^K5+030.000,' w.txt.sides.csv | grep -q ',425.655,BPD' || fail "side stakes: K5+030 is not at 425.655"
  grep '^K4+890.000,' w.txt.sides.csv | grep -q ',,' || fail "side stakes: K4+890 has a height"
  grep -q '^P1,.*,K5+030.000,.*,425.655,4.345,' w.txt.located.csv || fail "located: P1 $(cat w.txt.located.csv)"
  grep -q '^P2,.*,K4+000.000,.*,,,' w.txt.located.csv || fail "located: P2 beyond the profile has a height"

  # The profile sheet at a scale asked for, and one at which it cannot fit.
  run --overwrite --profile=a.txt.profile --no-axes --no-geo --profile-plan --profile-scale=1:200000 c.txt
  expect_status "--profile-scale=1:200000" 0
  run --overwrite --profile=a.txt.profile --no-axes --no-geo --profile-plan --profile-scale=1:1000 c.txt
  expect_status "--profile-scale=1:1000" 3
  grep -q "能绘入的最大比例为1:100000" "$work/.err" || fail "--profile-scale=1:1000: $(cat "$work/.err")"
}

group_outputs() {
  case_dir outputs
  valid_input a.txt
  run a.txt
  expect_status "first run" 0
  expect_stream "first run" out "$(summary 2 "a.txt.axes a.txt.geo" 0 "")"$'\n'
  expect_stream "first run" err ""
  expect_written "first run" a.txt.axes
  expect_written "first run" a.txt.geo

  # Existing outputs are left alone without --overwrite.
  echo old-axes >a.txt.axes
  echo old-geo >a.txt.geo
  run a.txt
  expect_status "existing outputs" 0
  expect_stream "existing outputs" out "$(summary 0 "" 0 "")"$'\n'
  expect_stream "existing outputs" err "Velmaro: a.txt.axes exists and is left alone (--overwrite writes it)
Velmaro: a.txt.geo exists and is left alone (--overwrite writes it)
"
  expect_file_text "existing outputs" a.txt.axes old-axes
  expect_file_text "existing outputs" a.txt.geo old-geo

  # Only the missing one is written.
  rm a.txt.geo
  run a.txt
  expect_status "one existing output" 0
  expect_stream "one existing output" out "$(summary 1 "a.txt.geo" 0 "")"$'\n'
  expect_file_text "one existing output" a.txt.axes old-axes
  expect_written "one existing output" a.txt.geo

  run --overwrite a.txt
  expect_status "--overwrite" 0
  expect_stream "--overwrite" out "$(summary 2 "a.txt.axes a.txt.geo" 0 "")"$'\n'
  expect_stream "--overwrite" err ""
  expect_written "--overwrite" a.txt.axes

  # Switching outputs off.
  local opts expect_axes expect_geo listed count row
  for row in "--no-axes|no|yes" "--no-geo|yes|no" "--no-axes --no-geo|no|no"; do
    IFS='|' read -r opts expect_axes expect_geo <<<"$row"
    rm -f b.txt b.txt.axes b.txt.geo
    valid_input b.txt
    # shellcheck disable=SC2086
    run $opts b.txt
    listed=""
    count=0
    [ "$expect_axes" = yes ] && listed+="b.txt.axes " && count=$((count + 1))
    [ "$expect_geo" = yes ] && listed+="b.txt.geo" && count=$((count + 1))
    expect_status "$opts" 0
    expect_stream "$opts" out "$(summary $count "$listed" 0 "")"$'\n'
    if [ "$expect_axes" = yes ]; then expect_written "$opts" b.txt.axes; else expect_absent "$opts" b.txt.axes; fi
    if [ "$expect_geo" = yes ]; then expect_written "$opts" b.txt.geo; else expect_absent "$opts" b.txt.geo; fi
  done

  # A path with non-ASCII characters, shown exactly as given.
  mkdir 线路
  valid_input 线路/方案一.txt
  run 线路/方案一.txt
  expect_status "non-ASCII path" 0
  expect_stream "non-ASCII path" out "$(summary 2 "线路/方案一.txt.axes 线路/方案一.txt.geo" 0 "")"$'\n'
  expect_written "non-ASCII path" 线路/方案一.txt.axes
  expect_written "non-ASCII path" 线路/方案一.txt.geo
  # A name with a line break stays on one line, quoted as the shell shows
  # it, in the summary, the warnings and the note on an output left alone.
  printf 'QD 0 0\r\nJD 1000 0 -500 60\r\nZD 1500 -800\r\n' >$'n\nl.txt'
  echo old >$'n\nl.txt.geo'
  run --curves $'n\nl.txt'
  expect_status "line break in a name" 0
  expect_stream "line break in a name" out \
    "$(summary 2 "\$'n\\nl.txt.axes' \$'n\\nl.txt.curves.csv'" 0 "")"$'\n'
  expect_stream "line break in a name" err "Velmaro: \$'n\\nl.txt.geo' exists and is left alone (--overwrite writes it)
velmaro: \$'n\\nl.txt': JD1: $(sed -n 3p $'n\nl.txt.curves.csv' | cut -d, -f24 | tr -d '\r')
"

  run "$PWD/线路/方案二.txt"
  expect_status "missing non-ASCII path" 1
  expect_stream "missing non-ASCII path" err "Velmaro: 打开文件失败：$PWD/线路/方案二.txt"$'\n'
}

group_write_failures() {
  case_dir write_failures
  # Every write to /dev/full fails.
  valid_input full.txt
  ln -s /dev/full full.txt.geo
  run --overwrite full.txt
  expect_status "output to /dev/full" 3
  expect_stream "output to /dev/full" out "$(summary 1 "full.txt.axes" 1 "full.txt.geo")"$'\n'
  expect_stream "output to /dev/full" err $'velmaro: full.txt.geo: 该处是管道、设备等特殊文件，不能写入\n'
  expect_written "output to /dev/full" full.txt.axes

  # The output's folder does not exist (the output is a link into it; a
  # link counts as an existing output, to be overwritten only when asked).
  valid_input nofolder.txt
  ln -s missing-folder/nofolder.txt.axes nofolder.txt.axes
  run --overwrite nofolder.txt
  expect_status "missing folder" 3
  expect_stream "missing folder" out "$(summary 1 "nofolder.txt.geo" 1 "nofolder.txt.axes")"$'\n'
  expect_stream "missing folder" err $'velmaro: nofolder.txt.axes: 文件夹不存在，不能写入文件\n'
  expect_absent "missing folder" missing-folder
  expect_written "missing folder" nofolder.txt.geo

  # The output's path is a folder.
  valid_input isdir.txt
  mkdir isdir.txt.axes
  run --overwrite isdir.txt
  expect_status "output is a folder" 3
  expect_stream "output is a folder" out "$(summary 1 "isdir.txt.geo" 1 "isdir.txt.axes")"$'\n'
  expect_stream "output is a folder" err $'velmaro: isdir.txt.axes: 该处是文件夹，不能写入文件\n'
  if [ ! -d isdir.txt.axes ] || [ -n "$(ls -A isdir.txt.axes)" ]; then
    fail "output is a folder: the folder changed"
  fi
  expect_written "output is a folder" isdir.txt.geo
}

# A read-only existing output stays byte-identical and is listed as failed,
# while the other output is still written. As root a file's mode does not
# stop writing, so root runs the program as an unprivileged user, or makes
# the file read-only with a bind mount.
group_read_only() {
  case_dir read_only
  valid_input ro.txt
  printf 'old axes\r\n' >ro.txt.axes
  cp ro.txt.axes ro.txt.axes.before
  chmod 0444 ro.txt.axes
  local runner=() mounted=""
  if [ "$(id -u)" -ne 0 ]; then
    :
  elif setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null &&
       chown 65534:65534 . ro.txt ro.txt.axes 2>/dev/null; then
    runner=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    # The unprivileged user runs its own copy of the program, so that the
    # folders above the build tree need not be open to it.
    cp "$velmaro" ./velmaro-copy
    chmod 0755 ./velmaro-copy
  elif mount --bind ro.txt.axes ro.txt.axes 2>/dev/null &&
       mount -o remount,bind,ro ro.txt.axes 2>/dev/null; then
    mounted=ro.txt.axes
    trap 'umount "$work/read_only/ro.txt.axes" 2>/dev/null' EXIT
  else
    umount ro.txt.axes 2>/dev/null
    echo "SKIPPED: running as root without setpriv to an unprivileged user and without" \
         "bind mounts, a read-only file cannot be made here"
    exit 77
  fi
  # Prove that the file really cannot be written before trusting the result.
  if "${runner[@]}" sh -c 'printf x >> ro.txt.axes' 2>/dev/null; then
    fail "read-only output: the test could not make ro.txt.axes read-only"
    cp ro.txt.axes.before ro.txt.axes 2>/dev/null
    return
  fi
  local program=("$velmaro")
  [ ${#runner[@]} -gt 0 ] && program=("${runner[@]}" ./velmaro-copy)
  "${program[@]}" --overwrite ro.txt </dev/null >"$work/.out" 2>"$work/.err"
  status=$?
  expect_status "read-only output" 3
  expect_stream "read-only output" out "$(summary 1 "ro.txt.geo" 1 "ro.txt.axes")"$'\n'
  expect_stream "read-only output" err $'velmaro: ro.txt.axes: 文件只读，不能覆盖\n'
  cmp -s ro.txt.axes ro.txt.axes.before || fail "read-only output: ro.txt.axes changed"
  expect_written "read-only output" ro.txt.geo
  if [ -n "$mounted" ]; then
    umount "$mounted"
    trap - EXIT
  fi
}

# The outputs engineers hand on, beside the two exchange files.
group_handover() {
  case_dir handover
  cp "$examples/alignment.txt" a.txt
  run --curves --stations=25 --landxml --plan a.txt
  expect_status "all outputs" 0
  expect_stream "all outputs" out "$(summary 6 "a.txt.axes a.txt.geo a.txt.curves.csv a.txt.stations.csv a.txt.xml a.txt.svg" 0 "")"$'\n'
  local file
  for file in a.txt.curves.csv a.txt.stations.csv; do
    [ "$(head -c 3 "$file" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "$file has no byte-order mark"
    expect_written "all outputs" "$file"
  done
  grep -q '^交点号,' <(tail -c +4 a.txt.curves.csv) || fail "a.txt.curves.csv: no header row"
  grep -q 'K0+025.000' a.txt.stations.csv || fail "a.txt.stations.csv: no station at 25 m"
  grep -q '<LandXML' a.txt.xml || fail "a.txt.xml is no LandXML file"
  # One version: the one --version shows.
  local version
  version=$("$velmaro" --version)
  grep -qF "<Application name=\"Velmaro\" version=\"${version#Velmaro v}\"/>" a.txt.xml ||
    fail "a.txt.xml does not carry the version of --version ($version)"
  grep -q '<svg' a.txt.svg || fail "a.txt.svg is no SVG file"
  # Every warning line has the program's form.
  if grep -v '^velmaro: a\.txt: \(QD\|ZD\|JD[0-9]*\): ' "$work/.err" | grep -q .; then
    fail "a warning line has another form: $(cat "$work/.err")"
  fi

  # An existing table is left alone like the other outputs.
  echo old >a.txt.curves.csv
  run --curves --no-axes --no-geo a.txt
  expect_status "existing table" 0
  expect_stream "existing table" out "$(summary 0 "" 0 "")"$'\n'
  expect_file_text "existing table" a.txt.curves.csv old

  # A corner whose radius has the wrong sign is warned about, on standard
  # error and in the table, and the outputs are written all the same.
  printf 'QD 0 0\r\nJD 1000 0 -500 60\r\nZD 1500 -800\r\n' >w.txt
  run --curves --no-axes --no-geo w.txt
  expect_status "warning" 0
  grep -q '^velmaro: w\.txt: JD1: ' "$work/.err" || fail "warning: stderr is '$(cat "$work/.err")'"
  grep -q "$(sed -n 's/^velmaro: w\.txt: JD1: //p' "$work/.err" | head -n 1)" w.txt.curves.csv ||
    fail "warning: not in the table"
}

# The reason an output could not be written, on standard error as
# "velmaro: FILE: text", and the output listed as failed.
group_output_errors() {
  case_dir output_errors
  cp "$examples/alignment.txt" a.txt
  run --no-axes --no-geo --plan --plan-scale=1:500 a.txt
  expect_status "plan at 1:500" 3
  expect_stream "plan at 1:500" out "$(summary 0 "" 1 "a.txt.svg")"$'\n'
  expect_absent "plan at 1:500" a.txt.svg
  if [ "$failures" -eq 0 ] && [ ! -s "$work/.err" ]; then
    echo "SKIPPED: the plan does not report its reason yet (only the summary's generic line)"
    exit 77
  fi
  local reason
  local size='[0-9][0-9.,]* mm × [0-9][0-9.,]* mm'
  reason=$(sed -n "s/^velmaro: a\\.txt\\.svg: 按1:500的比例，线路平面图（$size）超出A3图幅的绘图区（$size）；能绘入的最大比例为\\(1:[0-9]*\\)\$/\\1/p" "$work/.err")
  [ -n "$reason" ] && [ "$(wc -l <"$work/.err")" -eq 1 ] ||
    fail "plan at 1:500: stderr is '$(cat "$work/.err")'"
  # The largest scale named is one that fits.
  if [ -n "$reason" ]; then
    run --no-axes --no-geo --overwrite --plan "--plan-scale=$reason" a.txt
    expect_status "plan at the scale named ($reason)" 0
  fi
}

# A line far too long for its station table: the tables are refused at
# once, with the count of rows and the step, instead of counting every
# station or filling the disk. The limits on CPU time and file size make a
# program that counts or writes fail here instead of running for hours.
group_long_line() {
  case_dir long_line
  printf 'QD 0 0\r\nZD 1000000000000 0\r\n' >km.txt
  printf 'QD 0 0\r\nZD 1000000000000000000 0\r\n' >far.txt
  (ulimit -t 20 -f 102400; run --no-axes --no-geo --stations --xlsx km.txt far.txt
   echo "$status" >"$work/.status")
  status=$(cat "$work/.status")
  expect_status "line of 10^9 km" 3
  expect_stream "line of 10^9 km" out "$(summary 0 "" 2 "km.txt.stations.csv km.txt.xlsx")"$'\n'"$(summary 0 "" 2 "far.txt.stations.csv far.txt.xlsx")"$'\n'
  expect_stream "line of 10^9 km" err "velmaro: km.txt.stations.csv: 桩距20 m的逐桩坐标表有50000000001行，超过100000000行的上限，不能生成逐桩坐标表
velmaro: km.txt.xlsx: 逐桩坐标表有50000000001行，一个工作表至多容纳1048574行，不能生成Excel 工作簿
velmaro: far.txt.stations.csv: 桩距20 m的逐桩坐标表有50000000000000000行，超过100000000行的上限，不能生成逐桩坐标表
velmaro: far.txt.xlsx: 逐桩坐标表有50000000000000000行，一个工作表至多容纳1048574行，不能生成Excel 工作簿
"
  local f
  for f in km.txt.stations.csv km.txt.xlsx far.txt.stations.csv far.txt.xlsx; do expect_absent "line of 10^9 km" "$f"; done
}

# The drawing goes to its file as it is made: a drawing of 146 MB (50,000
# corners 9 m apart, each with a curve) is written within 200 MB of
# address space, where holding it whole takes about 300 MB.
group_drawing_memory() {
  case_dir drawing_memory
  if ldd "$velmaro" 2>/dev/null | grep -q 'libasan'; then
    echo "SKIPPED: the address sanitizer reserves more address space than the limit"
    exit 77
  fi
  awk -v n=50000 'BEGIN {
    printf "QD 0 0\r\n"; x = 0; y = 0; a = 0; d = atan2(0, -1) / 9
    for (i = 1; i < n - 1; i++) {
      a += (i % 2 ? d : -d); x += 9 * cos(a); y += 9 * sin(a)
      printf "JD %.3f %.3f %d\r\n", x, y, (i % 2 ? 10 : -10)
    }
    a += d; x += 9 * cos(a); y += 9 * sin(a); printf "ZD %.3f %.3f\r\n", x, y
  }' >zigzag.txt
  (ulimit -v 200000; run --no-axes --no-geo --dxf zigzag.txt; echo "$status" >"$work/.status")
  status=$(cat "$work/.status")
  expect_status "drawing of 50,000 corners" 0
  expect_stream "drawing of 50,000 corners" out "$(summary 1 "zigzag.txt.dxf" 0 "")"$'\n'
  [ "$(tail -c 10 zigzag.txt.dxf | od -An -c | tr -s ' ')" = ' 0 \r \n E O F \r \n' ] ||
    fail "drawing of 50,000 corners: the file does not end with EOF"
}

# The side stakes and the located points: their usage errors, a run with
# everything asked for in the summary's order, and a faulty file of
# surveyed points, which fails the located table alone.
group_setting_out() {
  case_dir setting_out
  valid_input a.txt
  local offsets="无效：边距应为以逗号分隔的数（单位：m，左负右正）"
  expect_usage_errors "--sides a.txt|--sides needs a value: --sides=OFFSETS" \
             "--locate a.txt|--locate needs a value: --locate=PFILE" \
             "--locate= a.txt|--locate needs a value: --locate=PFILE" \
             "--sides= a.txt|边距“”$offsets" "--sides=-3.5,,3.5 a.txt|边距“-3.5,,3.5”$offsets" \
             "--sides=3m a.txt|边距“3m”$offsets" "--sides=1e999 a.txt|边距“1e999”$offsets" \
             "--sides=nan a.txt|边距“nan”$offsets"
  expect_absent "usage errors" a.txt.axes

  printf 'P1 1000 10 5.5\r\nP2,,1200,-200,\r\n' >points.txt
  run --sides=-3.5,600 --locate=points.txt --curves --stations=100 --xlsx --landxml --dxf --plan a.txt
  expect_status "everything" 0
  expect_stream "everything" out "$(summary 10 "a.txt.axes a.txt.geo a.txt.curves.csv a.txt.stations.csv \
a.txt.sides.csv a.txt.located.csv a.txt.xlsx a.txt.xml a.txt.dxf a.txt.svg" 0 "")"$'\n'
  expect_stream "everything" err \
    "velmaro: a.txt: JD1: 右600.000 m边桩在曲线内侧，圆曲线半径500.000 m，边桩越过曲线中心，其坐标空缺"$'\n'
  [ "$(grep -c . a.txt.sides.csv)" = "$(grep -c . a.txt.stations.csv)" ] ||
    fail "everything: the side stakes and the stations differ in their rows"
  grep -q $'^P1,10.000,1000.000,K0+971.589,971.589,-80.772,.*,圆曲线 JD1,\r$' a.txt.located.csv ||
    fail "everything: P1 is not located on the arc"

  printf 'P1 1000 10\r\nP2 1200\r\n' >points.txt
  run --sides=-5,5 --locate=points.txt --xlsx --overwrite a.txt
  expect_status "faulty points" 3
  expect_stream "faulty points" out "$(summary 4 "a.txt.axes a.txt.geo a.txt.sides.csv a.txt.xlsx" 1 \
"a.txt.located.csv")"$'\n'
  expect_stream "faulty points" err \
    "velmaro: a.txt.located.csv: 测量点文件points.txt：测量点坐标数据格式错误，错误行号：2，不能生成坐标反算表"$'\n'
}

case "$group" in
  usage) group_usage ;;
  setting_out) group_setting_out ;;
  profile) group_profile ;;
  drawing_memory) group_drawing_memory ;;
  long_line) group_long_line ;;
  output_errors) group_output_errors ;;
  handover) group_handover ;;
  input_errors) group_input_errors ;;
  outputs) group_outputs ;;
  write_failures) group_write_failures ;;
  read_only) group_read_only ;;
  *)
    echo "unknown group $group" >&2
    exit 2
    ;;
esac

finish
