// The chain of common tangents between consecutive curves.
#include <cmath>

#include "app/messages.h"
#include "geometry/elements.h"

namespace {

double Sense(const Circle_2& circle) {
  return circle.orientation() == CGAL::COUNTERCLOCKWISE ? 1.0 : -1.0;
}

// Whether everything a writer takes from the finished curve is a number.
// Every point a measure gives lies within |centre| + R + p + m of the
// origin in each coordinate, and every angle is a sum of finite angles, so
// bounding those inputs bounds all measures without computing them.
bool MeasuresFinite(const CUnitCurve& curve) {
  const double R = std::sqrt(curve.squared_radius());
  const double reach =
      std::fmax(std::fabs(curve.center().x()), std::fabs(curve.center().y())) + R +
      std::fmax(SpiralShift(R, curve.lengthIn), SpiralShift(R, curve.lengthOut)) +
      std::fmax(SpiralTangentOffset(R, curve.lengthIn), SpiralTangentOffset(R, curve.lengthOut));
  return reach < 1e300 && std::isfinite(curve.angleIn) && std::isfinite(curve.angleOut) &&
         std::isfinite(curve.GetArcLength() + curve.lengthIn + curve.lengthOut) &&
         std::isfinite(curve.GetDeflection());
}

}  // namespace

bool IntersectionPoint::BuildTangent(const IntersectionPoint& next, Segment_2& segment,
                                     double& angleOut, double& angleIn) const {
  const Circle_2 c1 = ShiftedCircle(*this, lengthOut);
  const double o1 = Sense(c1);
  const double m1 = SpiralTangentOffset(radius, lengthOut);
  const double beta1 = SpiralAngle(radius, lengthOut);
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

  const Vector_2 r1 = t1 - point;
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

bool CAlignment::BuildElements() {
  const std::string caption = ErrorCaption();
  if (points.empty()) {
    ShowError(LoadText(104), caption);
    return false;
  }
  elements.push_back(std::make_unique<CUnitCurve>(points[0]));
  CUnitCurve* last = static_cast<CUnitCurve*>(elements.back().get());
  // The stations must stay numbers too: the sum of all lengths so far.
  double station = 0;
  for (size_t b = 1; b < points.size(); ++b) {
    Segment_2 segment;
    double angleOut = 0, angleIn = 0;
    bool ok = points[b - 1].BuildTangent(points[b], segment, angleOut, angleIn);
    if (ok) {
      last->angleOut = angleOut;
      if (last->squared_radius() >= 1e-6) {
        ok = MeasuresFinite(*last);
        station += last->GetArcLength() + last->lengthIn + last->lengthOut;
      }
      station += std::sqrt(segment.squared_length());
      ok = ok && std::isfinite(station);
    }
    if (!ok) {
      ShowError(Format(LoadText(110), {static_cast<std::int32_t>(b)}), caption);
      return false;
    }
    elements.push_back(std::make_unique<CUnitLine>(segment));
    auto curve = std::make_unique<CUnitCurve>(points[b]);
    curve->angleIn = angleIn;
    last = curve.get();
    elements.push_back(std::move(curve));
  }
  for (auto it = elements.begin(); it != elements.end();) {
    if ((*it)->GetType() == UnitType::Curve &&
        static_cast<const CUnitCurve&>(**it).squared_radius() < 1e-6)
      it = elements.erase(it);
    else
      ++it;
  }
  return true;
}
