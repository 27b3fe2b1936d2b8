// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/fitting.h"

#include <boost/variant/get.hpp>
#include <cmath>

#include <CGAL/intersections.h>

#include "geometry/elements.h"

namespace {

// Distance of the centre from a leg for one side: the radius plus the
// spiral shift, signed like the radius.
double SideOffset(double R, double length) {
  const double p = SpiralShift(R, length);
  // With R 500 and a spiral of 100 the shift is about 0.833, giving 500.833; R -500 gives
  // -500.833.
  return R > 0 ? R + p : R - p;
}

}  // namespace

bool FitCentre(IntersectionPoint& record, const IntersectionPoint& prev, const IntersectionPoint& next) {
  if (record.kind == PointKind::Centre) return true;
  const Circle_2 previous = ShiftedCircle(prev, prev.lengthOut);
  // A circle of no radius stands for the corner, so both tangents pass through the point itself.
  const Circle_2 corner(record.point, 0, CGAL::COUNTERCLOCKWISE);
  // A corner still to be fitted has no centre yet, so the leg runs to its point.
  const Circle_2 following = next.kind == PointKind::Centre
                                 ? ShiftedCircle(next, next.lengthIn)
                                 : Circle_2(next.point, 0, CGAL::CLOCKWISE);
  Segment_2 incoming, outgoing;
  if (!DirectedTangent(previous, corner, incoming)) return false;
  if (!DirectedTangent(corner, following, outgoing)) return false;
  Line_2 legIn(incoming.source(), incoming.target());
  Line_2 legOut(outgoing.source(), outgoing.target());
  // A positive radius moves both legs to the left of travel: at R 500 without spirals, legs y = 0
  // and x = 1000 become y = 500 and x = 500, crossing at (500, 500).
  OffsetLine(legIn, -SideOffset(record.radius, record.lengthIn));
  OffsetLine(legOut, -SideOffset(record.radius, record.lengthOut));
  const auto crossing = CGAL::intersection(legIn, legOut);
  if (!crossing) return false;
  // Coinciding legs intersect in a line, not a point, and give null here.
  const Point_2* centre = boost::get<Point_2>(&*crossing);
  if (!centre) return false;
  record.point = *centre;
  record.kind = PointKind::Centre;
  return true;
}

std::optional<Error> FitCurves(std::vector<IntersectionPoint>& points) {
  if (points.empty()) return Error{Message::NoPoints, 0, 0, {}, {}};
  points.front().kind = PointKind::Centre;
  points.front().radius = 0;
  if (points.size() == 1) return Error{Message::SinglePoint, 0, 0, {}, {}};
  const size_t n = points.size();
  // Ascending order matters, as each fit reads the centre just placed before it; two records skip
  // the loop.
  for (size_t i = 1; i + 1 < n; ++i) {
    if (!FitCentre(points[i], points[i - 1], points[i + 1]))
      return Error{Message::CornerWithoutSolution, 0, static_cast<std::int64_t>(i), {}, {}};
  }
  points.back().kind = PointKind::Centre;
  points.back().radius = 0;
  return std::nullopt;
}
