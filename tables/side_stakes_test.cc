// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/side_stakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "output/format.h"
#include "tables/station_table.h"
#include "tests/fixtures.h"

namespace {

TEST(SideStakes, OffsetListsAsTyped) {
  const struct {
    const char* text;
    std::vector<double> offsets;  // empty: refused
  } cases[] = {{"-3.5,3.5", {-3.5, 3.5}}, {"-8, -4 ,+4,8", {-8, -4, 4, 8}}, {"0", {0}}, {"", {}},
               {"-3.5,", {}},            {",3", {}},                      {"3,,4", {}}, {"x", {}},
               {"1e999", {}},            {"nan", {}},                     {"inf", {}},  {"3 4", {}},
               {"--3", {}}};
  for (const auto& k : cases) {
    std::vector<double> offsets{99};
    const std::optional<Error> error = OffsetsFromText(k.text, offsets);
    if (k.offsets.empty()) {
      ASSERT_TRUE(error) << k.text;
      EXPECT_EQ(error->message, Message::BadOffsets);
      EXPECT_EQ(error->args, std::vector<std::string>{k.text});
      EXPECT_EQ(offsets, std::vector<double>{99}) << k.text;
    } else {
      EXPECT_FALSE(error) << k.text;
      EXPECT_EQ(offsets, k.offsets) << k.text;
    }
  }
}

TEST(SideStakes, LeftIsNegativeOnTheNormalToTravel) {
  // Travel north: the left stake lies west; travel east: the right one south.
  const Point_2 west = StakeAt(Point_2(100, 200), 0, -3);
  EXPECT_NEAR(west.x(), 97, 1e-12);
  EXPECT_NEAR(west.y(), 200, 1e-12);
  const Point_2 south = StakeAt(Point_2(100, 200), pi / 2, 2);
  EXPECT_NEAR(south.x(), 100, 1e-12);
  EXPECT_NEAR(south.y(), 198, 1e-12);
}

TEST(SideStakes, StakesBeyondTheCentreOfABendStayEmpty) {
  // A left-hand bend of radius 100: its centre lies 100 m to the left.
  EXPECT_TRUE(StakeCrossesCentre(-100, 0.01));
  EXPECT_FALSE(StakeCrossesCentre(-99.9, 0.01));
  EXPECT_FALSE(StakeCrossesCentre(500, 0.01));
  EXPECT_TRUE(StakeCrossesCentre(120, -0.01));
  EXPECT_FALSE(StakeCrossesCentre(-1e9, 0));
  const SideStakeRow row{"K0+100.000", 100, Point_2(0, 0), 0, 0.01, 12.5, "HY"};
  std::vector<std::string> texts;
  for (const Cell& cell : SideStakeCells(row, {-150, 5}, true)) texts.push_back(CellText(cell));
  const std::vector<std::string> expected{"K0+100.000", "100.000", "0.000", "0.000", "0°00′00″", "", "",
                                          "0.000", "5.000", "12.500", "HY"};
  EXPECT_EQ(texts, expected);
  const std::vector<std::string> header{"桩号", "里程", "中桩 X(N)", "中桩 Y(E)", "切线方位角", "左150.000 X(N)",
                                        "左150.000 Y(E)", "右5.000 X(N)", "右5.000 Y(E)", "设计高程", "点名"};
  EXPECT_EQ(SideStakeHeader({-150, 5}, true), header);
}

// A railway curve worked by hand: ZH at K52+001.615 (X 388071.927,
// Y 508789.089), the straight before it at the azimuth 183°17′08.9″, a
// left turn of 43°31′02″, R 960 m and spirals of 120 m. The line starts
// at K50+000, 2001.615 m before ZH. Its station table and the 8 m side
// stakes at K52+065, K52+075 and K52+085 are checked against the clothoid
// evaluated here by its series.
struct RailwayCurve {
  static constexpr double R = 960, Ls = 120, zhDistance = 2001.615;
  static constexpr double zhNorth = 388071.927, zhEast = 508789.089;
  double azimuth = (183 + 17 / 60.0 + 8.9 / 3600) * pi / 180;
  double turn = (43 + 31 / 60.0 + 2 / 3600.0) * pi / 180;

  // The tangent length of a symmetric curve: (R + p)·tan(α/2) + m with
  // the shift p and the tangent offset m of the spiral.
  double Tangent() const {
    const double p = Ls * Ls / (24 * R) - std::pow(Ls, 4) / (2688 * std::pow(R, 3));
    const double m = Ls / 2 - std::pow(Ls, 3) / (240 * R * R);
    return (R + p) * std::tan(turn / 2) + m;
  }
  // The input file: x easting, y northing.
  std::string Input() const {
    const double n0 = zhNorth - zhDistance * std::cos(azimuth), e0 = zhEast - zhDistance * std::sin(azimuth);
    const double nj = zhNorth + Tangent() * std::cos(azimuth), ej = zhEast + Tangent() * std::sin(azimuth);
    const double out = azimuth - turn;
    char text[256];
    std::snprintf(text, sizeof text, "QD %.9f %.9f\nJD %.9f %.9f %.1f %.1f\nZD %.9f %.9f\n", e0, n0, ej, nj, -R, Ls,
                  ej + 1500 * std::sin(out), nj + 1500 * std::cos(out));
    return text;
  }
  // The point l metres into the entry spiral, x along the straight and y
  // to its left, by the clothoid's series; and the direction there.
  Point_2 OnSpiral(double l, double& direction) const {
    const double c = R * Ls;
    const double x = l - std::pow(l, 5) / (40 * c * c) + std::pow(l, 9) / (3456 * std::pow(c, 4));
    const double y = std::pow(l, 3) / (6 * c) - std::pow(l, 7) / (336 * std::pow(c, 3)) +
                     std::pow(l, 11) / (42240 * std::pow(c, 5));
    direction = azimuth - l * l / (2 * c);
    const double left = azimuth - pi / 2;
    return Point_2(zhEast + x * std::sin(azimuth) + y * std::sin(left),
                   zhNorth + x * std::cos(azimuth) + y * std::cos(left));
  }
};

TEST(SideStakes, TheWorkedRailwayCurve) {
  const RailwayCurve curve;
  const Built built = Build(curve.Input());
  const CurveTable table = BuildCurveTable(built.loaded, built.elements);
  ASSERT_FALSE(table.error);
  const MainStations& main = table.rows[1].mainStations.value();
  EXPECT_NEAR(main.zh, RailwayCurve::zhDistance, 1e-6);
  EXPECT_NEAR(main.hy - main.zh, RailwayCurve::Ls, 1e-9);
  const SideStakeInputs inputs{{-8, 8}, 5, [](double d) { return StationText(50000 + d); }, [](double d) { return d; },
                               {}};
  std::vector<SideStakeRow> rows;
  ForEachSideStakeRow(table, 5, inputs, [&](const SideStakeRow& row) {
    rows.push_back(row);
    return true;
  });
  const std::vector<StationRow> stations = BuildStationTable(table, 5);
  ASSERT_EQ(rows.size(), stations.size());
  int checked = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const SideStakeRow& row = rows[i];
    EXPECT_EQ(row.value, stations[i].station);
    if (row.name == "ZH") {
      EXPECT_NEAR(row.point.y(), RailwayCurve::zhNorth, 1e-6);
      EXPECT_NEAR(row.point.x(), RailwayCurve::zhEast, 1e-6);
    }
    // K52+065, K52+075, K52+085.
    const double l = row.value - RailwayCurve::zhDistance;
    if (!(l > 60 && l < 90 && std::fmod(row.value - 5, 10) == 0)) continue;
    EXPECT_EQ(row.station, checked == 0 ? "K52+065.000" : checked == 1 ? "K52+075.000" : "K52+085.000");
    ++checked;
    double direction = 0;
    const Point_2 centre = curve.OnSpiral(l, direction);
    EXPECT_NEAR(row.point.x(), centre.x(), 1e-6) << row.value;
    EXPECT_NEAR(row.point.y(), centre.y(), 1e-6) << row.value;
    EXPECT_NEAR(std::remainder(row.azimuth - direction, 2 * pi), 0, 1e-9) << row.value;
    const std::vector<Cell> cells = SideStakeCells(row, inputs.offsets, false);
    for (int side = 0; side < 2; ++side) {
      const double d = side == 0 ? -8 : 8;
      // On the normal to the direction: to the left when d < 0.
      const double north = centre.y() + d * std::cos(direction + pi / 2);
      const double east = centre.x() + d * std::sin(direction + pi / 2);
      EXPECT_NEAR(cells[5 + 2 * side].number, north, 1e-6) << row.value << " " << d;
      EXPECT_NEAR(cells[6 + 2 * side].number, east, 1e-6) << row.value << " " << d;
    }
  }
  EXPECT_EQ(checked, 3);
}

// A corner without curve gives its row twice, with the direction that
// arrives and the one that leaves; a row that is not a corner once.
TEST(SideStakes, ACornerWithoutCurveTwice) {
  const Built built = Build("QD 0 0\nJD 100 0\nZD 100 100\n");
  const CurveTable table = BuildCurveTable(built.loaded, built.elements);
  const SideStakeInputs inputs{{-1}, 50, [](double d) { return StationText(d); }, [](double d) { return d; }, {}};
  std::vector<std::string> seen;
  ForEachSideStakeRow(table, 50, inputs, [&](const SideStakeRow& row) {
    const Point_2 stake = StakeAt(row.point, row.azimuth, -1);
    seen.push_back(row.name + " " + FixedText(row.value, 0) + " " + AzimuthText(row.azimuth) + " " +
                   FixedText(stake.x(), 0) + "," + FixedText(stake.y(), 0));
    return true;
  });
  const std::vector<std::string> expected{"QD 0 90°00′00″ 0,1", " 50 90°00′00″ 50,1", "JD 100 90°00′00″ 100,1",
                                          "JD' 100 0°00′00″ 99,0", " 150 0°00′00″ 99,50", "ZD 200 0°00′00″ 99,100"};
  EXPECT_EQ(seen, expected);
  const WorkbookSheet sheet = SideStakeSheet(table, inputs);
  EXPECT_EQ(sheet.rowCount, 6);
}

}  // namespace
