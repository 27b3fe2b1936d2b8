// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/main_points.h"

#include <algorithm>
#include <cmath>

#include "geometry/elements.h"

namespace {

// The direction of travel of an azimuth.
Vector_2 Heading(double azimuth) { return Vector_2(std::sin(azimuth), std::cos(azimuth)); }

MainPoint OffCurve(const char* name, double station, const Point_2& point, double azimuth, size_t record) {
  return {name, station, point, azimuth, LeftOf(Heading(azimuth)), record, false};
}

// The points of the curve of record i, in the order of travel. The spirals'
// outer ends are crossed by a normal to their straight, the arc's ends and
// points by its radius.
void AddCurve(std::vector<MainPoint>& points, const CWalk& walk, const AlignmentChain::Curve& entry, size_t i) {
  const CUnitCurve& curve = *entry.curve;
  const MainStations& st = entry.stations;
  const double R = curve.Radius(), o = curve.Sense();
  const auto add = [&](const char* name, double station, const Point_2& point, double azimuth,
                       const Vector_2& inside) {
    points.push_back({name, station, point, azimuth, inside, i, true});
  };
  // The two angles point from the centre to the arc's ends; half a turn more points back at the
  // centre.
  const Vector_2 arcIn = Unit(curve.angleIn + pi), arcOut = Unit(curve.angleOut + pi);
  // Without a spiral the arc begins at ZH's station, so ZY takes st.zh and HY is left out; the
  // exit side does the same with st.hz. A curve thus gives five, four or three points.
  if (HasSpiral(R, curve.lengthIn)) {
    add("ZH", st.zh, curve.GetEntrySpiralStart(), curve.GetEntrySpiralStartAzimuth(),
        Unit(curve.GetEntrySpiralStartAngle() + o * pi / 2));
    add("HY", st.hy, curve.GetEntryPoint(), curve.GetEntryAzimuth(), arcIn);
  } else {
    add("ZY", st.zh, curve.GetEntryPoint(), curve.GetEntryAzimuth(), arcIn);
  }
  const LinePoint qz = walk.Evaluate(entry.piece, st.qz);
  // The inside comes from the heading at QZ, not from a radius at an arc end, because half the
  // length can fall on a spiral: with spirals of 100 and 20 and an arc of 20, QZ lies 70 after ZH,
  // still on the entry spiral. The sense o flips the left normal for a right turn.
  add("QZ", st.qz, qz.point, qz.azimuth, o * LeftOf(Heading(qz.azimuth)));
  if (HasSpiral(R, curve.lengthOut)) {
    add("YH", st.yh, curve.GetExitPoint(), curve.GetExitAzimuth(), arcOut);
    add("HZ", st.hz, curve.GetExitSpiralEnd(), curve.GetExitSpiralEndAzimuth(),
        Unit(curve.GetExitSpiralEndAngle() + o * pi / 2));
  } else {
    add("YZ", st.hz, curve.GetExitPoint(), curve.GetExitAzimuth(), arcOut);
  }
}

}  // namespace

std::vector<MainPoint> MainPointList(const CurveTable& table) {
  const AlignmentChain& chain = table.chain;
  const size_t n = table.rows.size();
  std::vector<MainPoint> points;
  // Has to precede the indexing below, which counts on a line between every two records.
  if (!RowsFitChain(table)) return points;
  points.push_back(OffCurve("QD", 0.0, chain.lines[0]->source(), LineAzimuth(chain, 0), 0));
  for (size_t i = 1; i + 1 < n; ++i) {
    if (chain.curves[i].curve)
      AddCurve(points, chain.walk, chain.curves[i], i);
    else
      points.push_back(OffCurve("JD", chain.lineStart[i], chain.lines[i]->source(), LineAzimuth(chain, i), i));
  }
  // With n records there are n - 1 lines, so index n - 2 is the last line, the one that arrives at
  // ZD.
  points.push_back(OffCurve("ZD", chain.length, chain.lines.back()->target(), LineAzimuth(chain, n - 2), n - 1));
  return points;
}

namespace {

// Puts point among the merged points in order of station: named with the
// point it stands within kCoincidence of, else a point of its own after
// those of an equal station.
void MergeIn(std::vector<MainPoint>& merged, MainPoint point) {
  // Needs merged sorted by station. The search gives the first point strictly beyond, so the one
  // before it is the nearest at or below, and inserting here keeps the order.
  auto after = std::upper_bound(merged.begin(), merged.end(), point.station,
                                [](double s, const MainPoint& p) { return s < p.station; });
  for (auto near : {after == merged.begin() ? merged.end() : after - 1, after}) {
    if (near != merged.end() && std::fabs(near->station - point.station) <= kCoincidence) {
      // The point already listed keeps its station and place and only gains a name: with 200
      // listed, 200.0004 joins it, while 200.0006 becomes a point of its own.
      near->name += "/" + point.name;
      return;
    }
  }
  merged.insert(after, std::move(point));
}

}  // namespace

std::vector<MainPoint> MergedMainPoints(const CurveTable& table, const CProfile* profile) {
  std::vector<MainPoint> merged = MergedMainPoints(table);
  if (!profile || merged.empty()) return merged;
  const CWalk& walk = table.chain.walk;
  const auto add = [&](const char* name, double s) {
    const LinePoint at = walk.Evaluate(s);
    MainPoint point;
    point.name = name;
    point.station = s;
    point.point = at.point;
    point.azimuth = at.azimuth;
    MergeIn(merged, std::move(point));
  };
  for (const GradeChange& change : profile->Changes()) {
    // A grade change without a curve gives BPD alone. Where one vertical curve ends at the start
    // of the next, the later SQ joins the earlier SZ as "SZ/SQ".
    if (change.HasCurve()) add("SQ", change.begin);
    add("BPD", change.point.distance);
    if (change.HasCurve()) add("SZ", change.end);
  }
  return merged;
}

std::vector<MainPoint> MergedMainPoints(const CurveTable& table) {
  std::vector<MainPoint> merged;
  for (MainPoint& point : MainPointList(table)) {
    // The distance is taken to the first point of a group, not to its latest member: of 0, 0.0004
    // and 0.0008 the second joins the first and the third starts a new point.
    if (!merged.empty() && std::fabs(point.station - merged.back().station) <= kCoincidence)
      merged.back().name += "/" + point.name;
    else
      merged.push_back(std::move(point));
  }
  // MergeIn's binary search relies on this order; stability keeps the chain's order at equal
  // stations.
  std::stable_sort(merged.begin(), merged.end(),
                   [](const MainPoint& a, const MainPoint& b) { return a.station < b.station; });
  return merged;
}
