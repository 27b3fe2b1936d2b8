// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/clothoid.h"
#include "geometry/elements.h"
#include "geometry/fitting.h"
#include "geometry/tangents.h"
#include "tests/records_fixture.h"

namespace {

IntersectionPoint Centre(double x, double y, double radius = 0, double in = 0, double out = 0) {
  return Record(PointKind::Centre, x, y, radius, in, out);
}

void ExpectPoint(const Point_2& actual, double x, double y, double tolerance = 1e-9) {
  EXPECT_NEAR(actual.x(), x, tolerance);
  EXPECT_NEAR(actual.y(), y, tolerance);
}

// A start point, one corner and an end point.
std::vector<IntersectionPoint> Corner(double radius, double in, double out, double endY) {
  return {Record(PointKind::Centre, 0, 0), Record(PointKind::Intersection, 1000, 0, radius, in, out),
          Record(PointKind::Centre, 1000, endY)};
}

const CUnitLine& LineAt(const ElementList& elements, size_t index) {
  auto it = std::next(elements.begin(), static_cast<long>(index));
  EXPECT_EQ((*it)->GetType(), UnitType::Line);
  return static_cast<const CUnitLine&>(**it);
}

const CUnitCurve& CurveAt(const ElementList& elements, size_t index) {
  auto it = std::next(elements.begin(), static_cast<long>(index));
  EXPECT_EQ((*it)->GetType(), UnitType::Curve);
  return static_cast<const CUnitCurve&>(**it);
}

}  // namespace

TEST(SpiralQuantities, WorkedValues) {
  EXPECT_DOUBLE_EQ(SpiralShift(500, 100), 0.8330357774170275);
  EXPECT_DOUBLE_EQ(SpiralShift(-300, 60), 0.4998214664502165);
  EXPECT_DOUBLE_EQ(SpiralTangentOffset(500, 100), 49.983333333333334);
  EXPECT_DOUBLE_EQ(SpiralAngle(500, 100), 0.1);
  // Magnitudes below 1e-6 count as zero; 1e-6 itself does not.
  for (auto [radius, length] : {std::pair{0.0, 100.0}, {9.9e-7, 100.0}, {500.0, -9.9e-7}}) {
    EXPECT_EQ(SpiralShift(radius, length), 0);
    EXPECT_EQ(SpiralTangentOffset(radius, length), 0);
    EXPECT_EQ(SpiralAngle(radius, length), 0);
  }
  EXPECT_GT(SpiralAngle(500, 1e-6), 0);
}

// The geometry and the Geopak writer draw the line between a spiral and
// none in different places: a spiral of exactly 1e-6 or of negative length
// is geometry that is not written.
TEST(SpiralRules, GeometryAndWrittenDiffer) {
  struct Case {
    double radius, length;
    bool geometry, written;
  };
  const Case cases[] = {
      {500, 100, true, true},     {500, 1e-6, true, false},    {500, 1.1e-6, true, true},
      {500, 9.9e-7, false, false}, {500, -100, true, false},   {-500, 100, true, true},
      {9.9e-7, 100, false, true},  {500, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "R " << c.radius << ", L " << c.length);
    EXPECT_EQ(HasSpiral(c.radius, c.length), c.geometry);
    EXPECT_EQ(SpiralIsWritten(c.length), c.written);
    EXPECT_EQ(SpiralAngle(c.radius, c.length) != 0, c.geometry);
  }
}

TEST(ShiftedCircle, RadiusGrowsAwayFromTheCentreWithTheSense) {
  const Circle_2 left = ShiftedCircle(Centre(0, 0, 500), 100);
  EXPECT_DOUBLE_EQ(std::sqrt(left.squared_radius()), 500.8330357774170275);
  EXPECT_EQ(left.orientation(), CGAL::COUNTERCLOCKWISE);
  const Circle_2 right = ShiftedCircle(Centre(0, 0, -500), 100);
  EXPECT_DOUBLE_EQ(std::sqrt(right.squared_radius()), 500.8330357774170275);
  EXPECT_EQ(right.orientation(), CGAL::CLOCKWISE);
  const Circle_2 point = ShiftedCircle(Centre(0, 0, 0), 100);
  EXPECT_EQ(point.squared_radius(), 0);
  EXPECT_EQ(point.orientation(), CGAL::CLOCKWISE);
}

TEST(FitCurves, CornerCentres) {
  struct Case {
    double radius, in, out, endY, x, y;
  } cases[] = {
      {500, 0, 0, 1000, 500, 500},
      {500, 100, 100, 1000, 499.166964222583, 500.833035777417},
      {500, 100, 50, 1000, 499.79168526687073, 500.833035777417},
      {-500, 0, 0, 1000, 1500, -500},  // wrong sign: outside the corner, no error
      {-500, 0, 0, -1000, 500, -500},
      {0, 0, 0, 1000, 1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    std::vector<IntersectionPoint> points = Corner(c.radius, c.in, c.out, c.endY);
    ASSERT_FALSE(FitCurves(points));
    for (const IntersectionPoint& record : points) EXPECT_EQ(record.kind, PointKind::Centre);
    ExpectPoint(points[1].point, c.x, c.y);
    EXPECT_EQ(points[1].radius, c.radius);
    EXPECT_EQ(points.front().radius, 0);
    EXPECT_EQ(points.back().radius, 0);
  }
}

TEST(FitCurves, TwoRecordsAndGivenCentresAreNotFitted) {
  std::vector<IntersectionPoint> two = {Record(PointKind::Centre, 0, 0, 300),
                                        Record(PointKind::Centre, 10, 0, 200, 5, 5)};
  ASSERT_FALSE(FitCurves(two));
  EXPECT_EQ(two[0].radius, 0);
  EXPECT_EQ(two[1].radius, 0);
  EXPECT_EQ(two[1].point, Point_2(10, 0));

  std::vector<IntersectionPoint> withCentre = {Centre(0, 0), Centre(500, 500, 500, 10, 20), Centre(1000, 0)};
  ASSERT_FALSE(FitCurves(withCentre));
  EXPECT_EQ(withCentre[1].point, Point_2(500, 500));
  EXPECT_EQ(withCentre[1].lengthOut, 20);
}

TEST(FitCurves, Errors) {
  struct Case {
    std::vector<IntersectionPoint> points;
    int message;
    std::int64_t number;
  } cases[] = {
      {{}, 104, 0},
      {{Centre(1, 2)}, 108, 0},
      // Collinear legs never meet.
      {{Centre(0, 0), Record(2, 500, 0, 100), Centre(1000, 0)}, 109, 1},
      // The corner lies inside the next record's circle; the failure is at
      // the second corner, after the first was fitted.
      {{Centre(0, 0), Record(2, 1000, 0, 500), Record(2, 1000, 1000, 300), Centre(1000, 1100, 500),
        Centre(0, 2000)},
       109, 2},
      // The next point coincides with the corner.
      {{Centre(0, 0), Record(2, 10, 0), Centre(10, 0)}, 109, 1},
      // Magnitudes whose geometry overflows are no solution either.
      {{Centre(-1e308, 0), Record(2, 1e308, 0, -500), Centre(1e308, 1e308)}, 109, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message * 100 + c.number);
    std::vector<IntersectionPoint> points = c.points;
    const std::optional<Error> error = FitCurves(points);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, c.message);
    EXPECT_EQ(error->number, c.number);
  }
}

TEST(BuildElements, FittedCornerWithAndWithoutSpirals) {
  ElementList spirals;
  ASSERT_FALSE(BuildElements({Centre(0, 0), Centre(499.166964222583, 500.833035777417, 500, 100, 100),
                              Centre(1000, 1000)},
                             spirals));
  ASSERT_EQ(spirals.size(), 3u);
  ExpectPoint(LineAt(spirals, 0).source(), 0, 0);
  ExpectPoint(LineAt(spirals, 0).target(), 449.1836308892496, 0, 1e-8);
  EXPECT_NEAR(CurveAt(spirals, 1).angleIn, -pi / 2 + 0.1, 1e-12);
  EXPECT_NEAR(CurveAt(spirals, 1).angleOut, -0.1, 1e-12);
  ExpectPoint(LineAt(spirals, 2).source(), 1000, 550.8163691107504, 1e-8);
  ExpectPoint(LineAt(spirals, 2).target(), 1000, 1000);

  ElementList plain;
  ASSERT_FALSE(BuildElements({Centre(0, 0), Centre(500, 500, 500), Centre(1000, 1000)}, plain));
  ExpectPoint(LineAt(plain, 0).target(), 500, 0);
  EXPECT_NEAR(CurveAt(plain, 1).angleIn, -pi / 2, 1e-12);
  EXPECT_NEAR(CurveAt(plain, 1).angleOut, 0, 1e-12);
  ExpectPoint(LineAt(plain, 2).source(), 1000, 500);
}

TEST(BuildElements, DropsCurvesOfNoRadius) {
  ElementList elements;
  ASSERT_FALSE(BuildElements({Centre(0, 0), Centre(100, 0, 0), Centre(200, 100, 0.0009),
                              Centre(400, 100, 0.001), Centre(500, 0)},
                             elements));
  // line, line, line, curve (0.001 stays), line
  std::vector<int> types;
  for (const auto& element : elements) types.push_back(element->GetType());
  EXPECT_EQ(types, (std::vector<int>{1, 1, 1, 2, 1}));
  // The corner without a curve joins its two lines at its point.
  EXPECT_EQ(LineAt(elements, 0).target(), Point_2(100, 0));
  EXPECT_EQ(LineAt(elements, 1).source(), Point_2(100, 0));
}

TEST(BuildTangent, ReverseCurvesAndSpiralOffsets) {
  Segment_2 segment;
  double angleOut = 0, angleIn = 0;
  ASSERT_TRUE(BuildTangent(Centre(0, 100, 100), Centre(300, 100, -100), segment, angleOut, angleIn));
  ExpectPoint(segment.source(), 66.6667, 25.4644, 1e-4);
  ExpectPoint(segment.target(), 233.3333, 174.5356, 1e-4);
  // Overlapping circles of opposite sense.
  EXPECT_FALSE(BuildTangent(Centre(0, 100, 100), Centre(150, 100, -100), segment, angleOut, angleIn));
  // Touching circles of opposite sense: a line of no length at the touching point.
  ASSERT_TRUE(BuildTangent(Centre(0, 0, 100), Centre(200, 0, -100), segment, angleOut, angleIn));
  ExpectPoint(segment.source(), 100, 0);
  ExpectPoint(segment.target(), 100, 0);
  // Spirals that would overlap on the tangent.
  EXPECT_FALSE(BuildTangent(Centre(0, 0, 100, 0, 150), Centre(100, 0, 100, 150, 0), segment, angleOut,
                                                      angleIn));
  ASSERT_TRUE(
      BuildTangent(Centre(0, 0, 100, 0, 80), Centre(100, 0, 100, 80, 0), segment, angleOut, angleIn));
  ExpectPoint(segment.source(), 39.7867, -102.6515, 1e-4);
  ExpectPoint(segment.target(), 60.2133, -102.6515, 1e-4);
}

TEST(BuildElements, Errors) {
  struct Case {
    std::vector<IntersectionPoint> points;
    int message;
    std::int64_t number;
    size_t kept;  // elements left in the list
  } cases[] = {
      {{}, 104, 0, 0},
      {{Centre(0, 0), Centre(150, 100, 100), Centre(300, 100, -100), Centre(500, 0)}, 110, 2, 3},
      {{Centre(-1.5e308, 0), Centre(1.5e308, 0)}, 110, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message * 100 + c.number);
    ElementList elements;
    const std::optional<Error> error = BuildElements(c.points, elements);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, c.message);
    EXPECT_EQ(error->number, c.number);
    EXPECT_EQ(elements.size(), c.kept);
  }
}

// A corner whose spirals turn further than the corner itself has no
// solution: the curve would loop. Right-hand corner of 10 degrees at (0,
// 1000), spirals of 60 m at R 300 turning 11.5 degrees together.
TEST(BuildElements, ACurveThatWouldLoopIsACornerWithoutSolution) {
  const IntersectionPoint corner = Record(PointKind::Intersection, 0, 1000, -300, 60, 60);
  struct Case {
    std::vector<IntersectionPoint> points;
    int message;
    std::int64_t number;
  } cases[] = {
      {{Centre(0, 0), corner, Centre(173.648178, 1984.807753)}, 109, 1},
      // Before a tangent further on that has no solution either.
      {{Centre(0, 0), Record(PointKind::Intersection, 0, 1000, -300, 100, 100),
        Centre(173.648178, 1984.807753, 100), Centre(250, 1984.807753, -100), Centre(300, 3000)},
       109, 1},
      // The same corner with spirals that fit: no error.
      {{Centre(0, 0), Record(PointKind::Intersection, 0, 1000, -300, 20, 20), Centre(173.648178, 1984.807753)},
       0, 0},
      // A radius of the wrong sign puts the centre outside the corner; the
      // curve turns the long way round but does not loop.
      {{Centre(0, 0), Record(PointKind::Intersection, 0, 1000, 300, 20, 20), Centre(173.648178, 1984.807753)},
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<IntersectionPoint> points = c.points;
    ASSERT_FALSE(FitCurves(points));
    ElementList elements;
    const std::optional<Error> error = BuildElements(points, elements);
    EXPECT_EQ(error ? error->message : 0, c.message);
    EXPECT_EQ(error ? error->number : 0, c.number);
    if (error) continue;
    const CUnitCurve& curve = CurveAt(elements, 1);
    EXPECT_LT(std::fabs(curve.GetDeflection()), 2 * pi);
  }
}

TEST(CurveMeasures, WorkedExampleAndItsMirror) {
  CUnitCurve left(Centre(0, 0, 500, 100, 100));
  left.angleIn = -pi / 2;
  left.angleOut = 0;
  ExpectPoint(left.GetEntryPoint(), 0, -500);
  ExpectPoint(left.GetExitPoint(), 500, 0);
  ExpectPoint(left.GetEntrySpiralStart(), -99.73349799240934, -493.3409497653044);
  ExpectPoint(left.GetExitSpiralEnd(), 493.34094976530446, 99.73349799240933);
  EXPECT_DOUBLE_EQ(left.GetEntrySpiralStartAzimuth(), 1.6707963267948966);
  EXPECT_DOUBLE_EQ(left.GetEntryAzimuth(), 1.5707963267948966);
  EXPECT_NEAR(left.GetExitAzimuth(), 6.1e-17, 1e-16);
  EXPECT_DOUBLE_EQ(left.GetExitSpiralEndAzimuth(), 6.183185307179587);
  EXPECT_DOUBLE_EQ(left.GetArcLength(), 785.3981633974482);
  EXPECT_DOUBLE_EQ(left.GetDeflection(), 1.7707963267948965);

  CUnitCurve right(Centre(0, 0, -500, 100, 100));
  right.angleIn = -pi / 2;
  right.angleOut = pi;
  ExpectPoint(right.GetEntryPoint(), 0, -500);
  ExpectPoint(right.GetExitPoint(), -500, 0);
  ExpectPoint(right.GetEntrySpiralStart(), 99.7334980, -493.3409498, 1e-7);
  ExpectPoint(right.GetExitSpiralEnd(), -493.3409498, 99.7334980, 1e-7);
  EXPECT_NEAR(right.GetEntrySpiralStartAzimuth(), 3 * pi / 2 - 0.1, 1e-12);
  EXPECT_NEAR(right.GetEntryAzimuth(), 3 * pi / 2, 1e-12);
  EXPECT_NEAR(std::fmod(right.GetExitAzimuth(), 2 * pi), 0, 1e-12);
  EXPECT_NEAR(right.GetExitSpiralEndAzimuth(), 0.1, 1e-12);
  EXPECT_DOUBLE_EQ(right.GetArcLength(), 500 * pi / 2);
  EXPECT_DOUBLE_EQ(right.GetDeflection(), -(pi / 2 + 0.2));
}

TEST(CurveMeasures, WithoutSpiralsAndDegenerateArcs) {
  CUnitCurve plain(Centre(10, 20, 300, 9e-7, 0));
  plain.angleIn = 1;
  plain.angleOut = 1;
  EXPECT_EQ(plain.GetEntrySpiralStart(), plain.GetEntryPoint());
  EXPECT_EQ(plain.GetExitSpiralEnd(), plain.GetExitPoint());
  EXPECT_EQ(plain.GetEntrySpiralStartAzimuth(), plain.GetEntryAzimuth());
  EXPECT_EQ(plain.GetExitSpiralEndAzimuth(), plain.GetExitAzimuth());
  EXPECT_EQ(plain.GetArcLength(), 0);  // counterclockwise, no arc

  // Arc ends that meet, or come within 1e-9 of a full turn, are no arc in
  // either sense; the deflection is then the spirals' turn with the circle.
  struct Meeting {
    double radius, angleOut;
  } meetings[] = {
      {300, 1}, {300, 1 - 5e-10},   // counterclockwise: d is 0, or 2*pi less a hair
      {-300, 1}, {-300, 1 + 5e-10},  // clockwise: d is -2*pi, or a hair more
  };
  for (const Meeting& m : meetings) {
    CUnitCurve meeting(Centre(0, 0, m.radius, 30, 30));
    meeting.angleIn = 1;
    meeting.angleOut = m.angleOut;
    SCOPED_TRACE(m.radius);
    EXPECT_EQ(meeting.GetArcAngle(), 0);
    EXPECT_EQ(meeting.GetArcLength(), 0);
    EXPECT_DOUBLE_EQ(meeting.GetDeflection(), m.radius > 0 ? 0.1 : -0.1);
  }
  CUnitCurve nearlyFull(Centre(0, 0, -300));
  nearlyFull.angleIn = 1;
  nearlyFull.angleOut = 1 + 2e-9;
  EXPECT_NEAR(nearlyFull.GetArcAngle(), -2 * pi + 2e-9, 1e-15);

  // Angles outside (-pi, pi] give the same points.
  CUnitCurve wrapped(Centre(0, 0, 500, 100, 100));
  wrapped.angleIn = -pi / 2 + 2 * pi;
  wrapped.angleOut = 4 * pi;
  ExpectPoint(wrapped.GetEntrySpiralStart(), -99.73349799240934, -493.3409497653044, 1e-9);
  ExpectPoint(wrapped.GetExitPoint(), 500, 0, 1e-9);

  EXPECT_EQ(CUnitCurve(Centre(0, 0, 5e-7, 10, 10)).GetDeflection(), 0);
}

TEST(Azimuth, Directions) {
  EXPECT_DOUBLE_EQ(Azimuth(Vector_2(1, 0)), pi / 2);
  EXPECT_DOUBLE_EQ(Azimuth(Vector_2(0, -1)), pi);
  EXPECT_DOUBLE_EQ(Azimuth(Vector_2(-1, 0)), 3 * pi / 2);
  EXPECT_DOUBLE_EQ(Azimuth(Vector_2(1, 1)), pi / 4);
  // Due north and the zero vector give negative zero.
  for (const Vector_2& north : {Vector_2(0, 5), Vector_2(0, 0)}) {
    EXPECT_EQ(Azimuth(north), 0);
    EXPECT_TRUE(std::signbit(Azimuth(north)));
  }
  EXPECT_EQ(Azimuth(Vector_2(-1e-300, 1)), 2 * pi);
}

TEST(Elements, TypesAndCircles) {
  CUnitCurve left(Centre(1, 2, 250, 3, 4));
  EXPECT_EQ(left.GetType(), UnitType::Curve);
  EXPECT_EQ(left.squared_radius(), 62500);
  EXPECT_EQ(left.orientation(), CGAL::COUNTERCLOCKWISE);
  EXPECT_EQ(left.lengthIn, 3);
  EXPECT_EQ(left.lengthOut, 4);
  CUnitCurve right(Centre(1, 2, -250));
  EXPECT_EQ(right.orientation(), CGAL::CLOCKWISE);
  CUnitCurve none(Centre(1, 2, 0));
  EXPECT_EQ(none.orientation(), CGAL::CLOCKWISE);
  CUnitLine line(Segment_2(Point_2(0, 0), Point_2(1, 1)));
  EXPECT_EQ(line.GetType(), UnitType::Line);
  EXPECT_EQ(line.source(), Point_2(0, 0));
}

TEST(Clothoid, KnownPoints) {
  struct Case {
    const char* what;
    double parameterSquared, distance, x, y, tolerance;
  };
  const Case cases[] = {
      {"R 300, L 100", 300.0 * 100, 100, 99.72257921783, 5.544542365629, 1e-11},
      {"R 255, L 70", 255.0 * 70, 70, 69.86824260856, 3.198307407324, 1e-11},
      // A quarter turn: the Fresnel integrals C(1) and S(1).
      {"quarter turn", 1 / pi, 1, 0.7798934003768228, 0.4382591473903548, 2e-15},
      // Two radians, where the alternating terms grow before they fall
      // (reference by quadrature to 30 digits).
      {"R 30, L 120", 30.0 * 120, 120, 80.11162177766020, 59.85742267952528, 1e-12},
      {"straight end", 300.0 * 100, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ClothoidPoint p = ClothoidAt(c.parameterSquared, c.distance);
    EXPECT_NEAR(p.x, c.x, c.tolerance);
    EXPECT_NEAR(p.y, c.y, c.tolerance);
  }
  // The tangent has turned by the spiral angle L / 2R at the end.
  EXPECT_DOUBLE_EQ(ClothoidAt(300.0 * 100, 100).angle, 100.0 / 600);
}
