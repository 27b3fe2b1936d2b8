// Placing the curve centre at every intersection point.
#include <boost/variant/get.hpp>
#include <cmath>

#include <CGAL/intersections.h>

#include "app/messages.h"
#include "geometry/elements.h"

namespace {

// Distance of the centre from a leg for one side: the radius plus the
// spiral shift, signed like the radius.
double SideOffset(double R, double length) {
  const double p = SpiralShift(R, length);
  return R > 0 ? R + p : R - p;
}

}  // namespace

bool IntersectionPoint::FitCentre(const IntersectionPoint& prev, const IntersectionPoint& next) {
  if (kind == PointKind::Centre) return true;
  const Circle_2 previous = ShiftedCircle(prev, prev.lengthOut);
  const Circle_2 corner(point, 0, CGAL::COUNTERCLOCKWISE);
  const Circle_2 following = next.kind == PointKind::Centre
                                 ? ShiftedCircle(next, next.lengthIn)
                                 : Circle_2(next.point, 0, CGAL::CLOCKWISE);
  Segment_2 incoming, outgoing;
  if (!DirectedTangent(previous, corner, incoming)) return false;
  if (!DirectedTangent(corner, following, outgoing)) return false;
  Line_2 legIn(incoming.source(), incoming.target());
  Line_2 legOut(outgoing.source(), outgoing.target());
  OffsetLine(legIn, -SideOffset(radius, lengthIn));
  OffsetLine(legOut, -SideOffset(radius, lengthOut));
  const auto crossing = CGAL::intersection(legIn, legOut);
  if (!crossing) return false;
  const Point_2* centre = boost::get<Point_2>(&*crossing);
  if (!centre) return false;
  point = *centre;
  kind = PointKind::Centre;
  return true;
}

bool CAlignment::FitCurves() {
  const std::string caption = ErrorCaption();
  try {
    if (points.empty()) throw 104;
    points.front().kind = PointKind::Centre;
    points.front().radius = 0;
    if (points.size() == 1) throw 108;
  } catch (int n) {
    ShowError(LoadText(n), caption);
    return false;
  }
  const size_t n = points.size();
  for (size_t i = 1; i + 1 < n; ++i) {
    if (!points[i].FitCentre(points[i - 1], points[i + 1])) {
      ShowError(Format(LoadText(109), {static_cast<std::int32_t>(i)}), caption);
      return false;
    }
  }
  points.back().kind = PointKind::Centre;
  points.back().radius = 0;
  return true;
}
