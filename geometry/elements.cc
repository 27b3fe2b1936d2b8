// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/elements.h"

#include <cmath>

#include "geometry/clothoid.h"

namespace {

// The point `forward` along the direction of angle a from origin and
// `left` to the left of it.
Point_2 FramePoint(const Point_2& origin, double a, double forward, double left) {
  const Vector_2 t = Unit(a);
  return origin + forward * t + left * LeftOf(t);
}

// +1 for the side beyond the arc in the sense of travel (the exit), -1
// for the side before it (the entry).
double Beyond(Side side) { return side == Side::Entry ? -1.0 : 1.0; }

}  // namespace

// Only the square of the radius reaches the circle, so its sign survives solely as the
// orientation. angleIn and angleOut stay 0 until they are set from outside; the arc's ends and
// angles mean nothing before that.
CUnitCurve::CUnitCurve(const IntersectionPoint& record)
    : Circle_2(record.point, record.radius * record.radius,
               record.radius > 0 ? CGAL::COUNTERCLOCKWISE : CGAL::CLOCKWISE),
      CUnitBase(UnitType::Curve),
      lengthIn(record.lengthIn),
      lengthOut(record.lengthOut) {}

double CUnitCurve::Radius() const { return std::sqrt(squared_radius()); }

double CUnitCurve::Sense() const { return ::Sense(*this); }

// The tangent is a quarter turn from the radius, to the left when counterclockwise: at polar angle
// 0 travel heads for pi/2, or -pi/2 when clockwise. The result is not reduced to one turn.
double CUnitCurve::TravelAngle(double a) const { return (Sense() * pi) * 0.5 + a; }

double CUnitCurve::GetEntryAngle() const { return TravelAngle(angleIn); }

double CUnitCurve::GetExitAngle() const { return TravelAngle(angleOut); }

::Point_2 CUnitCurve::ArcEnd(Side side) const {
  return center() + Radius() * Unit(ArcEndAngle(side));
}

// The spiral's shift and tangent offset place its outer end: the foot on
// the shifted circle, turned back from the arc's end by the spiral angle,
// then along the straight away from the arc.
::Point_2 CUnitCurve::SpiralOuterEnd(Side side) const {
  const double R = Radius(), o = Sense(), length = SpiralLength(side);
  const double tau = SpiralAngle(R, length);
  const double p = SpiralShift(R, length);
  const double m = SpiralTangentOffset(R, length);
  // For a counterclockwise curve this is angleIn - tau at the entry and angleOut + tau at the
  // exit; a clockwise one swaps the signs. Without a spiral tau, p and m are all 0 and the result
  // is ArcEnd.
  const double a = ArcEndAngle(side) + Beyond(side) * (o * tau);
  const ::Point_2 foot = center() + (R + p) * Unit(a);
  return foot + m * Unit(a + Beyond(side) * ((o * pi) * 0.5));
}

double CUnitCurve::SpiralOuterAngle(Side side) const {
  const double o = Sense();
  const double tau = SpiralAngle(Radius(), SpiralLength(side));
  // The same polar angle as the foot in SpiralOuterEnd, plus the quarter turn of TravelAngle; the
  // two must stay in step, since OnSpiral combines them.
  return (ArcEndAngle(side) + Beyond(side) * (o * tau)) + (o * pi) * 0.5;
}

::Point_2 CUnitCurve::GetEntryPoint() const { return ArcEnd(Side::Entry); }

::Point_2 CUnitCurve::GetExitPoint() const { return ArcEnd(Side::Exit); }

::Point_2 CUnitCurve::GetEntrySpiralStart() const { return SpiralOuterEnd(Side::Entry); }

::Point_2 CUnitCurve::GetExitSpiralEnd() const { return SpiralOuterEnd(Side::Exit); }

double CUnitCurve::GetEntrySpiralStartAngle() const { return SpiralOuterAngle(Side::Entry); }

double CUnitCurve::GetExitSpiralEndAngle() const { return SpiralOuterAngle(Side::Exit); }

CUnitCurve::SpiralPoint CUnitCurve::OnSpiral(Side side, double distance) const {
  const double o = Sense();
  // Along the travel from ZH, against it from HZ.
  const double along = -Beyond(side);
  const double a = SpiralOuterAngle(side);
  // Radius times length is the A² that ClothoidAt requires to be positive, so the side must have a
  // spiral.
  const ClothoidPoint c = ClothoidAt(Radius() * std::fabs(SpiralLength(side)), distance);
  // Going back from HZ reverses x and the change of heading, but the curve still lies on the same
  // side of the straight, so y takes the turning sense alone.
  return {FramePoint(SpiralOuterEnd(side), a, along * c.x, o * c.y), a + along * (o * c.angle)};
}

double CUnitCurve::GetEntrySpiralStartAzimuth() const { return Azimuth(Unit(GetEntrySpiralStartAngle())); }

double CUnitCurve::GetEntryAzimuth() const { return Azimuth(Unit(GetEntryAngle())); }

double CUnitCurve::GetExitAzimuth() const { return Azimuth(Unit(GetExitAngle())); }

double CUnitCurve::GetExitSpiralEndAzimuth() const { return Azimuth(Unit(GetExitSpiralEndAngle())); }

double CUnitCurve::GetArcAngle() const {
  double d = angleOut - angleIn;
  // One added turn is enough only while the two angles differ by less than a full turn.
  // Counterclockwise from 3π/2 to π/2 gives -π, then π. Clockwise from π/2 to 0 gives -π/2, then
  // 3π/2, and the turn taken off below brings back -π/2.
  if (d < 0) d += 2 * pi;
  if (orientation() == CGAL::COUNTERCLOCKWISE)
    d += 0.0;
  else
    d += -2 * pi;
  // Ends that meet give an arc of no length, never a full circle.
  if (std::fabs(std::fabs(d) - 2 * pi) <= 1e-9) d = 0;
  return d;
}

double CUnitCurve::GetArcLength() const { return Radius() * std::fabs(GetArcAngle()); }

double CUnitCurve::GetDeflection() const {
  const double R = Radius();
  if (IsZeroLength(R)) return 0;
  // Both spiral angles are unsigned, so their sum has to be applied in the direction of the arc:
  // an arc of -0.5 with spirals adding up to 0.1 turns by -0.6.
  const double tau = SpiralAngle(R, lengthOut) + SpiralAngle(R, lengthIn);
  const double g = GetArcAngle();
  // An arc of no length turns with the circle.
  if (g > 0 || (g == 0 && Sense() > 0)) return g + tau;
  return g - tau;
}

double Sense(const Circle_2& circle) { return circle.orientation() == CGAL::COUNTERCLOCKWISE ? 1.0 : -1.0; }

bool HasSpiral(double radius, double length) { return !(IsZeroLength(radius) || IsZeroLength(length)); }

bool SpiralIsWritten(double length) { return IsWrittenLength(length); }

double Azimuth(const Vector_2& v) {
  const double nx = 0.0, ny = 1.0;
  // The angle from +y to v, counterclockwise positive, hence the negation below. For v = (1, 0) s
  // is -π/2 and the azimuth π/2; for (-1, 0) r is -π/2 and becomes 3π/2. A tiny negative r can
  // round to 2π itself, which is why the range includes it.
  const double s = std::atan2(nx * v.y() - ny * v.x(), nx * v.x() + ny * v.y());
  double r = -s;
  if (r < 0) r = r + 2 * pi;
  return r;
}

double SpiralShift(double radius, double length) {
  if (!HasSpiral(radius, length)) return 0;
  const double k = std::fabs(length / radius);
  const double q = k * k;
  const double k4 = q * q;
  const double k6 = q * (q * q);
  // A series in k = length / radius whose leading term is length² / (24·radius). Radius 500 and
  // length 100 give k = 0.2 and a shift of about 0.833.
  return ((q / 24 - k4 / 2688) + k6 / 506880) * std::fabs(radius);
}

double SpiralTangentOffset(double radius, double length) {
  if (!HasSpiral(radius, length)) return 0;
  const double k = std::fabs(length / radius);
  // Half the length less length³ / (240·radius²), the factor being 1/240: about 49.983 for radius
  // 500 and length 100.
  return (0.5 - (k * 0.004166666666666667) * k) * std::fabs(length);
}

double SpiralAngle(double radius, double length) {
  if (!HasSpiral(radius, length)) return 0;
  return (std::fabs(length) / std::fabs(radius)) * 0.5;
}

Circle_2 ShiftedCircle(const IntersectionPoint& record, double length) {
  const double R = record.radius;
  const double p = SpiralShift(R, length);
  // The shift is added away from zero, so the sign that carries the orientation is kept: -500 with
  // a shift of 0.833 becomes -500.833.
  const double shifted = R > 0 ? R + p : R - p;
  return Circle_2(record.point, shifted * shifted,
                  shifted > 0 ? CGAL::COUNTERCLOCKWISE : CGAL::CLOCKWISE);
}

bool IsFinite(const Point_2& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// Finds the unit normal from the first centre to its tangent point, then reuses it for the second
// circle. On false, tangent is left untouched.
bool DirectedTangent(const Circle_2& from, const Circle_2& to, Segment_2& tangent) {
  const double r1 = std::sqrt(from.squared_radius());
  const double r2 = std::sqrt(to.squared_radius());
  const double o1 = Sense(from);
  const double o2 = Sense(to);
  const Vector_2 v = to.center() - from.center();
  const double d = std::sqrt(v.squared_length());
  // Written so that a non-finite distance or radius fails too.
  if (!(d > std::fabs(r1 - r2))) return false;
  // Circles of opposite sense need a tangent that crosses between them, which overlapping circles
  // do not have. Together with the check above this keeps the argument of acos within -1 and 1.
  if (r1 + r2 > d && o1 != o2) return false;
  double theta = std::acos((o2 * r2 - o1 * r1) / d);
  // A counterclockwise circle has its tangent point to the right of travel, a clockwise one to the
  // left. For two equal counterclockwise circles theta goes from π/2 to -π/2, so with centres
  // along +x the tangent runs below them.
  if (o1 > 0) theta = theta - pi;
  const Aff_transformation_2 rotate(CGAL::ROTATION, std::sin(theta), std::cos(theta));
  Vector_2 n = rotate.transform(v / d);
  const Point_2 t1 = from.center() + r1 * n;
  // Circles of opposite sense lie on opposite sides of the tangent, so the second point is reached
  // along the reversed normal.
  if (o1 != o2) n = -n;
  const Point_2 t2 = to.center() + r2 * n;
  if (!IsFinite(t1) || !IsFinite(t2)) return false;
  tangent = Segment_2(t1, t2);
  return true;
}

void OffsetLine(Line_2& line, double s) {
  const Vector_2 direction = line.to_vector();
  // Scaled to unit length so that s is a distance; the line must have a nonzero direction.
  const Vector_2 u = direction / std::sqrt(direction.squared_length());
  const Aff_transformation_2 quarter(CGAL::ROTATION, 1.0, 0.0);
  const Vector_2 n = quarter.transform(u);
  // n points left, hence the minus: a line along +x with s = 2 moves by (0, -2).
  line = line.transform(Aff_transformation_2(CGAL::TRANSLATION, -s * n));
}
