// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/locate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/fixtures.h"

namespace {

double Distance(const Point_2& a, const Point_2& b) { return std::sqrt((a - b).squared_length()); }

// The point d to the right of the line at station s (left for d < 0).
Point_2 Beside(const CWalk& walk, double s, double d) {
  const LinePoint at = walk.Evaluate(s);
  return at.point + d * Vector_2(std::cos(at.azimuth), -std::sin(at.azimuth));
}

// The worked curve (a left turn of 40° at (0, 1000), R 600, spirals 120
// and 80), or the same corner without a curve.
Built WorkedLine(bool curve) {
  std::vector<IntersectionPoint> records = Worked(1);
  if (!curve) records[1].radius = records[1].lengthIn = records[1].lengthOut = 0;
  return Build(records);
}

Point_2 TheCentre(const Built& line) {
  for (const auto& element : line.elements)
    if (element->GetType() == UnitType::Curve) return static_cast<const CUnitCurve&>(*element).center();
  ADD_FAILURE() << "no curve";
  return Point_2(0, 0);
}

}  // namespace

// Points beside every part of the line at both sides, as far as 500 m on
// the outside of the turn, located back at their stations and offsets.
TEST(CLocator, RoundTripsOnEveryPart) {
  const Built line = WorkedLine(true);
  const CWalk walk(line.elements);
  const CLocator locator(walk);
  for (double s = 0; s <= walk.Length(); s += 13.7) {
    for (const double d : {-25.0, -0.001, 0.0, 3.5, 80.0, 500.0}) {
      const Located at = locator.Locate(Beside(walk, s, d));
      EXPECT_NEAR(at.station, s, 1e-6) << s << " " << d;
      EXPECT_NEAR(at.offset, d, 1e-6) << s << " " << d;
      EXPECT_FALSE(at.outside || at.several) << s << " " << d;
    }
  }
}

// Against every point of the line sampled at half a metre: no point of a
// grid around the curve, its centre and beyond it, is nearer to a sample
// than to its foot, and the foot lies on the line at its station.
TEST(CLocator, NoPointOfTheLineIsNearerThanTheFoot) {
  const Built line = WorkedLine(true);
  const CWalk walk(line.elements);
  const CLocator locator(walk);
  std::vector<Point_2> samples;
  for (double s = 0; s <= walk.Length(); s += 0.5) samples.push_back(walk.Evaluate(s).point);
  for (double x = -1500; x <= 700; x += 88) {
    for (double y = -300; y <= 2000; y += 92) {
      const Point_2 q(x, y);
      const Located at = locator.Locate(q);
      EXPECT_LT(Distance(walk.Evaluate(at.station).point, at.foot.point), 1e-9) << x << " " << y;
      EXPECT_NEAR(Distance(q, at.foot.point), at.distance, 1e-9);
      for (const Point_2& p : samples) {
        if (Distance(q, p) < at.distance - 1e-7) {
          ADD_FAILURE() << x << " " << y << ": a sample at " << Distance(q, p) << " m, the foot at " << at.distance;
          break;
        }
      }
    }
  }
}

// The ends of the line, the centre of the curve and a corner without one.
TEST(CLocator, EndsCentresAndCorners) {
  const Built curved = WorkedLine(true), cornered = WorkedLine(false);
  const CWalk curve(curved.elements), corner(cornered.elements);
  const double a = 40 * pi / 180;
  const Vector_2 out(-std::sin(a), std::cos(a));
  // The corner's bisector inside (to the left) and outside.
  const Vector_2 inside = (Vector_2(0, -1) + out) / std::sqrt((Vector_2(0, -1) + out).squared_length());
  const double half = (pi - a) / 2;
  const Point_2 end = corner.Evaluate(corner.Length()).point;
  const struct {
    const char* name;
    const CWalk& walk;
    Point_2 q;
    bool outside, several;
    double station, offset;
    double tolerance = 1e-6;
  } cases[] = {
      {"behind the start", curve, Point_2(3, -5), true, false, 0, 0},
      {"on the start's normal", curve, Point_2(3, 0), false, false, 0, 3},
      {"beyond the end", corner, end + 10 * out, true, false, corner.Length(), 0},
      {"on the end's normal", corner, end - 4 * LeftOf(out), false, false, corner.Length(), 4},
      // Every point near HY is within a millimetre of the nearest: the first
      // of them lies on the entry spiral, where its clothoid ends inside the
      // circle by a part of the closure gap.
      {"the curve's centre", curve, TheCentre(curved), false, true, curve.At(2).start, -600, 0.05},
      {"the corner's bisector inside", corner, Point_2(0, 1000) + 50 * inside, false, true,
       1000 - 50 * std::cos(half), -50 * std::sin(half)},
      {"the corner's bisector outside", corner, Point_2(0, 1000) - 30 * inside, false, false, 1000, 30},
      {"the corner itself", corner, Point_2(0, 1000), false, false, 1000, 0},
      {"no point", corner, Point_2(std::nan(""), 5), true, false, 0, 0},
  };
  for (const auto& k : cases) {
    const Located at = CLocator(k.walk).Locate(k.q);
    EXPECT_EQ(at.outside, k.outside) << k.name;
    EXPECT_EQ(at.several, k.several) << k.name;
    EXPECT_NEAR(at.station, k.station, k.tolerance) << k.name;
    if (!k.outside) {
      EXPECT_NEAR(at.offset, k.offset, k.tolerance) << k.name;
    }
  }
}
