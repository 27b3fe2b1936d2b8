// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/tangents.h"

#include <cmath>

#include "geometry/elements.h"

namespace {

// A record's curve is kept when its radius is at least 1 mm, compared
// squared as the circle holds it; a smaller one leaves a corner without
// curve. (Not kZeroLength: the tolerance of a radius that makes no curve
// at all is a thousand times smaller.)
constexpr double kSmallestSquaredRadius = 1e-6;

bool KeepsCurve(const CUnitCurve& curve) { return curve.squared_radius() >= kSmallestSquaredRadius; }

// Whether everything a writer takes from the finished curve is a number.
// Every point a measure gives lies within |centre| + R + p + m of the
// origin in each coordinate, and every angle is a sum of finite angles, so
// bounding those inputs bounds all measures without computing them.
bool MeasuresFinite(const CUnitCurve& curve) {
  const double R = curve.Radius();
  const double reach =
      std::fmax(std::fabs(curve.center().x()), std::fabs(curve.center().y())) + R +
      std::fmax(SpiralShift(R, curve.lengthIn), SpiralShift(R, curve.lengthOut)) +
      std::fmax(SpiralTangentOffset(R, curve.lengthIn), SpiralTangentOffset(R, curve.lengthOut));
  return reach < 1e300 && std::isfinite(curve.angleIn) && std::isfinite(curve.angleOut) &&
         std::isfinite(curve.GetArcLength() + curve.lengthIn + curve.lengthOut) &&
         std::isfinite(curve.GetDeflection());
}

// Whether the arc and the two spirals of the curve together turn a full
// circle or more.
bool Loops(const CUnitCurve& curve) {
  const double R = curve.Radius();
  return std::fabs(curve.GetArcAngle()) + SpiralAngle(R, curve.lengthIn) +
             SpiralAngle(R, curve.lengthOut) >=
         2 * pi;
}

}  // namespace

bool BuildTangent(const IntersectionPoint& from, const IntersectionPoint& next, Segment_2& segment,
                  double& angleOut, double& angleIn) {
  const Circle_2 c1 = ShiftedCircle(from, from.lengthOut);
  const double o1 = Sense(c1);
  const double m1 = SpiralTangentOffset(from.radius, from.lengthOut);
  const double beta1 = SpiralAngle(from.radius, from.lengthOut);
  const Circle_2 c2 = ShiftedCircle(next, next.lengthIn);
  const double o2 = Sense(c2);
  const double m2 = SpiralTangentOffset(next.radius, next.lengthIn);
  const double beta2 = SpiralAngle(next.radius, next.lengthIn);

  Segment_2 tangent;
  if (!DirectedTangent(c1, c2, tangent)) return false;
  const Point_2 t1 = tangent.source(), t2 = tangent.target();
  const Vector_2 along = t2 - t1;
  const double length = std::sqrt(along.squared_length());
  if (!(length >= m1 + m2)) return false;

  const Vector_2 r1 = t1 - from.point;
  const Vector_2 r2 = t2 - next.point;
  const double out = std::atan2(r1.y(), r1.x()) - o1 * beta1;
  const double in = std::atan2(r2.y(), r2.x()) + o2 * beta2;
  Segment_2 result;
  if (length == 0) {
    // Circles of opposite sense that touch, with no spiral on the facing
    // sides: the straight element shrinks to the touching point.
    result = Segment_2(t1, t1);
  } else {
    const Vector_2 u = along / length;
    result = Segment_2(t1 + m1 * u, t2 - m2 * u);
  }
  if (!IsFinite(result.source()) || !IsFinite(result.target()) || !std::isfinite(out) ||
      !std::isfinite(in))
    return false;
  segment = result;
  angleOut = out;
  angleIn = in;
  return true;
}

std::optional<Error> BuildElements(const std::vector<IntersectionPoint>& points,
                                   ElementList& elements) {
  if (points.empty()) return Error{Message::NoPoints, 0, 0, {}, {}};
  elements.push_back(std::make_unique<CUnitCurve>(points[0]));
  CUnitCurve* last = static_cast<CUnitCurve*>(elements.back().get());
  // The stations must stay numbers too: the sum of all lengths so far.
  double station = 0;
  for (size_t b = 1; b < points.size(); ++b) {
    Segment_2 segment;
    double angleOut = 0, angleIn = 0;
    bool ok = BuildTangent(points[b - 1], points[b], segment, angleOut, angleIn);
    if (ok) {
      last->angleOut = angleOut;
      if (KeepsCurve(*last)) {
        // Both arc ends of the curve are known now: spirals that turn
        // further than the corner would make it loop.
        if (Loops(*last))
          return Error{Message::CornerWithoutSolution, 0, static_cast<std::int64_t>(b - 1), {}, {}};
        ok = MeasuresFinite(*last);
        station += last->GetArcLength() + last->lengthIn + last->lengthOut;
      }
      station += std::sqrt(segment.squared_length());
      ok = ok && std::isfinite(station);
    }
    if (!ok) return Error{Message::TangentWithoutSolution, 0, static_cast<std::int64_t>(b), {}, {}};
    elements.push_back(std::make_unique<CUnitLine>(segment));
    auto curve = std::make_unique<CUnitCurve>(points[b]);
    curve->angleIn = angleIn;
    last = curve.get();
    elements.push_back(std::move(curve));
  }
  for (auto it = elements.begin(); it != elements.end();) {
    if ((*it)->GetType() == UnitType::Curve && !KeepsCurve(static_cast<const CUnitCurve&>(**it)))
      it = elements.erase(it);
    else
      ++it;
  }
  return std::nullopt;
}
