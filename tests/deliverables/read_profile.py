# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the outputs of a run with a profile back with their own readers and
checks them against its vertical curve and station tables (the CSV files):
LandXML's Profile (ElementTree), the workbook's sheets (openpyxl) and the
drawing's layer 中线3D (ezdxf), whose chords stay within 1 mm of the line in
plan and in height at every station of the table.

    read_profile.py FILE
"""
import math
import sys
import xml.etree.ElementTree as ET

import ezdxf
import openpyxl

from checks import check, failures, read_csv

base = sys.argv[1]
vcurves = read_csv(base + ".vcurves.csv")
stations = read_csv(base + ".stations.csv")
head = vcurves[0]
col = {name: head.index(name) for name in head}

# LandXML: a PVI at the ends and at changes without curve, a CircCurve of
# length 2T and radius R at the others, each with exactly two numbers: the
# continuous station and the elevation.
ns = {"l": "http://www.landxml.org/schema/LandXML-1.2"}
prof = ET.parse(base + ".xml").getroot().find("l:Alignments/l:Alignment/l:Profile/l:ProfAlign", ns)
check(prof is not None, "LandXML has no Profile/ProfAlign")
points = list(prof) if prof is not None else []
check(len(points) == len(vcurves) - 1, f"LandXML has {len(points)} points, the table {len(vcurves) - 1}")
for element, row in zip(points, vcurves[1:]):
    tag = element.tag.split("}")[1]
    numbers = element.text.split()
    check(len(numbers) == 2, f"{tag} carries {numbers}")
    check(abs(float(numbers[0]) - float(row[col["里程"]])) < 5e-4, f"{tag} at {numbers[0]}, the table {row[1]}")
    check(abs(float(numbers[1]) - float(row[col["高程"]])) < 5e-4, f"{tag} height {numbers[1]}")
    curved = row[col["半径"]] != ""
    check(tag == ("CircCurve" if curved else "PVI"), f"{row[0]} is a {tag}")
    if curved:
        check(abs(float(element.get("length")) - float(row[col["曲线长"]])) < 5e-4, f"{row[0]}: length")
        check(abs(float(element.get("radius")) - float(row[col["半径"]])) < 5e-4, f"{row[0]}: radius")

# The workbook: the vertical curve table after the other two, cell for cell
# as its CSV file; the station table with the heights after Y(E).
book = openpyxl.load_workbook(base + ".xlsx")
check(book.sheetnames == ["曲线要素表", "逐桩坐标表", "竖曲线要素表"], f"sheets {book.sheetnames}")
sheet = book["竖曲线要素表"]
for r, row in enumerate(vcurves):
    cells = [c.value for c in sheet[r + 2]]
    for c, text in enumerate(row):
        value = cells[c]
        same = (value is None and text == "") or (isinstance(value, str) and value == text) or \
            (isinstance(value, (int, float)) and text != "" and abs(value - float(text)) < 5e-4)
        check(same, f"竖曲线要素表 row {r + 2} column {c + 1}: {value!r}, the CSV {text!r}")
station_head = [c.value for c in book["逐桩坐标表"][2]]
check(station_head == stations[0], f"逐桩坐标表 header {station_head}")
check(stations[0][3:7] == ["Y(E)", "坡线高程", "竖曲线改正", "设计高程"], f"stations.csv header {stations[0]}")

# Every row with heights: the design elevation is the grade line's with
# the curve's correction; SQ, BPD and SZ stand where the table puts them.
named = {}
for row in stations[1:]:
    if row[6] != "":
        check(abs(float(row[4]) + float(row[5]) - float(row[6])) < 1.5e-3, f"{row[0]}: heights {row[4:7]}")
    for name in row[8].split("/"):
        named.setdefault(name, []).append(row[0])
begins = [r[col["起点桩号"]] for r in vcurves[1:] if r[col["起点桩号"]]]
ends = [r[col["终点桩号"]] for r in vcurves[1:] if r[col["终点桩号"]]]
check(named.get("SQ") == begins, f"SQ rows {named.get('SQ')}, the curves begin at {begins}")
check(named.get("SZ") == ends, f"SZ rows {named.get('SZ')}")
check(named.get("BPD") == [r[1] for r in vcurves[1:]], f"BPD rows {named.get('BPD')}")

# The drawing: 3D polylines on 中线3D, in the order of travel; every station
# of the table within the profile lies on one of their chords within 1 mm
# in plan and in height (and the half millimetre the table rounds to).
drawing = ezdxf.readfile(base + ".dxf")
check(not drawing.audit().errors, f"audit: {[e.message for e in drawing.audit().errors]}")
check("中线3D" in drawing.layers, "no layer 中线3D")
polylines = [e for e in drawing.modelspace() if e.dxftype() == "POLYLINE" and e.dxf.layer == "中线3D"]
check(polylines and all(p.is_3d_polyline for p in polylines), "中线3D holds no 3D polylines")
chain = []
for p in polylines:
    vertices = [tuple(v.dxf.location) for v in p.vertices]
    chain.extend(zip(vertices, vertices[1:]))
k = 0
worst_plan = worst_height = 0.0
for row in stations[1:]:
    if row[6] == "":
        continue
    x, y, z = float(row[3]), float(row[2]), float(row[6])
    best = None
    for j in range(max(0, k - 2), min(len(chain), k + 50)):
        (ax, ay, az), (bx, by, bz) = chain[j]
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy or 1)))
        d = math.hypot(ax + t * dx - x, ay + t * dy - y)
        if best is None or d < best[0]:
            best = (d, abs(az + t * (bz - az) - z), j)
    if best is None:
        failures.append(f"{row[0]}: no chord near it")
        break
    k = best[2]
    worst_plan, worst_height = max(worst_plan, best[0]), max(worst_height, best[1])
check(worst_plan <= 1.0e-3 + 7.1e-4, f"中线3D off the line in plan by {worst_plan * 1000:.3f} mm")
check(worst_height <= 1.0e-3 + 5e-4, f"中线3D off the design elevation by {worst_height * 1000:.3f} mm")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
