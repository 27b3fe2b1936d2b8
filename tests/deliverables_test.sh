#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The drawing and the workbook of an example, read back by independent
# readers (ezdxf and GDAL's ogrinfo, openpyxl) and compared byte for byte
# with the golden files checked by hand, all under SOURCE_DATE_EPOCH.
#
#   deliverables_test.sh VELMARO EXAMPLE WORK GROUP
#   GROUP: dxf_readers | gis_import | xlsx_readers | profile_readers | golden | names | numbering | epochs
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
  gis_import)
    # The drawing imported as the README tells GIS users: in the survey
    # grid's coordinate system (CGCS2000, 3-degree zone of 117°E) with an
    # arc step of 0.1°; and once with GDAL's default step, to show that the
    # check sees chords that stray.
    run --no-axes --no-geo --dxf --stations=1
    ogr2ogr -f GeoJSON --config OGR_ARC_STEPSIZE 0.1 -a_srs EPSG:4548 fine.geojson alignment.txt.dxf 2>ogr.err ||
      fail "ogr2ogr: $(cat ogr.err)"
    OGR_ARC_STEPSIZE= ogr2ogr -f GeoJSON -a_srs EPSG:4548 default.geojson alignment.txt.dxf 2>ogr.err ||
      fail "ogr2ogr: $(cat ogr.err)"
    "$python" "$golden/read_gis.py" fine.geojson default.geojson alignment.txt.stations.csv 4548 ||
      fail "the centre line as GDAL imports it"
    ;;
  xlsx_readers)
    # The workbook's station table at the --stations step.
    run --no-axes --no-geo --xlsx --curves --stations=50
    "$python" "$golden/read_xlsx.py" alignment.txt.xlsx alignment.txt.curves.csv alignment.txt.stations.csv \
      alignment.txt "$SOURCE_DATE_EPOCH" || fail "the workbook as openpyxl reads it"
    # Every kind of sheet: its columns wide enough for a fallback font, its
    # title row for its title, its page set up; the 断链表 of a line with
    # equations, which has no CSV file, against its own cells.
    examples=$(dirname "$example")
    cp "$examples/alignment.txt.profile" "$examples/surveyed.txt" .
    run --no-axes --no-geo --xlsx --curves --stations=50 --profile --vcurves --sides=-8.5,8.5 --locate=surveyed.txt
    "$python" "$golden/read_xlsx.py" --every-sheet alignment.txt.xlsx alignment.txt "$SOURCE_DATE_EPOCH" \
      曲线要素表=alignment.txt.curves.csv 逐桩坐标表=alignment.txt.stations.csv 竖曲线要素表=alignment.txt.vcurves.csv \
      中边桩坐标表=alignment.txt.sides.csv 坐标反算表=alignment.txt.located.csv || fail "every sheet as openpyxl reads it"
    cp "$examples/stations.txt" alignment.txt
    run --no-axes --no-geo --xlsx --curves --stations=50
    "$python" "$golden/read_xlsx.py" --every-sheet alignment.txt.xlsx alignment.txt "$SOURCE_DATE_EPOCH" \
      曲线要素表=alignment.txt.curves.csv 逐桩坐标表=alignment.txt.stations.csv 断链表= ||
      fail "the sheets of a line with equations as openpyxl reads them"
    ;;
  profile_readers)
    # With the example's profile: LandXML validated by the schema, every
    # output with heights read back by its own reader, the profile sheet
    # rendered.
    cp "$(dirname "$example")/alignment.txt.profile" .
    run --no-axes --no-geo --profile --vcurves --stations=5 --xlsx --landxml --dxf --profile-plan
    schema=$(dirname "$(realpath "$here/..")")/shared/landxml/LandXML-1.2.xsd
    if [ -f "$schema" ]; then
      xmllint --noout --nonet --schema "$schema" alignment.txt.xml 2>xmllint.err || fail "LandXML: $(cat xmllint.err)"
    fi
    "$python" "$golden/read_profile.py" alignment.txt || fail "the outputs with the profile as their readers read them"
    rsvg-convert --format=png --output=profile.png alignment.txt.profile.svg 2>render.err && [ ! -s render.err ] ||
      fail "the profile sheet as rsvg-convert reads it: $(cat render.err)"
    # With everything that makes a sheet: the sheets in the summary's order,
    # each cell as in its CSV file.
    cp "$(dirname "$example")/surveyed.txt" .
    run --no-axes --no-geo --profile --curves --stations --sides=-5,5 --vcurves --locate=surveyed.txt --xlsx
    "$python" "$golden/read_xlsx.py" --sheets alignment.txt.xlsx alignment.txt "$SOURCE_DATE_EPOCH" \
      曲线要素表=alignment.txt.curves.csv 逐桩坐标表=alignment.txt.stations.csv \
      中边桩坐标表=alignment.txt.sides.csv 竖曲线要素表=alignment.txt.vcurves.csv \
      坐标反算表=alignment.txt.located.csv >read.out || { cat read.out; fail "the sheets of every table"; }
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
  names)
    # Input names that are no valid text, as an unpacked Windows zip or a
    # careless script leaves them: GBK bytes, a control character. Every
    # output holds the name as valid text, each read back by its own
    # reader; the GBK bytes show as a UTF-8 system shows them.
    schema=$(dirname "$(realpath "$here/..")")/shared/landxml/LandXML-1.2.xsd
    [ -f "$schema" ] || echo "the LandXML schema is not at $schema: the files are parsed, not validated"
    while IFS='|' read -r raw shown; do
      raw=$(printf "$raw")
      cp alignment.txt "$raw"
      "$velmaro" --no-axes --no-geo --curves --stations=50 --xlsx --landxml --dxf --plan "$raw" \
        </dev/null >out 2>err || { cat out err; fail "velmaro $raw"; continue; }
      "$python" "$golden/read_xlsx.py" "$raw.xlsx" "$raw.curves.csv" "$raw.stations.csv" "$shown" \
        "$SOURCE_DATE_EPOCH" || fail "$shown: the workbook as openpyxl reads it"
      if [ -f "$schema" ]; then
        xmllint --noout --nonet --schema "$schema" "$raw.xml" 2>xmllint.err ||
          fail "$shown: LandXML: $(cat xmllint.err)"
      fi
      rsvg-convert --format=png --output=plan.png "$raw.svg" 2>render.err && [ ! -s render.err ] ||
        fail "$shown: the plan as rsvg-convert reads it: $(cat render.err)"
      "$python" - "$raw" "$shown" <<'PY' || fail "$shown: the names as read back"
import sys
import xml.etree.ElementTree as ET
import ezdxf
raw, shown = sys.argv[1], sys.argv[2]
failures = []
drawing = ezdxf.readfile(raw + ".dxf")
errors = [e.message for e in drawing.audit().errors]
if errors: failures.append(f"the drawing's audit: {errors}")
ns = {"l": "http://www.landxml.org/schema/LandXML-1.2"}
alignment = ET.parse(raw + ".xml").getroot().find("l:Alignments/l:Alignment", ns)
if alignment.get("name") != shown: failures.append(f"LandXML names {alignment.get('name')!r}")
title = ET.parse(raw + ".svg").getroot().find("{http://www.w3.org/2000/svg}title").text
if not title.startswith(shown + " "): failures.append(f"the plan's title is {title!r}")
for failure in failures: print("FAIL:", failure)
sys.exit(1 if failures else 0)
PY
    done <<'NAMES'
\317\337\302\267.txt|��·.txt
e\001.txt|e.txt
NAMES
    ;;
  numbering)
    # A line with a start station and two equations, one changing the
    # prefix: every output names each main point with the same station,
    # the workbook lists the equations, and LandXML validates.
    run --no-axes --no-geo --curves --stations --landxml --dxf --xlsx
    "$python" "$golden/read_numbering.py" alignment.txt.stations.csv alignment.txt.curves.csv alignment.txt.xml \
      alignment.txt.dxf alignment.txt.xlsx || fail "the stations of the outputs"
    schema=$(dirname "$(realpath "$here/..")")/shared/landxml/LandXML-1.2.xsd
    if [ -f "$schema" ]; then
      xmllint --noout --nonet --schema "$schema" alignment.txt.xml 2>xmllint.err || fail "LandXML: $(cat xmllint.err)"
    fi
    ;;
  epochs)
    # Every accepted SOURCE_DATE_EPOCH is the workbook's creation time, 0
    # (which its library takes for "none") and the last second of 9999
    # included; at 0 two runs a second apart give the same bytes.
    for epoch in 0 1 1700000000 253402300799; do
      SOURCE_DATE_EPOCH=$epoch run --no-axes --no-geo --xlsx --curves --stations=50
      "$python" "$golden/read_xlsx.py" alignment.txt.xlsx alignment.txt.curves.csv alignment.txt.stations.csv \
        alignment.txt "$epoch" >read.out || { cat read.out; fail "SOURCE_DATE_EPOCH=$epoch: the workbook"; }
    done
    SOURCE_DATE_EPOCH=0 run --no-axes --no-geo --xlsx --landxml --dxf
    mkdir first && cp alignment.txt.xlsx alignment.txt.xml alignment.txt.dxf first/
    sleep 1
    SOURCE_DATE_EPOCH=0 run --no-axes --no-geo --xlsx --landxml --dxf
    for output in xlsx xml dxf; do
      cmp -s "first/alignment.txt.$output" "alignment.txt.$output" || fail "SOURCE_DATE_EPOCH=0: two ${output} files differ"
    done
    ;;
  *) fail "no group $group" ;;
esac
finish
