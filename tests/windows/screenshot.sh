#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Saves a PNG of part of the X screen: screenshot.sh OUT.png WxH+X+Y
# The end-to-end driver runs it from Wine; the picture appears under its
# final name only once it is complete.
set -e
import -display "$DISPLAY" -window root -crop "$2" +repage "$1.part.png"
mv "$1.part.png" "$1"
