// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "geometry/elements.h"
#include "output/format.h"
#include "tables/csv.h"
#include "tables/curve_table.h"
#include "tables/main_points.h"
#include "tables/station_table.h"
#include "tests/fixtures.h"

namespace {

// A file of testdata/ beside this test.
std::filesystem::path TestData(const std::string& name) {
  return std::filesystem::path(__FILE__).parent_path() / "testdata" / name;
}

const CUnitCurve& FirstCurve(const ElementList& elements) {
  for (const auto& element : elements)
    if (element->GetType() == UnitType::Curve) return static_cast<const CUnitCurve&>(*element);
  ADD_FAILURE() << "no curve";
  return static_cast<const CUnitCurve&>(*elements.front());
}

// The CSV line of a row: from the row's name up to its CR LF.
std::string CsvLine(const std::string& csv, const std::string& name) {
  const size_t start = csv.find("\r\n" + name + ",");
  if (start == std::string::npos) return std::string();
  return csv.substr(start + 2, csv.find("\r\n", start + 2) - start - 2);
}

std::vector<std::string> Names(const std::vector<StationRow>& rows) {
  std::vector<std::string> names;
  for (const StationRow& row : rows)
    if (!row.name.empty()) names.push_back(row.name);
  return names;
}

// Every warning of the table with the name of its row, in row order.
std::vector<std::pair<std::string, Warning>> Told(const CurveTable& table) {
  std::vector<std::pair<std::string, Warning>> told;
  for (const CurveRow& row : table.rows)
    for (const Warning& warning : row.warnings) told.emplace_back(row.name, warning);
  return told;
}

Vector_2 Heading(double azimuth) { return Vector_2(std::sin(azimuth), std::cos(azimuth)); }

Vector_2 Rotated(const Vector_2& v, double angle) {
  return Vector_2(v.x() * std::cos(angle) - v.y() * std::sin(angle),
                  v.x() * std::sin(angle) + v.y() * std::cos(angle));
}

// Where a path from start, heading along the unit vector heading and
// turning counterclockwise by turn·t²/(2·a2) after running t, is after
// running length: Simpson's rule, independent of the series.
Point_2 Integrated(const Point_2& start, const Vector_2& heading, double turn, double a2, double length) {
  const int n = 2000;
  const double h = length / n;
  Vector_2 sum(0, 0);
  for (int i = 0; i <= n; ++i) {
    const double t = i * h;
    const double weight = (i == 0 || i == n) ? 1 : (i % 2 == 1 ? 4 : 2);
    sum = sum + weight * Rotated(heading, turn * t * t / (2 * a2));
  }
  return start + (h / 3) * sum;
}

}  // namespace

TEST(CurveTable, WorkedExampleInBothTurnDirections) {
  for (double sense : {-1.0, 1.0}) {
    SCOPED_TRACE(sense < 0 ? "right turn" : "left turn");
    const Built built = Build(Worked(sense));
    const CurveTable table = BuildCurveTable(built.loaded, built.elements);
    ASSERT_FALSE(table.error);
    ASSERT_EQ(table.rows.size(), 3u);
    const CurveRow& jd = table.rows[1];
    EXPECT_EQ(jd.role, RowRole::Curve);
    EXPECT_NEAR(*jd.deflection, sense * 40 * pi / 180, 1e-12);
    // The element geometry places the arc with the series of the shift and
    // the tangent offset, so T1 comes out about 6 µm shorter than the
    // exact clothoid's 277.86214 and T2 about 1 µm shorter than 259.40180:
    // the published figures keep their last digit.
    const std::string turn = sense < 0 ? "右" : "左";
    const std::string azimuth = sense < 0 ? "40°00′00″" : "320°00′00″";
    EXPECT_EQ(CsvLine(CurvesCsv(table, CatalogueWarningText), "JD1"),
              "JD1,1000.000,0.000,K1+000.000,40°00′00″," + turn +
                  ",600.000,120.000,80.000,277.862,259.402,318.879,518.879,39.276,18.385,"
                  "K0+722.138,K0+842.138,K0+981.577,K1+161.017,K1+241.017,1000.000," +
                  azimuth + ",740.598,");
    // The point's station is where the straight from QD reaches it, and
    // the main points follow from it.
    const MainStations& st = *jd.mainStations;
    EXPECT_NEAR(*jd.station, 1000, 1e-9);
    EXPECT_NEAR(st.zh, 1000 - *jd.tangentIn, 1e-9);
    EXPECT_NEAR(st.hz - st.zh, *jd.curveLength, 1e-9);
    EXPECT_NEAR(table.chain.length, st.hz + (1000 - *jd.tangentOut), 1e-9);
    EXPECT_TRUE(jd.warnings.empty());
    EXPECT_EQ(table.rows[0].name, "QD");
    EXPECT_EQ(table.rows[2].name, "ZD");
    EXPECT_FALSE(table.rows[2].azimuthOut);
  }
}

TEST(CurveTable, SpiralsThatTakeTheWholeTurn) {
  // A left-hand corner of 30° whose two spirals of 500·π/6 leave an arc of
  // length zero, its ends at the same angle to the last bit: the curve
  // still turns left.
  const Built built = Build("QD 0 0\nJD 1000 0 -500 261.79938779914943\nZD 1866.0254037844386 500\n");
  const CurveTable table = BuildCurveTable(built.loaded, built.elements);
  const CurveRow& row = table.rows[1];
  EXPECT_NEAR(*row.arcLength, 0, 1e-9);
  EXPECT_NEAR(*row.deflection, pi / 6, 1e-12);
  EXPECT_TRUE(row.warnings.empty());
  EXPECT_EQ(Names(BuildStationTable(table, 1e9)),
            (std::vector<std::string>{"QD", "ZH", "HY/QZ/YH", "HZ", "ZD"}));
}

TEST(CurveTable, CentreRecordGivesTheCrossingOfItsStraights) {
  const Built corner = Build(Worked(-1));
  std::vector<IntersectionPoint> records = corner.loaded;
  records[1].kind = PointKind::Centre;
  records[1].point = corner.fitted[1].point;
  const Built centre = Build(records);
  const CurveTable expected = BuildCurveTable(corner.loaded, corner.elements);
  const CurveTable table = BuildCurveTable(centre.loaded, centre.elements);
  ASSERT_EQ(table.rows.size(), 3u);
  const CurveRow& row = table.rows[1];
  EXPECT_EQ(row.kind, PointKind::Centre);
  ASSERT_TRUE(row.point);
  EXPECT_NEAR(row.point->x(), 0, 1e-9);
  EXPECT_NEAR(row.point->y(), 1000, 1e-9);
  EXPECT_NEAR(*row.tangentIn, *expected.rows[1].tangentIn, 1e-9);
  EXPECT_NEAR(*row.tangentOut, *expected.rows[1].tangentOut, 1e-9);
  EXPECT_NEAR(*row.external, *expected.rows[1].external, 1e-9);
  EXPECT_NEAR(*row.station, 1000, 1e-9);
  EXPECT_NEAR(*table.rows[0].distanceToNext, 1000, 1e-9);
}

TEST(CurveTable, CornerWithoutCurve) {
  // Given as an intersection point and as a centre, both of radius 0.
  for (const char* corner : {"JD 0 500", "CE 0 500"}) {
    SCOPED_TRACE(corner);
    const Built built = Build(std::string("QD 0 0\n") + corner + "\nZD 300 900\n");
    const CurveTable table = BuildCurveTable(built.loaded, built.elements);
    ASSERT_EQ(table.rows.size(), 3u);
    const CurveRow& row = table.rows[1];
    EXPECT_EQ(row.role, RowRole::Corner);
    EXPECT_NEAR(*row.deflection, -std::atan2(300.0, 400.0), 1e-12);
    EXPECT_NEAR(*row.station, 500, 1e-9);
    EXPECT_NEAR(*row.azimuthOut, std::atan2(300.0, 400.0), 1e-12);
    EXPECT_FALSE(row.mainStations);
    // The deflection, R 0 and zero lengths; no main points.
    EXPECT_EQ(CsvLine(CurvesCsv(table, CatalogueWarningText), "JD1"),
              "JD1,500.000,0.000,K0+500.000,36°52′12″,右,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,"
              "0.000,,,,,,500.000,36°52′12″,500.000,交点未设曲线，线路在此折转36°52′12″");
    EXPECT_EQ(row.warnings, (std::vector<Warning>{{Message::CornerTurns, {"36°52′12″"}}}));

    const std::vector<StationRow> rows = BuildStationTable(table, 100);
    EXPECT_EQ(rows.size(), 11u);  // 0 to 1000 every 100, JD and ZD on two of them
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"QD", "JD", "ZD"}));
    EXPECT_EQ(rows[5].name, "JD");
    EXPECT_NEAR(rows[5].point.x(), 0, 1e-9);
    EXPECT_NEAR(rows[5].point.y(), 500, 1e-9);
    EXPECT_NEAR(rows[6].point.x(), 60, 1e-9);
    EXPECT_NEAR(rows[6].point.y(), 580, 1e-9);
  }
  // A bend that rounds to no second of arc is no kink.
  const Built slight = Build("QD 0 0\nJD 0 500\nZD 0.0001 1000\n");
  const CurveTable table = BuildCurveTable(slight.loaded, slight.elements);
  EXPECT_LT(*table.rows[1].deflection, 0);
  EXPECT_TRUE(table.rows[1].warnings.empty());
}

TEST(CurveTable, CurvesMeetingWithoutStraight) {
  // Curve 1 turns right about (0, 0), curve 2 left about (d, 0), both of
  // radius 100, with spirals only on the sides that face each other. d
  // makes their crossing tangent as long as those spirals take plus
  // `straight`: with neither spiral the circles touch.
  struct Case {
    double exitSpiral1, entrySpiral2, straight;
    std::vector<std::string> names;
    bool jump;
  };
  const Case cases[] = {
      {0, 0, 0, {"QD", "ZY", "QZ", "YZ/ZY", "QZ", "YZ", "ZD"}, true},
      {30, 30, 0.0002, {"QD", "ZY", "QZ", "YH", "HZ/ZH", "HY", "QZ", "YZ", "ZD"}, false},
      {30, 0, 0.0002, {"QD", "ZY", "QZ", "YH", "HZ/ZY", "QZ", "YZ", "ZD"}, true},
      {30, 30, 0.002, {"QD", "ZY", "QZ", "YH", "HZ", "ZH", "HY", "QZ", "YZ", "ZD"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.exitSpiral1 << " " << c.entrySpiral2 << " " << c.straight);
    const double offsets = SpiralTangentOffset(100, c.exitSpiral1) + SpiralTangentOffset(100, c.entrySpiral2);
    const double radii = 200 + SpiralShift(100, c.exitSpiral1) + SpiralShift(100, c.entrySpiral2);
    const double d = std::sqrt((offsets + c.straight) * (offsets + c.straight) + radii * radii);
    const Built built = Build({Record(PointKind::Centre, -500, 100),
                               Record(PointKind::Centre, 0, 0, -100, 0, c.exitSpiral1),
                               Record(PointKind::Centre, d, 0, 100, c.entrySpiral2, 0),
                               Record(PointKind::Centre, d + 500, -100)});
    const CurveTable table = BuildCurveTable(built.loaded, built.elements);
    ASSERT_EQ(table.rows.size(), 4u);
    EXPECT_NEAR(*table.rows[1].straightLength, c.straight, 1e-9);
    if (c.straight == 0) {
      EXPECT_EQ(table.rows[1].mainStations->hz, table.rows[2].mainStations->zh);
    }
    const std::vector<Warning> jump = {{Message::NoStraightBetween, {"JD2"}}};
    EXPECT_EQ(table.rows[1].warnings, c.jump ? jump : std::vector<Warning>());
    EXPECT_TRUE(table.rows[2].warnings.empty());
    EXPECT_NEAR(*table.rows[1].azimuthOut, FirstCurve(built.elements).GetExitSpiralEndAzimuth(), 1e-9);
    EXPECT_EQ(Names(BuildStationTable(table, 1e9)), c.names);
  }
}

TEST(CurveTable, RadiusAgainstTheTurnOfItsCorner) {
  // The corner turns one way, the radius the other: the curve loops round
  // outside the corner, turning 320° instead of 40°.
  for (double sense : {-1.0, 1.0}) {
    SCOPED_TRACE(sense < 0 ? "right corner" : "left corner");
    std::vector<IntersectionPoint> records = Worked(sense);
    records[1].radius = -records[1].radius;
    const Built built = Build(records);
    const CurveTable table = BuildCurveTable(built.loaded, built.elements);
    const CurveRow& row = table.rows[1];
    EXPECT_NEAR(*row.deflection, -sense * 320 * pi / 180, 1e-12);
    const Warning warning{sense < 0 ? Message::RadiusAgainstRightCorner : Message::RadiusAgainstLeftCorner, {}};
    EXPECT_EQ(row.warnings, std::vector<Warning>{warning});
    // ZH lies beyond the point: T1 counts backward, and the point keeps
    // the station where the straight passes it.
    EXPECT_LT(*row.tangentIn, 0);
    EXPECT_NEAR(*row.station, 1000, 1e-9);
  }
}

// A radius too large for its 1000 m legs: the tangent chain leaves QD at
// 72°51′ instead of 90° and the curve turns 10°41′ at a corner of 38°39′.
// Curves that fit their legs, with and without spirals, in either sense
// and between other curves, are not warned about.
TEST(CurveTable, CurveThatDoesNotFollowItsLegs) {
  struct Case {
    const char* what;
    std::string input;
    std::vector<std::pair<std::string, Warning>> warnings;
  };
  const Case cases[] = {
      {"radius too large", "QD 0 0\nJD 1000 0 -5000\nZD 2000 800\n",
       {{"JD1", {Message::CurveOffItsLegs, {"10°41′46″", "38°39′35″"}}}}},
      // A left corner turning 90° between legs of 100 m: the tangent chain
      // turns right, yet the fault is the size of the curve, not its sense.
      {"left radius too large for short legs", "QD 0 0\nJD 100 0 -1000\nZD 100 100\n",
       {{"JD1", {Message::CurveOffItsLegs, {"282°03′04″", "90°00′00″"}}}}},
      {"right radius too large for short legs", "QD 0 0\nJD 100 0 1000\nZD 100 -100\n",
       {{"JD1", {Message::CurveOffItsLegs, {"282°03′04″", "90°00′00″"}}}}},
      {"right with spirals", "QD 0 0\nJD 0 1000 600 120 80\nZD 642.788 1766.044\n", {}},
      {"left without spirals", "QD 0 0\nJD 0 1000 -600\nZD -642.788 1766.044\n", {}},
      {"reverse curves", "QD 0 0\nJD 0 1000 300 50 50\nJD 600 1600 -300 50 50\nZD 600 2600\n", {}},
      {"the small example", ReadBytes(TestData("small.txt")),
       {{"JD3", {Message::CornerTurns, {"55°30′18″"}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Built built = Build(c.input);
    EXPECT_EQ(Told(BuildCurveTable(built.loaded, built.elements)), c.warnings);
  }
}

// Two curves whose tangents fill their leg exactly leave a straight of
// about 1e-9 m between them; its direction from its two nearly equal end
// points was 40°00′02″ where the design turns to 40°00′00″.
TEST(CurveTable, AzimuthOfAStraightShorterThanAMillimetreFromItsEnds) {
  const Built built = Build(
      "QD 0 0\nJD 0 1000 600 120 80\nJD 333.480524354 1397.426612960 -600 80 120\n"
      "ZD 333.480524354 2397.426612960\n");
  const CurveTable table = BuildCurveTable(built.loaded, built.elements);
  ASSERT_LT(*table.rows[1].straightLength, 0.001);
  EXPECT_EQ(table.rows[1].azimuthOut, FirstCurve(built.elements).GetExitSpiralEndAzimuth());
  EXPECT_EQ(AzimuthText(*table.rows[1].azimuthOut), "40°00′00″");
  // A straight of a millimetre or more keeps its own direction.
  const CUnitLine& next = *table.chain.lines[2];
  EXPECT_EQ(*table.rows[2].azimuthOut, Azimuth(next.target() - next.source()));
}

TEST(SpiralClosure, GapBetweenExactClothoidAndArcEnd) {
  // A right-angled corner; the gaps are from the exact clothoid by
  // quadrature against the arc end placed with the series p and m.
  struct Case {
    double radius, lengthIn, lengthOut, entryGap, exitGap;
    std::vector<Warning> warnings;
  };
  const Case cases[] = {
      {50, 50, 50, 1.44081317644e-3, 1.44081317644e-3,
       {{Message::SpiralClosure, {"1", "1.441"}}, {Message::SpiralClosure, {"2", "1.441"}}}},
      {30, 40, 40, 3.63130718418e-3, 3.63130718418e-3,
       {{Message::SpiralClosure, {"1", "3.631"}}, {Message::SpiralClosure, {"2", "3.631"}}}},
      {300, 100, 100, 3.57060992e-5, 3.57060992e-5, {}},
      {50, 50, 0, 1.44081317644e-3, 0, {{Message::SpiralClosure, {"1", "1.441"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "R " << c.radius << " L " << c.lengthIn << " " << c.lengthOut);
    const Built built = Build({Record(PointKind::Centre, 0, 0),
                               Record(PointKind::Intersection, 0, 1000, -c.radius, c.lengthIn, c.lengthOut),
                               Record(PointKind::Centre, 1000, 1000)});
    const CurveTable table = BuildCurveTable(built.loaded, built.elements);
    const CurveRow& row = table.rows[1];
    EXPECT_TRUE(row.entryClosure.present);
    EXPECT_NEAR(row.entryClosure.gap, c.entryGap, 1e-9);
    EXPECT_LT(std::fabs(row.entryClosure.angleGap), 1e-12);
    EXPECT_EQ(row.exitClosure.present, c.lengthOut > 0);
    EXPECT_NEAR(row.exitClosure.gap, c.exitGap, 1e-9);
    EXPECT_LT(std::fabs(row.exitClosure.angleGap), 1e-12);
    EXPECT_EQ(row.warnings, c.warnings);
  }
}

// The one list of main points, each on its own in the order of the chain:
// QZ half the curve's length from ZH, every point of the curve crossed
// toward its centre.
TEST(MainPoints, OneListInTheOrderOfTheChain) {
  for (double sense : {-1.0, 1.0}) {
    SCOPED_TRACE(sense < 0 ? "right turn" : "left turn");
    const Built built = Build(Worked(sense));
    const CurveTable table = BuildCurveTable(built.loaded, built.elements);
    const std::vector<MainPoint> points = MainPointList(table);
    std::vector<std::string> names;
    for (const MainPoint& point : points) names.push_back(point.name);
    EXPECT_EQ(names, (std::vector<std::string>{"QD", "ZH", "HY", "QZ", "YH", "HZ", "ZD"}));
    const MainStations& st = *table.rows[1].mainStations;
    EXPECT_EQ(points[3].station, st.qz);
    EXPECT_NEAR(st.qz, st.zh + *table.rows[1].curveLength / 2, 1e-9);
    const Point_2 centre = FirstCurve(built.elements).center();
    for (const MainPoint& point : points) {
      SCOPED_TRACE(point.name);
      EXPECT_EQ(point.onCurve, point.record == 1);
      EXPECT_NEAR(point.inside.squared_length(), 1, 1e-12);
      if (point.onCurve) {
        EXPECT_GT((centre - point.point) * point.inside, 0);
      }
    }
  }
  EXPECT_TRUE(MainPointList(CurveTable{}).empty());
}

TEST(StationTable, PointsLieOnTheirElements) {
  for (double sense : {-1.0, 1.0}) {
    SCOPED_TRACE(sense < 0 ? "right turn" : "left turn");
    const Built built = Build(Worked(sense));
    const CurveTable table = BuildCurveTable(built.loaded, built.elements);
    const MainStations& st = *table.rows[1].mainStations;
    const CUnitCurve& curve = FirstCurve(built.elements);
    const double R = std::sqrt(curve.squared_radius());
    const double o = curve.orientation() == CGAL::COUNTERCLOCKWISE ? 1 : -1;
    const Vector_2 in = Heading(curve.GetEntrySpiralStartAzimuth());
    const Vector_2 out = Heading(curve.GetExitSpiralEndAzimuth());
    int onEntry = 0, onArc = 0, onExit = 0;
    for (const StationRow& row : BuildStationTable(table, 10)) {
      SCOPED_TRACE(StationText(row.station));
      Point_2 expected = row.point;
      Vector_2 direction = Heading(row.azimuth);
      if (row.station > st.zh && row.station < st.hy) {
        // On the clothoid from ZH along the incoming straight.
        const double l = row.station - st.zh;
        expected = Integrated(curve.GetEntrySpiralStart(), in, o, R * 120, l);
        direction = Rotated(in, o * l * l / (2 * R * 120));
        ++onEntry;
      } else if (row.station > st.yh && row.station < st.hz) {
        // On the clothoid back from HZ along the outgoing straight.
        const double l = st.hz - row.station;
        expected = Integrated(curve.GetExitSpiralEnd(), -out, -o, R * 80, l);
        direction = Rotated(out, -o * l * l / (2 * R * 80));
        ++onExit;
      } else if (row.station >= st.hy && row.station <= st.yh) {
        // On the circle, as far round from HY as the station says.
        const Vector_2 radial = row.point - curve.center();
        EXPECT_NEAR(std::sqrt(radial.squared_length()), R, 1e-9);
        EXPECT_NEAR(std::sqrt((row.point - curve.GetEntryPoint()).squared_length()),
                    2 * R * std::sin((row.station - st.hy) / (2 * R)), 1e-9);
        expected = curve.center() + Rotated(curve.GetEntryPoint() - curve.center(), o * (row.station - st.hy) / R);
        direction = Rotated(radial / R, o * pi / 2);
        ++onArc;
      } else {
        // On one of the straights, heading along it.
        const bool before = row.station <= st.zh;
        const Point_2 end = before ? curve.GetEntrySpiralStart() : curve.GetExitSpiralEnd();
        const Vector_2 along = before ? in : out;
        EXPECT_NEAR(CGAL::determinant(row.point - end, along), 0, 1e-9);
        direction = along;
      }
      EXPECT_NEAR(row.point.x(), expected.x(), 1e-9);
      EXPECT_NEAR(row.point.y(), expected.y(), 1e-9);
      EXPECT_NEAR(Heading(row.azimuth).x(), direction.x(), 1e-12);
      EXPECT_NEAR(Heading(row.azimuth).y(), direction.y(), 1e-12);
    }
    EXPECT_EQ(onEntry, 12);  // 730 ... 840
    EXPECT_EQ(onExit, 8);    // 1170 ... 1240
    EXPECT_GT(onArc, 30);
  }
}

TEST(StationTable, CrossesAKilometre) {
  const Built built = Build("QD 0 0\nZD 0 1010\n");
  const CurveTable table = BuildCurveTable(built.loaded, built.elements);
  const std::vector<StationRow> rows = BuildStationTable(table, 20);
  ASSERT_EQ(rows.size(), 52u);
  const std::string csv = StationsCsv(rows, table.numbering);
  for (const char* line : {"\r\nK0+980.000,980.000,980.000,0.000,0°00′00″,\r\n",
                           "\r\nK1+000.000,1000.000,1000.000,0.000,0°00′00″,\r\n",
                           "\r\nK1+010.000,1010.000,1010.000,0.000,0°00′00″,ZD\r\n"})
    EXPECT_NE(csv.find(line), std::string::npos) << line;
}

TEST(StationTable, RegularStationNearAMainPoint) {
  // A corner without curve a little away from the multiple 100.
  struct Case {
    double offset;
    size_t rowsNear100;
  };
  for (const Case& c : {Case{0.0003, 1}, Case{-0.0004, 1}, Case{0.0006, 2}, Case{-0.0007, 2}}) {
    SCOPED_TRACE(c.offset);
    std::vector<IntersectionPoint> records = {Record(PointKind::Centre, 0, 0),
                                              Record(PointKind::Intersection, 0, 100 + c.offset),
                                              Record(PointKind::Centre, 100, 100 + c.offset)};
    const Built built = Build(records);
    const std::vector<StationRow> rows =
        BuildStationTable(BuildCurveTable(built.loaded, built.elements), 20);
    size_t near = 0;
    for (const StationRow& row : rows) {
      if (std::fabs(row.station - 100) > 0.001) continue;
      ++near;
      if (!row.name.empty()) {
        EXPECT_EQ(row.name, "JD");
        EXPECT_NEAR(row.station, 100 + c.offset, 1e-9);
      }
    }
    EXPECT_EQ(near, c.rowsNear100);
  }
}

TEST(StationTable, StepThatIsNotAPositiveNumberGivesTheMainPointsAlone) {
  const Built built = Build(Worked(-1));
  const CurveTable table = BuildCurveTable(built.loaded, built.elements);
  const std::vector<std::string> main = {"QD", "ZH", "HY", "QZ", "YH", "HZ", "ZD"};
  for (double step : {0.0, -20.0, std::numeric_limits<double>::quiet_NaN(),
                      std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(step);
    const std::vector<StationRow> rows = BuildStationTable(table, step);
    ASSERT_EQ(rows.size(), main.size());
    EXPECT_EQ(Names(rows), main);
  }
}

// The count of rows known before any is made is the number of rows made,
// where the multiples of the step fall on main points, near them and
// between them.
TEST(StationTable, RowCountWithoutMakingTheRows) {
  const Built curve = Build(Worked(-1));
  const Built small = Build(ReadBytes(TestData("small.txt")));
  const Built corner = Build("QD 0 0\nJD 0 100.0003\nJD 100 100.0003\nJD 100 200.0007\nZD 0 300\n");
  for (const Built* built : {&curve, &small, &corner}) {
    const CurveTable table = BuildCurveTable(built->loaded, built->elements);
    for (double step : {0.0, -1.0, 0.0004, 0.01, 0.3, 7.3, 20.0, 100.0, 100.0003, 1e9,
                        std::numeric_limits<double>::infinity()}) {
      SCOPED_TRACE(step);
      if (step < 0.01 && built != &corner) continue;  // millions of rows
      EXPECT_EQ(StationRowCount(table, step), static_cast<double>(BuildStationTable(table, step).size()));
    }
  }
  // A line far too long for its rows to be made: QD and ZD fall on
  // multiples. Beyond 2^53 multiples the count is the division's, to the
  // doubles' spacing there.
  const Built line = Build("QD 0 0\nZD 0 1000000000000\n");
  const CurveTable table = BuildCurveTable(line.loaded, line.elements);
  EXPECT_EQ(StationRowCount(table, 20), 5e10 + 1);
  EXPECT_GE(StationRowCount(table, 1e-4), 1e16);
}

TEST(Tables, ElementsThatDoNotBelongToTheRecords) {
  const Built curve = Build(Worked(-1));
  const Built straight = Build("QD 0 0\nZD 0 1000\n");
  const Built corner = Build("QD 0 0\nJD 0 500\nZD 300 900\n");
  const Built small = Build(ReadBytes(TestData("small.txt")));
  const std::vector<IntersectionPoint> one(curve.loaded.begin(), curve.loaded.begin() + 1);
  struct Case {
    const char* what;
    const std::vector<IntersectionPoint>& loaded;
    const ElementList& elements;
  };
  for (const Case& c : {Case{"a curve where the records have none", straight.loaded, curve.elements},
                        Case{"more curves than interior records", curve.loaded, small.elements},
                        Case{"fewer lines than the records need", curve.loaded, straight.elements},
                        Case{"one record", one, curve.elements}}) {
    SCOPED_TRACE(c.what);
    const CurveTable table = BuildCurveTable(c.loaded, c.elements);
    EXPECT_TRUE(IsError(table.error, Message::TableMismatch, {}));
    EXPECT_TRUE(table.rows.empty());
    EXPECT_TRUE(BuildStationTable(table, 20).empty());
    EXPECT_FALSE(StreamStationsCsv(table, 20, 1, [](std::string_view) { return true; }));
  }
}

TEST(CurveTable, CentreRecordWhoseStraightsDoNotCross) {
  // A half turn about a given centre: the straights run back parallel.
  const Built built = Build("QD -1000 100\nCE 0 0 100\nZD -1000 -100\n");
  const CurveTable table = BuildCurveTable(built.loaded, built.elements);
  ASSERT_EQ(table.rows.size(), 3u);
  const CurveRow& row = table.rows[1];
  EXPECT_NEAR(*row.deflection, -pi, 1e-12);
  EXPECT_EQ(row.warnings, (std::vector<Warning>{{Message::ParallelStraights, {}}}));
  EXPECT_EQ(CsvLine(CurvesCsv(table, CatalogueWarningText), "JD1"),
            "JD1,,,,180°00′00″,右,100.000,0.000,0.000,,,314.159,314.159,,,K1+000.000,K1+000.000,K1+157.080,"
            "K1+314.159,K1+314.159,,270°00′00″,1000.000,前后直线平行，无交点");
  EXPECT_FALSE(table.rows[0].distanceToNext);
  EXPECT_NEAR(*table.rows[2].station, 2314.159265, 1e-6);
}

TEST(Texts, CsvFieldsQuotedOnlyWhenNeeded) {
  const std::pair<const char*, const char*> cases[] = {
      {"JD1", "JD1"},
      {"交点未设曲线，线路在此折转", "交点未设曲线，线路在此折转"},
      {"a,b", "\"a,b\""},
      {"say \"R\"", "\"say \"\"R\"\"\""},
      {"", ""},
  };
  for (const auto& [field, text] : cases) EXPECT_EQ(CsvField(field), text);
}

TEST(Csv, NumbersThatRoundToZeroHaveNoSign) {
  const std::string csv = StationsCsv({{-0.0004, Point_2(-1e-9, -0.0004), 2 * pi - 1e-9, "QD"}}, CStationing());
  EXPECT_EQ(csv.substr(csv.find("\r\n") + 2), "K0+000.000,0.000,0.000,0.000,0°00′00″,QD\r\n");
}

// The two files of a small alignment, compared byte for byte with files
// checked by hand. Set VELMARO_REGENERATE_TABLES=1 to write them anew, then
// read the diff.
TEST(Csv, GoldenFilesOfASmallAlignment) {
  const Built built = Build(ReadBytes(TestData("small.txt")));
  const CurveTable table = BuildCurveTable(built.loaded, built.elements);
  const std::string curves = CurvesCsv(table, CatalogueWarningText);
  const std::string stations = StationsCsv(BuildStationTable(table, 100), table.numbering);
  if (std::getenv("VELMARO_REGENERATE_TABLES")) {
    ASSERT_TRUE(WriteFile(TestData("small.txt.curves.csv"), curves));
    ASSERT_TRUE(WriteFile(TestData("small.txt.stations.csv"), stations));
    GTEST_SKIP() << "golden files written";
  }
  EXPECT_EQ(curves, ReadBytes(TestData("small.txt.curves.csv")));
  EXPECT_EQ(stations, ReadBytes(TestData("small.txt.stations.csv")));
}

// The station file goes out in pieces of whole rows as it is computed; put
// together they are the file, and a write that fails stops the table.
TEST(Csv, StationsStreamedInPiecesOfWholeRows) {
  const Built built = Build(ReadBytes(TestData("small.txt")));
  const CurveTable table = BuildCurveTable(built.loaded, built.elements);
  std::vector<std::string> pieces;
  ASSERT_TRUE(StreamStationsCsv(table, 1, 4096, [&](std::string_view bytes) {
    pieces.emplace_back(bytes);
    return true;
  }));
  std::string whole;
  for (const std::string& piece : pieces) {
    EXPECT_LT(piece.size(), 4096u + 100u);
    EXPECT_EQ(piece.substr(piece.size() - 2), "\r\n");
    whole += piece;
  }
  EXPECT_GT(pieces.size(), 30u);
  EXPECT_EQ(whole, StationsCsv(BuildStationTable(table, 1), table.numbering));

  // Progress: after each full piece, the rows handed on so far, rising
  // and short of the whole table; the bytes are the same.
  std::vector<double> told;
  std::string again;
  ASSERT_TRUE(StreamStationsCsv(
      table, 1, 4096,
      [&](std::string_view bytes) {
        again += bytes;
        return true;
      },
      nullptr, [&](double rows) { told.push_back(rows); }));
  EXPECT_EQ(again, whole);
  EXPECT_EQ(told.size(), pieces.size() - 1);
  for (size_t i = 1; i < told.size(); ++i) EXPECT_GT(told[i], told[i - 1]);
  ASSERT_FALSE(told.empty());
  EXPECT_LT(told.back(), StationRowCount(table, 1));

  size_t calls = 0;
  EXPECT_FALSE(StreamStationsCsv(table, 1, 4096, [&](std::string_view) { return ++calls < 3; }));
  EXPECT_EQ(calls, 3u);
}

// A sheet's CSV told in pieces as the station table's is: the same bytes
// whatever the pieces, and its progress the rows handed on, rising.
TEST(StreamSheetCsv, PiecesAndProgress) {
  WorkbookSheet sheet{"中边桩坐标表", {"桩号", "X(N)"}, {}, [](const SheetRowSink& append) {
                        for (int i = 0; i < 1000; ++i)
                          if (!append({Cell::Of("K0+" + std::to_string(i)), Cell::Of(i * 0.5)})) return;
                      }, 1000, {}};
  std::string whole, pieces;
  ASSERT_TRUE(StreamSheetCsv(sheet, 1 << 20, [&](std::string_view bytes) {
    whole += bytes;
    return true;
  }));
  std::vector<double> told;
  ASSERT_TRUE(StreamSheetCsv(
      sheet, 512,
      [&](std::string_view bytes) {
        pieces += bytes;
        return true;
      },
      [&](double rows) { told.push_back(rows); }));
  EXPECT_EQ(pieces, whole);
  ASSERT_GT(told.size(), 10u);
  for (size_t i = 1; i < told.size(); ++i) EXPECT_GT(told[i], told[i - 1]);
  EXPECT_LT(told.back(), 1000);
}
