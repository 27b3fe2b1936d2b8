// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/station_table.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/elements.h"

namespace {

// A point of the alignment and the azimuth of travel there.
struct Located {
  Point_2 point;
  double azimuth;
};

// The exact clothoids of the two spirals: the entry spiral from ZH along
// the incoming straight, the exit spiral back from HZ along the outgoing
// straight, each turning toward the curve. distance counts from the
// spiral's outer end.
Located OnEntrySpiral(const CUnitCurve& curve, double distance) {
  const CUnitCurve::SpiralPoint p = curve.OnEntrySpiral(distance);
  return {p.point, Azimuth(Unit(p.angle))};
}

Located OnExitSpiral(const CUnitCurve& curve, double distance) {
  const CUnitCurve::SpiralPoint p = curve.OnExitSpiral(distance);
  return {p.point, Azimuth(Unit(p.angle))};
}

// A curve's point at station s between its ZH and HZ.
Located OnCurve(const CUnitCurve& curve, const MainStations& stations, double s) {
  const double R = curve.Radius(), o = curve.Sense();
  if (HasSpiral(R, curve.lengthIn) && s < stations.hy) return OnEntrySpiral(curve, s - stations.zh);
  if (HasSpiral(R, curve.lengthOut) && s > stations.yh) return OnExitSpiral(curve, stations.hz - s);
  const double a = curve.angleIn + o * ((s - stations.hy) / R);
  return {curve.center() + R * Unit(a), Azimuth(Unit(curve.TravelAngle(a)))};
}

// One element with the stations where it begins and ends.
struct Piece {
  double from, to;
  const CUnitLine* line;
  const AlignmentChain::Curve* curve;
};

Located OnPiece(const Piece& piece, double s) {
  if (piece.curve) return OnCurve(*piece.curve->curve, piece.curve->stations, s);
  const CUnitLine& line = *piece.line;
  const Vector_2 v = line.target() - line.source();
  const double length = std::sqrt(v.squared_length());
  if (!(length > 0)) return {line.source(), Azimuth(v)};
  return {line.source() + ((s - piece.from) / length) * v, Azimuth(v)};
}

struct MainPoint {
  double station;
  std::string name;
  Located at;
};

// The main points in the order of the chain, those that coincide merged
// into one at the first of them.
std::vector<MainPoint> MainPoints(const AlignmentChain& chain, size_t n) {
  std::vector<MainPoint> points;
  points.push_back({0.0, "QD", {chain.lines[0]->source(), LineAzimuth(chain, 0)}});
  for (size_t i = 1; i + 1 < n; ++i) {
    if (const CUnitCurve* curve = chain.curves[i].curve) {
      const MainStations& st = chain.curves[i].stations;
      const double R = curve->Radius();
      if (HasSpiral(R, curve->lengthIn)) {
        points.push_back({st.zh, "ZH", {curve->GetEntrySpiralStart(), curve->GetEntrySpiralStartAzimuth()}});
        points.push_back({st.hy, "HY", {curve->GetEntryPoint(), curve->GetEntryAzimuth()}});
      } else {
        points.push_back({st.zh, "ZY", {curve->GetEntryPoint(), curve->GetEntryAzimuth()}});
      }
      points.push_back({st.qz, "QZ", OnCurve(*curve, st, st.qz)});
      if (HasSpiral(R, curve->lengthOut)) {
        points.push_back({st.yh, "YH", {curve->GetExitPoint(), curve->GetExitAzimuth()}});
        points.push_back({st.hz, "HZ", {curve->GetExitSpiralEnd(), curve->GetExitSpiralEndAzimuth()}});
      } else {
        points.push_back({st.hz, "YZ", {curve->GetExitPoint(), curve->GetExitAzimuth()}});
      }
    } else {
      points.push_back({chain.lineStart[i], "JD", {chain.lines[i]->source(), LineAzimuth(chain, i)}});
    }
  }
  points.push_back({chain.length, "ZD", {chain.lines.back()->target(), LineAzimuth(chain, n - 2)}});

  std::vector<MainPoint> merged;
  for (MainPoint& point : points) {
    if (!merged.empty() && std::fabs(point.station - merged.back().station) <= kCoincidence)
      merged.back().name += "/" + point.name;
    else
      merged.push_back(std::move(point));
  }
  return merged;
}

// The elements in chain order with their stations.
std::vector<Piece> Pieces(const AlignmentChain& chain) {
  std::vector<Piece> pieces;
  for (size_t k = 0; k < chain.lines.size(); ++k) {
    if (k > 0 && chain.curves[k].curve)
      pieces.push_back({chain.curves[k].stations.zh, chain.curves[k].stations.hz, nullptr, &chain.curves[k]});
    pieces.push_back({chain.lineStart[k], chain.lineStart[k] + LineLength(chain, k), chain.lines[k], nullptr});
  }
  return pieces;
}

}  // namespace

bool ForEachStation(const CurveTable& table, double step, const StationSink& sink) {
  if (!RowsFitChain(table)) return false;
  const AlignmentChain& chain = table.chain;
  // The main points in order of station; at an equal station a main point
  // comes before a regular one.
  std::vector<MainPoint> mains = MainPoints(chain, table.rows.size());
  std::stable_sort(mains.begin(), mains.end(),
                   [](const MainPoint& a, const MainPoint& b) { return a.station < b.station; });
  size_t next = 0;
  StationRow row;
  const auto emitMainsUpTo = [&](double s) {
    for (; next < mains.size() && !(s < mains[next].station); ++next) {
      const MainPoint& point = mains[next];
      row.station = point.station;
      row.point = point.at.point;
      row.azimuth = point.at.azimuth;
      row.name = point.name;
      if (!sink(row)) return false;
    }
    return true;
  };

  // The regular stations, except those that a main point stands for.
  if (step > 0 && std::isfinite(step)) {
    const std::vector<Piece> pieces = Pieces(chain);
    size_t piece = 0;
    for (double k = 0;; ++k) {
      const double s = k * step;
      if (!(s <= chain.length)) break;
      const auto near = std::lower_bound(mains.begin(), mains.end(), s - kCoincidence,
                                         [](const MainPoint& p, double v) { return p.station < v; });
      if (near != mains.end() && near->station <= s + kCoincidence) continue;
      while (piece + 1 < pieces.size() && s >= pieces[piece].to) ++piece;
      if (!emitMainsUpTo(s)) return false;
      const Located at = OnPiece(pieces[piece], s);
      row.station = s;
      row.point = at.point;
      row.azimuth = at.azimuth;
      row.name.clear();
      if (!sink(row)) return false;
    }
  }
  return emitMainsUpTo(std::numeric_limits<double>::infinity());
}

std::vector<StationRow> BuildStationTable(const CurveTable& table, double step) {
  std::vector<StationRow> rows;
  ForEachStation(table, step, [&](const StationRow& row) {
    rows.push_back(row);
    return true;
  });
  return rows;
}
