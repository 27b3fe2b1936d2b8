#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The drawing and the workbook of an example, read back by independent
# readers (ezdxf and GDAL's ogrinfo, openpyxl) and compared byte for byte
# with the golden files checked by hand, all under SOURCE_DATE_EPOCH.
#
#   deliverables_test.sh VELMARO EXAMPLE WORK GROUP
#   GROUP: dxf_readers | xlsx_readers | golden
set -u
velmaro=$(realpath "$1")
example=$(realpath "$2")
work=$3
group=$4
here=$(cd "$(dirname "$0")" && pwd)
golden=$here/deliverables
python=/usr/bin/python3
export SOURCE_DATE_EPOCH=1700000000
source "$here/script_support.sh"

cp "$example" alignment.txt
run() {
  "$velmaro" --overwrite "$@" alignment.txt </dev/null >out 2>err || { cat out err; fail "velmaro $*"; finish; }
}

case $group in
  dxf_readers)
    run --no-axes --no-geo --dxf --landxml --curves --stations
    "$python" "$golden/read_dxf.py" alignment.txt.dxf alignment.txt.xml alignment.txt.curves.csv \
      alignment.txt.stations.csv || fail "the drawing as ezdxf and ogrinfo read it"
    ;;
  xlsx_readers)
    # The workbook's station table at the --stations step.
    run --no-axes --no-geo --xlsx --curves --stations=50
    "$python" "$golden/read_xlsx.py" alignment.txt.xlsx alignment.txt.curves.csv alignment.txt.stations.csv \
      alignment.txt "$SOURCE_DATE_EPOCH" || fail "the workbook as openpyxl reads it"
    ;;
  golden)
    run --no-axes --no-geo --xlsx --dxf
    cmp alignment.txt.dxf "$golden/alignment.dxf" || fail "the drawing differs from the golden file"
    cmp alignment.txt.xlsx "$golden/alignment.xlsx" || fail "the workbook differs from the golden file"
    # Every member of the zip carries the fixed date of 1980-01-01.
    "$python" - alignment.txt.xlsx <<'PY' || fail "a zip member of the workbook has another date"
import sys, zipfile
dates = {info.date_time for info in zipfile.ZipFile(sys.argv[1]).infolist()}
sys.exit(dates != {(1980, 1, 1, 0, 0, 0)})
PY
    ;;
  *) fail "no group $group" ;;
esac
finish
