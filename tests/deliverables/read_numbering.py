# SPDX-License-Identifier: GPL-3.0-or-later
"""Walks the outputs of one run on a line numbered from a start station and
through station equations, and checks that each main point has the same
station in each: the station table, the curve table, LandXML (its
continuous stations read through its StaEquation elements) and the
drawing's labels as ezdxf reads them; the drawing's kilometre posts and
equation texts, and the workbook's sheet 断链表 against the station table's
断链 rows.

    read_numbering.py FILE.stations.csv FILE.curves.csv FILE.xml FILE.dxf FILE.xlsx
"""
import re
import sys
import xml.etree.ElementTree as ET

import ezdxf
import openpyxl

from checks import check, failures, read_csv

def records(path):
    rows = read_csv(path)
    return [dict(zip(rows[0], row)) for row in rows[1:]]


def station_text(prefix, value):
    thousandths = round(value * 1000)
    return f"{prefix}{thousandths // 1000000}+{thousandths % 1000000 / 1000:07.3f}"


def station_table(rows):
    """The main points in order: (name, 桩号), and the 断链 rows."""
    mains, equations = [], []
    for row in rows:
        if row["点名"] == "断链":
            equations.append(row)
            continue
        for name in filter(None, row["点名"].split("/")):
            mains.append((name, row["桩号"]))
    return mains, equations


def curve_table(rows):
    mains = [("QD", rows[0]["交点桩号"])]
    for row in rows[1:-1]:
        if not row["ZH"]:
            mains.append(("JD", row["交点桩号"]))
            continue
        mains += [("ZH", row["ZH"]), ("HY", row["HY"])] if row["ZH"] != row["HY"] else [("ZY", row["ZH"])]
        mains.append(("QZ", row["QZ"]))
        mains += [("YH", row["YH"]), ("HZ", row["HZ"])] if row["YH"] != row["HZ"] else [("YZ", row["YH"])]
    mains.append(("ZD", rows[-1]["交点桩号"]))
    return mains


def landxml(path):
    """The main points from the continuous stations of the pieces, each
    named in the numbering that the StaEquation elements give."""
    ns = {"x": "http://www.landxml.org/schema/LandXML-1.2"}
    alignment = ET.parse(path).getroot().find(".//x:Alignment", ns)
    start = float(alignment.get("staStart"))
    equations = []
    for e in alignment.findall("x:StaEquation", ns):
        ahead_prefix = re.match(r"[A-Z]*", e.get("desc").split("=")[1]).group(0)
        equations.append((float(e.get("staInternal")), float(e.get("staAhead")), ahead_prefix))
    # LandXML has no prefix of its own: the start's is the first BACK's.
    first_prefix = re.match(r"[A-Z]*", alignment.find("x:StaEquation", ns).get("desc")).group(0)

    def named(s):
        value, name = s, first_prefix  # the continuous station, from staStart
        for internal, ahead, ahead_prefix in equations:
            if s >= internal - 1e-7:
                value, name = ahead + (s - internal), ahead_prefix
        return station_text(name, value)

    pieces = list(alignment.find("x:CoordGeom", ns))
    mains = [("QD", named(start))]
    for i, piece in enumerate(pieces):
        tag = piece.tag.split("}")[1]
        s, length = float(piece.get("staStart")), float(piece.get("length"))
        if tag != "Spiral" or piece.get("radiusStart") != "INF":
            continue
        # An entry spiral, its arc and its exit spiral.
        arc, exit_spiral = pieces[i + 1], pieces[i + 2]
        hz = float(exit_spiral.get("staStart")) + float(exit_spiral.get("length"))
        mains += [("ZH", named(s)), ("HY", named(float(arc.get("staStart")))), ("QZ", named((s + hz) / 2)),
                  ("YH", named(float(exit_spiral.get("staStart")))), ("HZ", named(hz))]
    last = pieces[-1]
    mains.append(("ZD", named(float(last.get("staStart")) + float(last.get("length")))))
    return mains, [(e.get("desc"), float(e.get("staInternal")) - start)
                   for e in alignment.findall("x:StaEquation", ns)]


def main(stations_path, curves_path, xml_path, dxf_path, xlsx_path):
    stations = records(stations_path)
    from_stations, equation_rows = station_table(stations)
    from_curves = curve_table(records(curves_path))
    from_xml, xml_equations = landxml(xml_path)
    check(len(equation_rows) == 2, f"{len(equation_rows)} 断链 rows")
    check(from_stations == from_curves, f"station table {from_stations} / curve table {from_curves}")
    check(from_stations == from_xml, f"station table {from_stations} / LandXML {from_xml}")
    check([(r["桩号"], float(r["累距"])) for r in equation_rows] == [(d, round(s, 3)) for d, s in xml_equations],
          f"断链 rows {equation_rows} / StaEquation {xml_equations}")

    msp = ezdxf.readfile(dxf_path).modelspace()
    labels = [t.dxf.text for t in msp.query('TEXT[layer=="主点"]')]
    on_curves = [f"{n} {s}" for n, s in from_stations if n not in ("QD", "ZD", "JD")]
    check(labels == on_curves, f"drawing {labels} / station table {on_curves}")
    # Kilometre posts where the station table has a kilometre, the
    # equations' texts at the break, in the order along the line.
    posts = []
    for row in stations[1:]:
        if row["点名"] == "断链":
            posts.append(row["桩号"])
        elif row["桩号"].endswith("+000.000"):
            posts.append(row["桩号"].split("+")[0])
    chainage = [t.dxf.text for t in msp.query('TEXT[layer=="里程"]')]
    check(chainage == posts, f"drawing's 里程 {chainage} / station table {posts}")

    book = openpyxl.load_workbook(xlsx_path)
    check(book.sheetnames == ["曲线要素表", "断链表", "逐桩坐标表"], f"sheets {book.sheetnames}")
    sheet = [[c.value for c in row] for row in book["断链表"].iter_rows(min_row=3)]
    expected = [[str(i + 1), *r["桩号"].split("="), r["备注"][:2], float(r["备注"][2:-1]), float(r["累距"])]
                for i, r in enumerate(equation_rows)]
    check(sheet == expected, f"断链表 {sheet} / {expected}")
    # The station sheet's columns and 断链 rows are the CSV file's.
    rows = [[c.value for c in row] for row in book["逐桩坐标表"].iter_rows(min_row=2)]
    check(rows[0] == list(stations[0].keys()), f"逐桩坐标表 header {rows[0]}")
    check([r for r in rows if r[5] == "断链"] ==
          [[r["桩号"], float(r["里程"]), float(r["X(N)"]), float(r["Y(E)"]), r["切线方位角"], "断链", r["备注"],
            float(r["累距"])] for r in equation_rows], "逐桩坐标表's 断链 rows")

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
