#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the plan of an example and renders it to PNG with rsvg-convert:
# the renderer must take it without a complaint and give a picture of the
# sheet's size, with nothing drawn outside the frame (a text that leaves
# the sheet, as the renderer sets it in its own fonts, shows there).
#
#   plan_render_test.sh VELMARO EXAMPLE WORK [OPTION...]
set -u
velmaro=$(realpath "$1")
example=$(realpath "$2")
work=$3
shift 3
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
cp "$example" plan.txt
"$velmaro" --no-axes --no-geo --plan "$@" plan.txt </dev/null >out 2>err || { cat out err; exit 1; }
if ! rsvg-convert --format=png --dpi-x=150 --dpi-y=150 --output=plan.png plan.txt.svg 2>render.err; then
  echo "rsvg-convert failed: $(cat render.err)"
  exit 1
fi
if [ -s render.err ]; then
  echo "rsvg-convert complained: $(cat render.err)"
  exit 1
fi
# A3 landscape at 150 dpi: 2480 x 1754 pixels, give or take one.
size=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' plan.png)
read -r width height <<<"$size"
if [ "$width" -lt 2479 ] || [ "$width" -gt 2481 ] || [ "$height" -lt 1753 ] || [ "$height" -gt 1755 ]; then
  echo "plan.png is $width x $height pixels, not an A3 sheet at 150 dpi"
  exit 1
fi
# The margin between the sheet's edge and its frame (25 mm at the left,
# 5 mm elsewhere, the frame's line 0.7 mm wide) is white.
inked=$(/usr/bin/python3 - plan.png <<'EOF'
import sys
import numpy
from PIL import Image
grey = numpy.asarray(Image.open(sys.argv[1]).convert("L"))
per_mm = grey.shape[1] / 420.0
ys = (numpy.arange(grey.shape[0]) + 0.5) / per_mm
xs = (numpy.arange(grey.shape[1]) + 0.5) / per_mm
inside = ((ys >= 4.4) & (ys <= 292.6))[:, None] & ((xs >= 24.4) & (xs <= 415.6))[None, :]
print(int(((grey < 250) & ~inside).sum()))
EOF
)
if [ "$inked" != 0 ]; then
  echo "plan.png has $inked dark pixels outside the frame"
  exit 1
fi
echo "rendered $work/plan.png ($width x $height)"
