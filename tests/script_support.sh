# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the shell tests of the console program, sourced after they set
# $work (a scratch folder, emptied here) and $group.

rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
cd "$work" || exit 1

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# summary OK_COUNT OK_PATHS FAILED_COUNT FAILED_PATHS: the summary line the
# program prints, each path list given as space-separated paths.
summary() {
  local text="Velmaro: 【$1个文件】成功生成："
  local p
  for p in $2; do text+=$'\n'">$p"; done
  text+=$'\n'"【$3个文件】因交点数据错误或文件只读，生成失败："
  for p in $4; do text+=$'\n'">$p"; done
  printf '%s\n' "$text"
}

# finish: the exit status of the group.
finish() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed in group $group"
    exit 1
  fi
  echo "group $group: all checks passed"
  exit 0
}
