// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/walk.h"

#include <algorithm>

namespace {

// A straight at station s, the straight beginning at station start.
LinePoint OnStraight(const CUnitLine& line, double start, double s) {
  const Vector_2 v = line.target() - line.source();
  const double length = std::sqrt(v.squared_length());
  LinePoint at;
  // A station past either end extrapolates along the same direction. With start 100, length 50 and
  // s = 110 the point lies 0.2 of v from the source. A straight shrunk to a point has no direction
  // to divide by, so its source answers for any station.
  at.point = length > 0 ? line.source() + ((s - start) / length) * v : line.source();
  at.azimuth = Azimuth(v);
  at.into = s - start;
  return at;
}

// The stations of a curve's main points ZH, HY, YH and HZ.
struct CurveStations {
  double zh, hy, yh, hz;
};

// A spiral at `outer` from its outer end.
LinePoint OnSpiral(const CUnitCurve& curve, Side side, double outer) {
  const CUnitCurve::SpiralPoint p = curve.OnSpiral(side, outer);
  LinePoint at;
  at.point = p.point;
  at.azimuth = Azimuth(Unit(p.angle));
  // On a clothoid the curvature grows in proportion to the distance from the outer end, up to 1/R
  // at the full length. With R = 500, length 60 and outer = 10 it is 10 / 30000 = 1/3000; Sense()
  // alone gives the sign.
  at.curvature = curve.Sense() * (outer / (curve.Radius() * std::fabs(curve.SpiralLength(side))));
  return at;
}

// A curve at station s: on a spiral before HY and after YH, on the circle
// elsewhere. The spirals' stations count from their outer ends, as their
// clothoids do.
LinePoint OnCurve(const CUnitCurve& curve, const CurveStations& st, double s) {
  const double R = curve.Radius(), o = curve.Sense();
  if (HasSpiral(R, curve.lengthIn) && s < st.hy) {
    LinePoint at = OnSpiral(curve, Side::Entry, s - st.zh);
    at.part = Part::EntrySpiral;
    at.into = s - st.zh;
    return at;
  }
  if (HasSpiral(R, curve.lengthOut) && s > st.yh) {
    // The clothoid is measured back from HZ but into counts forward from YH: 10 m before the end
    // of a 60 m spiral, outer is 10 and into is 50.
    LinePoint at = OnSpiral(curve, Side::Exit, st.hz - s);
    at.part = Part::ExitSpiral;
    at.into = s - st.yh;
    return at;
  }
  // With R = 500 and a right-hand curve (o = -1), a station 50 m past HY turns the angle by -0.1.
  // A station before HY gives an angle before angleIn, which is the arc's continuation.
  const double a = curve.angleIn + o * ((s - st.hy) / R);
  LinePoint at;
  at.point = curve.center() + R * Unit(a);
  at.azimuth = Azimuth(Unit(curve.TravelAngle(a)));
  at.curvature = o / R;
  at.part = Part::Arc;
  at.into = s - st.hy;
  return at;
}

// The index of a curve's part among its three pieces.
std::size_t Offset(Part part) { return static_cast<std::size_t>(part) - static_cast<std::size_t>(Part::EntrySpiral); }

}  // namespace

CWalk::CWalk(const ElementList& elements) {
  // The rule Every stores three consecutive stops for a curve, even for spirals of length zero;
  // Evaluate relies on this to find a curve's stations by index.
  length = WalkPieces(elements, SpiralStations::Every, 0, [&](const Piece& piece) {
    pieces.push_back({piece.element, piece.start, piece.part});
  });
}

Piece CWalk::At(std::size_t index) const {
  const Stop& stop = pieces[index];
  Piece piece;
  piece.part = stop.part;
  piece.element = stop.element;
  piece.start = stop.start;
  piece.end = End(index);
  // The length comes from the element again, not from end - start, which would carry the rounding
  // of the summed stations.
  switch (stop.part) {
    case Part::Straight: piece.length = StraightLength(piece.Line()); break;
    case Part::EntrySpiral: piece.length = piece.Curve().lengthIn; break;
    case Part::Arc: piece.length = piece.Curve().GetArcLength(); break;
    case Part::ExitSpiral: piece.length = piece.Curve().lengthOut; break;
  }
  return piece;
}

std::size_t CWalk::PieceAt(double s) const {
  if (pieces.empty()) return 0;
  // Searches for the first start beyond s and steps one back. For starts 0, 600, 600, 900 and s =
  // 600 it finds index 3 and returns 2, passing over the piece of length zero. A station before
  // the first start gives 0.
  const auto after = std::upper_bound(pieces.begin(), pieces.end(), s,
                                      [](double station, const Stop& stop) { return station < stop.start; });
  return after == pieces.begin() ? 0 : static_cast<std::size_t>(after - pieces.begin()) - 1;
}

LinePoint CWalk::Evaluate(std::size_t index, double s) const {
  const Stop& stop = pieces[index];
  LinePoint at;
  if (stop.part == Part::Straight) {
    at = OnStraight(static_cast<const CUnitLine&>(*stop.element), stop.start, s);
  } else {
    // Steps back to the curve's entry spiral: index 3 as an exit spiral has offset 2, so first is
    // 1 and HZ is End(3).
    const std::size_t first = index - Offset(stop.part);
    const CurveStations st{pieces[first].start, pieces[first + 1].start, pieces[first + 2].start, End(first + 2)};
    at = OnCurve(static_cast<const CUnitCurve&>(*stop.element), st, s);
    // OnCurve chooses the part by station, so the piece reported can differ from the one asked
    // for.
    at.piece = first + Offset(at.part);
    return at;
  }
  at.piece = index;
  return at;
}

LinePoint CWalk::CCursor::Evaluate(double s) {
  const std::vector<Stop>& pieces = walk->pieces;
  if (pieces.empty()) return {};
  // Going back restarts at the first piece. The loop then leaves a piece as soon as s reaches its
  // end, which skips pieces of length zero and lands where PieceAt does; the last piece keeps
  // everything beyond.
  if (s < pieces[piece].start) piece = 0;
  while (piece + 1 < pieces.size() && s >= walk->End(piece)) ++piece;
  return walk->Evaluate(piece, s);
}

Point_2 SpiralStep(const CUnitCurve& curve, Side side, int j, int n) {
  const double length = std::fabs(curve.SpiralLength(side));
  // OnSpiral counts from the outer end, so the exit side reverses j: for 60 m in n = 6 steps, j =
  // 2 lies 40 m before HZ. n must not be zero.
  const int fromOuter = side == Side::Entry ? j : n - j;
  return curve.OnSpiral(side, length * fromOuter / n).point;
}
