#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command inside a private Wine session: a virtual X server (Xvfb)
# of its own, a Wine prefix in the build tree set up for Chinese text, and
# a running wineserver. Everything it started is stopped again afterwards,
# also when the command fails or hangs past its time.
#
#   tools/wine-session.sh BUILD_DIR COMMAND [ARG...]
#
# The command sees DISPLAY, WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES and LANG.
set -euo pipefail
build=$(cd "$1" && pwd)
shift

export WINEPREFIX="$build/wine-prefix"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine takes its language and code page from the locale: the program is
# meant for Chinese (PRC) users.
export LANG=zh_CN.UTF-8
unset LC_ALL

xvfb_pid=""
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

# A display number that no other X server holds.
display=""
for n in $(seq 91 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
    display=$n
    break
  fi
done
[ -n "$display" ] || { echo "wine-session: no free X display" >&2; exit 1; }
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$build/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -S "/tmp/.X11-unix/X$display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "wine-session: Xvfb failed:" >&2; cat "$build/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
[ -S "/tmp/.X11-unix/X$display" ] || { echo "wine-session: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"

if [ ! -f "$WINEPREFIX/.velmaro-ready-2" ]; then
  echo "wine-session: making the Wine prefix $WINEPREFIX"
  rm -rf "$WINEPREFIX"
  timeout 300 wineboot -i </dev/null >/dev/null 2>&1
  nt='HKLM\Software\Microsoft\Windows NT\CurrentVersion'
  # Dialogs use the shell font, message boxes Tahoma: both need a font
  # with Chinese glyphs.
  for face in "MS Shell Dlg" "MS Shell Dlg 2"; do
    timeout 60 wine reg add "$nt\\FontSubstitutes" /v "$face" /t REG_SZ /d "WenQuanYi Micro Hei" /f </dev/null >/dev/null 2>&1
  done
  timeout 60 wine reg add "$nt\\FontLink\\SystemLink" /v Tahoma /t REG_MULTI_SZ \
    /d "wqy-microhei.ttc,WenQuanYi Micro Hei" /f </dev/null >/dev/null 2>&1
  # Debian's Wine does not find its own Tahoma and Marlett: without them
  # the title bars' buttons show as letters. The prefix gets copies.
  for font in marlett.ttf tahoma.ttf tahomabd.ttf; do
    [ -f "/usr/share/wine/fonts/$font" ] && cp "/usr/share/wine/fonts/$font" "$WINEPREFIX/drive_c/windows/Fonts/"
  done
  # One virtual desktop window, so that Wine draws the title bars that a
  # window manager would.
  timeout 60 wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d Default /f </dev/null >/dev/null 2>&1
  timeout 60 wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /t REG_SZ /d 1024x768 /f </dev/null >/dev/null 2>&1
  timeout 60 wineserver -w
  touch "$WINEPREFIX/.velmaro-ready-2"
fi

# The server runs for the whole session; Wine's helper processes then do
# not hold the command's output open after it ends.
wineserver -p
timeout 120 wine cmd /c exit </dev/null >/dev/null 2>&1 || true

set +e
"$@"
status=$?
set -e
exit $status
