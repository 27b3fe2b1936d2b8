#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds the two libraries of the deliverables, dxflib (the DXF
# drawing) and libxlsxwriter (the Excel workbook), for 64-bit Windows with
# mingw-w64, from Debian's own source packages. The sources come through an
# apt configuration of this build's own (a deb-src entry for the archive the
# machine already uses), so the machine's sources and lists stay as they
# are. The result is cached in build/cross-libs/ (include/ and lib/); a
# second run finds it there and does nothing.
#
#   tools/cross-libraries.sh [PREFIX]     default PREFIX: build/cross-libs
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:-$root/build/cross-libs}
stamp=$prefix/.built-dxflib-3.26.4-libxlsxwriter-1.1.4-mingw-printf
if [ -f "$stamp" ]; then
  exit 0
fi

triple=x86_64-w64-mingw32
work=$root/build/cross-src
rm -rf "$work"
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$prefix/include" "$prefix/lib"

# The archive the machine's own entries name, as a source entry.
archive=http://deb.debian.org/debian
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  uri=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources)
  [ -n "$uri" ] && archive=$uri
fi
cat >"$work/sources.list" <<EOF
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $archive bookworm main
EOF
apt_opts=(-o "Dir::Etc::SourceList=$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
          -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o Debug::NoLocking=1)
apt-get "${apt_opts[@]}" -qq update
(cd "$work" && apt-get "${apt_opts[@]}" -qq source dxflib=3.26.4-1 libxlsxwriter=1.1.4-2 >/dev/null)

# C and C++ code that prints numbers gets mingw-w64's own exact printf, not
# the old msvcrt.dll one.
flags="-O2 -D__USE_MINGW_ANSI_STDIO=1"

# dxflib: two sources and its headers.
dxf_src=$(find "$work" -maxdepth 1 -type d -name 'dxflib-*' | head -n 1)
mkdir -p "$prefix/include/dxflib" "$work/dxflib-obj"
for f in dl_dxf dl_writer_ascii; do
  "$triple-g++-posix" $flags -std=gnu++11 -c "$dxf_src/src/$f.cpp" -o "$work/dxflib-obj/$f.o"
done
rm -f "$prefix/lib/libdxflib.a"
"$triple-ar" rcs "$prefix/lib/libdxflib.a" "$work"/dxflib-obj/*.o
cp "$dxf_src"/src/*.h "$prefix/include/dxflib/"

# libxlsxwriter: its own CMake build, static, with zlib from Debian's
# libz-mingw-w64-dev. Its numbers are printed with "%.16G" as in Debian's
# Linux library, by mingw-w64's exact printf, so that both give the same
# digits (its dtoa option would print the shortest text that reads back,
# which differs from "%.16G" in the 16th digit for some values).
# LXW_HAS_SNPRINTF makes it call snprintf by name, which is then mingw-w64's;
# its default __builtin_snprintf would link msvcrt.dll's.
xlsx_src=$(find "$work" -maxdepth 1 -type d -name 'libxlsxwriter-*' | head -n 1)
cmake -S "$xlsx_src" -B "$work/xlsx-build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="$flags -DLXW_HAS_SNPRINTF" \
  -DBUILD_SHARED_LIBS=OFF -DUSE_DTOA_LIBRARY=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF \
  -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
cmake --build "$work/xlsx-build" >/dev/null
cmake --install "$work/xlsx-build" >/dev/null

touch "$stamp"
echo "Cross-built dxflib and libxlsxwriter into $prefix"
