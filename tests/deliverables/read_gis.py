# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the centre line of a drawing as GDAL imports it (ogr2ogr to
GeoJSON) against the station table of the same run at a step of 1 m, whose
chords lie within 0.1 mm of the line: with the arc step the README gives
(OGR_ARC_STEPSIZE 0.1 degrees) every imported point lies within 1 cm of
the line and every station within 1 cm of the imported line, in the
coordinate system given; with GDAL's default step of 4 degrees the arcs'
chords stray farther, which the check must see.

    read_gis.py FINE.geojson DEFAULT.geojson FILE.stations.csv EPSG
"""
import json
import math
import sys

from checks import check, failures, read_csv


def stations(path):
    rows = read_csv(path)
    x, y = rows[0].index("Y(E)"), rows[0].index("X(N)")
    return [(float(r[x]), float(r[y])) for r in rows[1:]]


def centre_lines(collection):
    return [[tuple(p[:2]) for p in f["geometry"]["coordinates"]] for f in collection["features"]
            if f["properties"]["Layer"] == "中线" and f["geometry"]["type"] == "LineString"]


class CNearest:
    """The distance of a point from a polyline's segments, found through a
    grid of square cells that each segment's box touches."""

    CELL = 50.0

    def __init__(self, polylines):
        self.segments = [(a, b) for line in polylines for a, b in zip(line, line[1:])]
        self.cells = {}
        for i, (a, b) in enumerate(self.segments):
            for cx in range(self.key(min(a[0], b[0])), self.key(max(a[0], b[0])) + 1):
                for cy in range(self.key(min(a[1], b[1])), self.key(max(a[1], b[1])) + 1):
                    self.cells.setdefault((cx, cy), []).append(i)

    def key(self, v):
        return math.floor(v / self.CELL)

    def __call__(self, p):
        best = math.inf
        kx, ky = self.key(p[0]), self.key(p[1])
        for cx in (kx - 1, kx, kx + 1):
            for cy in (ky - 1, ky, ky + 1):
                for i in self.cells.get((cx, cy), ()):
                    best = min(best, segment_distance(p, *self.segments[i]))
        return best


def segment_distance(p, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    length = dx * dx + dy * dy
    t = 0 if length == 0 else max(0, min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / length))
    return math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy)


def worst(collection, table):
    """The farthest an imported point lies from the line, and a station
    from the imported line."""
    lines = centre_lines(collection)
    on_table, on_import = CNearest([table]), CNearest(lines)
    return max(on_table(p) for line in lines for p in line), max(on_import(p) for p in table)


def main(fine_path, default_path, stations_path, epsg):
    table = stations(stations_path)
    fine = json.load(open(fine_path, encoding="utf-8"))
    crs = fine.get("crs", {}).get("properties", {}).get("name", "")
    check(crs.endswith(f"EPSG::{epsg}"), f"the import's coordinate system is {crs!r}, not EPSG:{epsg}")
    check(len(centre_lines(fine)) > 0, "no centre line in the import")
    imported, missed = worst(fine, table)
    check(imported <= 0.01, f"an imported point {imported:.4f} m from the line")
    check(missed <= 0.01, f"a station {missed:.4f} m from the imported line")
    _, coarse = worst(json.load(open(default_path, encoding="utf-8")), table)
    check(coarse > 0.01, f"with the default arc step the import is within {coarse:.4f} m: the check sees nothing")
    for failure in failures:
        print("FAIL:", failure)
    print(f"the centre line imported at 0.1°: points within {imported * 1000:.2f} mm of the line, stations within "
          f"{missed * 1000:.2f} mm of it; at GDAL's default 4°: {coarse:.3f} m")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
