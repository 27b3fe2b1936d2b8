#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that Velmaro needs, only when one of them is
# missing. "install-deps.sh console" installs what the console build and its
# run on the example need; with no argument, everything the tests need too.
set -euo pipefail

packages=(build-essential cmake ninja-build libcgal-dev libboost-dev
          # the CAD drawing and the Excel workbook
          libdxflib-dev libxlsxwriter-dev)
if [ "${1:-all}" != console ]; then
  packages+=(
    libgtest-dev python3
    # reading the drawing and the workbook back
    python3-ezdxf gdal-bin python3-openpyxl
    # the Windows build's zlib, and fetching the libraries' Debian sources
    libz-mingw-w64-dev dpkg-dev debian-archive-keyring
    # reading back and validating the LandXML files, rendering the plan
    libxml2-dev libxml2-utils librsvg2-bin python3-numpy python3-pil
    # Windows build and its tests under Wine
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools
    wine wine64 fonts-wine xvfb fonts-wqy-microhei imagemagick xdotool locales
    # the fonts the workbook test measures its columns in
    fonts-dejavu-core
    # fuzzing
    clang libclang-rt-14-dev
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# Wine takes the program's language and code page from the locale: the
# Windows tests run it as a Chinese (PRC) user.
if [ "${1:-all}" != console ] && ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
  echo "Generating the zh_CN.UTF-8 locale"
  "${sudo_cmd[@]}" localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi

# The Windows build links dxflib and libxlsxwriter cross-built from their
# Debian sources; the script keeps them under build/cross-libs and does
# nothing when they are there.
if [ "${1:-all}" != console ]; then
  "$(dirname "$0")/cross-libraries.sh"
fi
