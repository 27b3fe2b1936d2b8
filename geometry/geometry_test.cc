#include <gtest/gtest.h>

#include <cmath>

#include "geometry/elements.h"
#include "tests/test_support.h"

namespace {

IntersectionPoint Record(int kind, double x, double y, double radius = 0, double in = 0,
                         double out = 0) {
  IntersectionPoint record;
  record.kind = kind;
  record.point = Point_2(x, y);
  record.radius = radius;
  record.lengthIn = in;
  record.lengthOut = out;
  return record;
}

IntersectionPoint Centre(double x, double y, double radius = 0, double in = 0, double out = 0) {
  return Record(PointKind::Centre, x, y, radius, in, out);
}

void ExpectPoint(const Point_2& actual, double x, double y, double tolerance = 1e-9) {
  EXPECT_NEAR(actual.x(), x, tolerance);
  EXPECT_NEAR(actual.y(), y, tolerance);
}

// A document holding a start point, one corner and an end point.
void Corner(CAlignment& document, double radius, double in, double out, double endY) {
  document.points = {Record(PointKind::Centre, 0, 0),
                     Record(PointKind::Intersection, 1000, 0, radius, in, out),
                     Record(PointKind::Centre, 1000, endY)};
}

const CUnitLine& LineAt(const CAlignment& document, size_t index) {
  auto it = std::next(document.elements.begin(), static_cast<long>(index));
  EXPECT_EQ((*it)->GetType(), UnitType::Line);
  return static_cast<const CUnitLine&>(**it);
}

const CUnitCurve& CurveAt(const CAlignment& document, size_t index) {
  auto it = std::next(document.elements.begin(), static_cast<long>(index));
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
    RecordingWindow window;
    CAlignment document;
    Corner(document, c.radius, c.in, c.out, c.endY);
    ASSERT_TRUE(document.FitCurves());
    EXPECT_TRUE(window.boxes.empty());
    for (const IntersectionPoint& record : document.points) EXPECT_EQ(record.kind, PointKind::Centre);
    ExpectPoint(document.points[1].point, c.x, c.y);
    EXPECT_EQ(document.points[1].radius, c.radius);
    EXPECT_EQ(document.points.front().radius, 0);
    EXPECT_EQ(document.points.back().radius, 0);
  }
}

TEST(FitCurves, TwoRecordsAndGivenCentresAreNotFitted) {
  RecordingWindow window;
  CAlignment two;
  two.points = {Record(PointKind::Centre, 0, 0, 300), Record(PointKind::Centre, 10, 0, 200, 5, 5)};
  ASSERT_TRUE(two.FitCurves());
  EXPECT_EQ(two.points[0].radius, 0);
  EXPECT_EQ(two.points[1].radius, 0);
  EXPECT_EQ(two.points[1].point, Point_2(10, 0));

  CAlignment withCentre;
  withCentre.points = {Centre(0, 0), Centre(500, 500, 500, 10, 20), Centre(1000, 0)};
  ASSERT_TRUE(withCentre.FitCurves());
  EXPECT_EQ(withCentre.points[1].point, Point_2(500, 500));
  EXPECT_EQ(withCentre.points[1].lengthOut, 20);
  EXPECT_TRUE(window.boxes.empty());
}

TEST(FitCurves, Errors) {
  struct Case {
    std::vector<IntersectionPoint> points;
    const char* text;
  } cases[] = {
      {{}, "无交点数据，程序不能正确生成！ "},
      {{Centre(1, 2)}, "只有一个起点 数据，程序不能正确生成！"},
      // Collinear legs never meet.
      {{Centre(0, 0), Record(2, 500, 0, 100), Centre(1000, 0)}, "1号交点处无解，程序不能正确生成！"},
      // The corner lies inside the next record's circle; the failure is at
      // the second corner, after the first was fitted.
      {{Centre(0, 0), Record(2, 1000, 0, 500), Record(2, 1000, 1000, 300), Centre(1000, 1100, 500),
        Centre(0, 2000)},
       "2号交点处无解，程序不能正确生成！"},
      // The next point coincides with the corner.
      {{Centre(0, 0), Record(2, 10, 0), Centre(10, 0)}, "1号交点处无解，程序不能正确生成！"},
      // Magnitudes whose geometry overflows are no solution either.
      {{Centre(-1e308, 0), Record(2, 1e308, 0, -500), Centre(1e308, 1e308)},
       "1号交点处无解，程序不能正确生成！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RecordingWindow window("A title that is longer than twenty-nine characters");
    CAlignment document;
    document.points = c.points;
    EXPECT_FALSE(document.FitCurves());
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].kind, BoxKind::Error);
    EXPECT_EQ(window.boxes[0].text, c.text);
    EXPECT_EQ(window.boxes[0].caption, "A title that is longer than t");
  }
}

TEST(BuildElements, FittedCornerWithAndWithoutSpirals) {
  RecordingWindow window;
  CAlignment spirals;
  spirals.points = {Centre(0, 0), Centre(499.166964222583, 500.833035777417, 500, 100, 100),
                    Centre(1000, 1000)};
  ASSERT_TRUE(spirals.BuildElements());
  ASSERT_EQ(spirals.elements.size(), 3u);
  ExpectPoint(LineAt(spirals, 0).source(), 0, 0);
  ExpectPoint(LineAt(spirals, 0).target(), 449.1836308892496, 0, 1e-8);
  EXPECT_NEAR(CurveAt(spirals, 1).angleIn, -pi / 2 + 0.1, 1e-12);
  EXPECT_NEAR(CurveAt(spirals, 1).angleOut, -0.1, 1e-12);
  ExpectPoint(LineAt(spirals, 2).source(), 1000, 550.8163691107504, 1e-8);
  ExpectPoint(LineAt(spirals, 2).target(), 1000, 1000);

  CAlignment plain;
  plain.points = {Centre(0, 0), Centre(500, 500, 500), Centre(1000, 1000)};
  ASSERT_TRUE(plain.BuildElements());
  ExpectPoint(LineAt(plain, 0).target(), 500, 0);
  EXPECT_NEAR(CurveAt(plain, 1).angleIn, -pi / 2, 1e-12);
  EXPECT_NEAR(CurveAt(plain, 1).angleOut, 0, 1e-12);
  ExpectPoint(LineAt(plain, 2).source(), 1000, 500);
  EXPECT_TRUE(window.boxes.empty());
}

TEST(BuildElements, DropsCurvesOfNoRadius) {
  RecordingWindow window;
  CAlignment document;
  document.points = {Centre(0, 0),      Centre(100, 0, 0),   Centre(200, 100, 0.0009),
                     Centre(400, 100, 0.001), Centre(500, 0)};
  ASSERT_TRUE(document.BuildElements());
  // line, line, line, curve (0.001 stays), line
  std::vector<int> types;
  for (const auto& element : document.elements) types.push_back(element->GetType());
  EXPECT_EQ(types, (std::vector<int>{1, 1, 1, 2, 1}));
  // The corner without a curve joins its two lines at its point.
  EXPECT_EQ(LineAt(document, 0).target(), Point_2(100, 0));
  EXPECT_EQ(LineAt(document, 1).source(), Point_2(100, 0));
}

TEST(BuildTangent, ReverseCurvesAndSpiralOffsets) {
  Segment_2 segment;
  double angleOut = 0, angleIn = 0;
  ASSERT_TRUE(Centre(0, 100, 100).BuildTangent(Centre(300, 100, -100), segment, angleOut, angleIn));
  ExpectPoint(segment.source(), 66.6667, 25.4644, 1e-4);
  ExpectPoint(segment.target(), 233.3333, 174.5356, 1e-4);
  // Overlapping circles of opposite sense.
  EXPECT_FALSE(Centre(0, 100, 100).BuildTangent(Centre(150, 100, -100), segment, angleOut, angleIn));
  // Touching circles of opposite sense: a line of no length at the touching point.
  ASSERT_TRUE(Centre(0, 0, 100).BuildTangent(Centre(200, 0, -100), segment, angleOut, angleIn));
  ExpectPoint(segment.source(), 100, 0);
  ExpectPoint(segment.target(), 100, 0);
  // Spirals that would overlap on the tangent.
  EXPECT_FALSE(Centre(0, 0, 100, 0, 150).BuildTangent(Centre(100, 0, 100, 150, 0), segment, angleOut,
                                                      angleIn));
  ASSERT_TRUE(
      Centre(0, 0, 100, 0, 80).BuildTangent(Centre(100, 0, 100, 80, 0), segment, angleOut, angleIn));
  ExpectPoint(segment.source(), 39.7867, -102.6515, 1e-4);
  ExpectPoint(segment.target(), 60.2133, -102.6515, 1e-4);
}

TEST(BuildElements, Errors) {
  struct Case {
    std::vector<IntersectionPoint> points;
    const char* text;
    size_t kept;  // elements left in the list
  } cases[] = {
      {{}, "无交点数据，程序不能正确生成！ ", 0},
      {{Centre(0, 0), Centre(150, 100, 100), Centre(300, 100, -100), Centre(500, 0)},
       "2号切线 无解，程序不能正确生成！", 3},
      {{Centre(-1.5e308, 0), Centre(1.5e308, 0)}, "1号切线 无解，程序不能正确生成！", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RecordingWindow window;
    CAlignment document;
    document.points = c.points;
    EXPECT_FALSE(document.BuildElements());
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].text, c.text);
    EXPECT_EQ(document.elements.size(), c.kept);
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

  CUnitCurve clockwise(Centre(0, 0, -300));
  clockwise.angleIn = 1;
  clockwise.angleOut = 1;
  EXPECT_DOUBLE_EQ(clockwise.GetArcLength(), 2 * pi * 300);  // never 0 clockwise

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
