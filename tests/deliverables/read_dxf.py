# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads a drawing back with ezdxf and GDAL's ogrinfo and checks it against
the elements of the same run (its LandXML file) and its curve and station
tables (its CSV files).

    read_dxf.py FILE.dxf FILE.xml FILE.curves.csv FILE.stations.csv
"""
import collections
import math
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

import ezdxf
from ezdxf.audit import AuditError

from checks import check, failures, read_csv

LAYERS = ["中线", "切线", "交点", "主点", "里程"]
def near(a, b, tolerance):
    return math.hypot(a[0] - b[0], a[1] - b[1]) <= tolerance


def landxml_elements(path):
    """The lines, arcs and spirals in order, as (x easting, y northing)."""
    ns = {"l": "http://www.landxml.org/schema/LandXML-1.2"}
    root = ET.parse(path).getroot()

    def point(element, tag):
        n, e = element.find("l:" + tag, ns).text.split()
        return (float(e), float(n))

    elements = []
    for geometry in root.iter("{%s}CoordGeom" % ns["l"]):
        for element in geometry:
            kind = element.tag.split("}")[1]
            item = {"kind": kind, "start": point(element, "Start"), "end": point(element, "End")}
            if kind == "Curve":
                item["center"] = point(element, "Center")
                item["radius"] = float(element.get("radius"))
            elements.append(item)
    return elements


def arc_ends(arc):
    c, r = arc.dxf.center, arc.dxf.radius
    a1, a2 = math.radians(arc.dxf.start_angle), math.radians(arc.dxf.end_angle)
    return [(c.x + r * math.cos(a), c.y + r * math.sin(a)) for a in (a1, a2)]


def check_centre_line(msp, elements):
    centre = [e for e in msp if e.dxf.layer == "中线"]
    check(len(centre) == len(elements), f"中线: {len(centre)} entities for {len(elements)} elements")
    kinds = {"Line": "LINE", "Curve": "ARC", "Spiral": "LWPOLYLINE"}
    for i, (entity, element) in enumerate(zip(centre, elements)):
        where = f"中线 entity {i} ({element['kind']})"
        if entity.dxftype() != kinds[element["kind"]]:
            check(False, f"{where}: is a {entity.dxftype()}")
            continue
        if entity.dxftype() == "LINE":
            ends = [(entity.dxf.start.x, entity.dxf.start.y), (entity.dxf.end.x, entity.dxf.end.y)]
            check(near(ends[0], element["start"], 1e-5) and near(ends[1], element["end"], 1e-5),
                  f"{where}: {ends} is not {element['start']} {element['end']}")
        elif entity.dxftype() == "ARC":
            c = entity.dxf.center
            check(near((c.x, c.y), element["center"], 1e-5), f"{where}: centre {c}")
            check(abs(entity.dxf.radius - element["radius"]) < 1e-5, f"{where}: radius {entity.dxf.radius}")
            # An arc runs counterclockwise: a right-hand curve from its end.
            ends = arc_ends(entity)
            expected = [element["start"], element["end"]]
            check(any(all(near(a, b, 1e-5) for a, b in zip(ends, order)) for order in (expected, expected[::-1])),
                  f"{where}: ends {ends} are not {expected}")
        else:
            points = [(p[0], p[1]) for p in entity.get_points("xy")]
            # The polyline lies on the exact clothoid, which may end off the
            # arc's end by the spiral's closure gap.
            check(near(points[0], element["start"], 2e-3) and near(points[-1], element["end"], 2e-3),
                  f"{where}: ends {points[0]} {points[-1]}")


def expected_labels(curves_csv, stations_csv):
    header, rows = curves_csv[0], curves_csv[1:]
    col = {name: header.index(name) for name in ("交点号", "ZH", "HY", "QZ", "YH", "HZ")}
    intersections, main = [], []
    for row in rows:
        if not row[col["交点号"]].startswith("JD"):
            continue
        intersections.append(row[col["交点号"]])
        zh, hy, qz, yh, hz = (row[col[n]] for n in ("ZH", "HY", "QZ", "YH", "HZ"))
        if not zh:
            continue
        main += [f"ZH {zh}", f"HY {hy}"] if zh != hy else [f"ZY {zh}"]
        main.append(f"QZ {qz}")
        main += [f"YH {yh}", f"HZ {hz}"] if yh != hz else [f"YZ {yh}"]
    length = float(stations_csv[-1][stations_csv[0].index("里程")])
    posts = [f"K{k}" for k in range(1, int(length // 1000) + 1)]
    return intersections, main, posts, int(length // 100)


def check_main_point_ticks(msp, stations_csv):
    """Every main point's tick crosses the line where the station table puts
    the point of that name and station (QZ at ZH + L/2)."""
    header, rows = stations_csv[0], stations_csv[1:]
    col = {name: header.index(name) for name in ("桩号", "X(N)", "Y(E)", "点名")}
    places = {}
    for row in rows:
        for name in row[col["点名"]].split("/"):
            if name:
                places[f"{name} {row[col['桩号']]}"] = (float(row[col["Y(E)"]]), float(row[col["X(N)"]]))
    ticks = msp.query('LINE[layer=="主点"]')
    labels = msp.query('TEXT[layer=="主点"]')
    check(len(ticks) == len(labels), f"主点: {len(ticks)} ticks for {len(labels)} labels")
    for tick, label in zip(ticks, labels):
        # The tick runs from 0.2 label heights outside the line to 1.2 inside.
        s, e = tick.dxf.start, tick.dxf.end
        on_line = (s.x + (e.x - s.x) / 7, s.y + (e.y - s.y) / 7)
        place = places.get(label.dxf.text)
        check(place is not None and near(on_line, place, 1e-3),
              f"主点: the tick of {label.dxf.text} crosses the line at {on_line}, the station table has {place}")


def ogr_counts(path):
    out = subprocess.run(["ogrinfo", "-ro", "-q", path, "-dialect", "SQLITE", "-sql",
                          "SELECT Layer, COUNT(*) AS n FROM entities GROUP BY Layer"],
                         check=True, capture_output=True, text=True).stdout
    counts, layer = {}, None
    for line in out.splitlines():
        line = line.strip()
        if line.startswith("Layer (String) = "):
            layer = line.split(" = ", 1)[1]
        elif line.startswith("n (Integer) = "):
            counts[layer] = int(line.split(" = ", 1)[1])
    return counts


def entity_points(msp):
    """Every point that the entities pass through or start at."""
    for e in msp:
        kind = e.dxftype()
        if kind == "LINE":
            yield from ((e.dxf.start.x, e.dxf.start.y), (e.dxf.end.x, e.dxf.end.y))
        elif kind == "ARC":
            yield from arc_ends(e)
        elif kind == "LWPOLYLINE":
            yield from ((x, y) for x, y, *_ in e.get_points())
        elif kind in ("TEXT", "CIRCLE"):
            p = e.dxf.insert if kind == "TEXT" else e.dxf.center
            yield (p.x, p.y)


def check_extents(doc, msp, elements):
    """The header's extents hold every entity, the limits hold the extents
    in the proportions of A3 about their middle, the paper is an A3 sheet
    in millimetres, and a CAD program opens on the whole line: the view
    *Active and the header's view centred on the extents, as high as
    shows them all and no higher."""
    header = {name: doc.header.get(name, (math.nan, math.nan)) for name in
              ("$EXTMIN", "$EXTMAX", "$LIMMIN", "$LIMMAX", "$PLIMMIN", "$PLIMMAX", "$VIEWCTR")}
    header["$VIEWSIZE"] = doc.header.get("$VIEWSIZE", math.nan)
    low, high = header["$EXTMIN"], header["$EXTMAX"]
    points = list(entity_points(msp))
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    check(low[0] <= min(xs) and low[1] <= min(ys) and high[0] >= max(xs) and high[1] >= max(ys),
          f"extents {low} {high} do not hold the entities ({min(xs)}, {min(ys)}) ({max(xs)}, {max(ys)})")
    line_x = [p[0] for e in elements for p in (e["start"], e["end"])]
    line_y = [p[1] for e in elements for p in (e["start"], e["end"])]
    check(min(line_x) - low[0] < 1000 and high[0] - max(line_x) < 1000 and
          min(line_y) - low[1] < 1000 and high[1] - max(line_y) < 1000, f"extents {low} {high} far beyond the line")
    width, height = high[0] - low[0], high[1] - low[1]
    middle = ((low[0] + high[0]) / 2, (low[1] + high[1]) / 2)
    lim_low, lim_high = header["$LIMMIN"], header["$LIMMAX"]
    lim_w, lim_h = lim_high[0] - lim_low[0], lim_high[1] - lim_low[1]
    check(lim_low[0] <= low[0] and lim_low[1] <= low[1] and lim_high[0] >= high[0] and lim_high[1] >= high[1],
          f"limits {lim_low} {lim_high} do not hold the extents")
    check(abs(lim_w / lim_h - 420 / 297) < 1e-9 and (abs(lim_w - width) < 1e-6 or abs(lim_h - height) < 1e-6),
          f"limits {lim_w} by {lim_h} are not the extents widened to A3")
    check(near(((lim_low[0] + lim_high[0]) / 2, (lim_low[1] + lim_high[1]) / 2), middle, 1e-6),
          "limits not about the extents' middle")
    check(tuple(header["$PLIMMIN"])[:2] == (0, 0) and tuple(header["$PLIMMAX"])[:2] == (420, 297),
          f"paper limits {header['$PLIMMIN']} {header['$PLIMMAX']} are not A3 in millimetres")
    view = doc.viewports.get("*Active")[0].dxf
    needed = max(height, width / view.aspect_ratio)
    check(near((view.center.x, view.center.y), middle, 1e-6), f"view centre {view.center}, not {middle}")
    check(abs(view.height - needed) < 1e-6, f"view {view.height} high, {view.aspect_ratio} wide to high, for {needed}")
    check(near(tuple(header["$VIEWCTR"])[:2], middle, 1e-6) and abs(header["$VIEWSIZE"] - needed) < 1e-6,
          f"the header's view {header['$VIEWCTR']} {header['$VIEWSIZE']}")


def main(dxf_path, xml_path, curves_path, stations_path):
    doc = ezdxf.readfile(dxf_path)
    check(doc.dxfversion == "AC1015", f"version {doc.dxfversion}")
    check(doc.encoding == "gbk", f"encoding {doc.encoding}")
    check(doc.header["$INSUNITS"] == 6, "units are not metres")
    auditor = doc.audit()
    check(not auditor.has_errors, f"audit errors: {[e.message for e in auditor.errors]}")
    # dxflib writes the objects section without owner handles, which the
    # audit fills in; nothing else may need fixing.
    objects = {o.dxf.handle for o in doc.objects}
    for fix in auditor.fixes:
        handle = re.search(r"#([0-9A-F]+)\)$", fix.message)
        check(fix.code == AuditError.INVALID_OWNER_HANDLE and handle and handle.group(1) in objects,
              f"audit fixed: {fix.message}")
    names = [layer.dxf.name for layer in doc.layers]
    for name in LAYERS:
        check(name in names, f"no layer {name} in {names}")
    check("CJK" in doc.styles, "no text style CJK")
    if "CJK" in doc.styles:
        style = doc.styles.get("CJK")
        check(style.dxf.font == "simhei.ttf", f"text style CJK has the font {style.dxf.font!r}")

    msp = doc.modelspace()
    elements = landxml_elements(xml_path)
    check_centre_line(msp, elements)
    check_extents(doc, msp, elements)

    intersections, main, posts, ticks = expected_labels(read_csv(curves_path), read_csv(stations_path))
    texts = collections.defaultdict(list)
    for t in msp.query("TEXT"):
        texts[t.dxf.layer].append(t.dxf.text)
        check(t.dxf.style == "CJK", f"text {t.dxf.text} in style {t.dxf.style}")
    check(texts["交点"] == intersections, f"交点 labels {texts['交点']}")
    check(texts["主点"] == main, f"主点 labels {texts['主点']} are not {main}")
    check(texts["里程"] == posts, f"里程 labels {texts['里程']}")
    check_main_point_ticks(msp, read_csv(stations_path))
    check(len(msp.query('LINE[layer=="里程"]')) == ticks, "里程: not one tick every 100 m")
    check(len(msp.query('LWPOLYLINE[layer=="切线"]')) == 1, "切线: not one polygon")
    polygon = msp.query('LWPOLYLINE[layer=="切线"]').first
    check(len(polygon) == len(intersections) + 2, "切线: not QD, the JDs and ZD")

    # GDAL reads the same layers with the same number of features.
    counts = collections.Counter(e.dxf.layer for e in msp)
    check(ogr_counts(dxf_path) == dict(counts), f"ogrinfo counts {ogr_counts(dxf_path)} are not {dict(counts)}")

    for failure in failures:
        print("FAIL:", failure)
    print(f"{dxf_path}: {sum(counts.values())} entities, audit {len(auditor.errors)} errors, "
          f"{len(auditor.fixes)} owner fixes; ogrinfo {dict(sorted(ogr_counts(dxf_path).items()))}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
