// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/located_table.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/elements.h"
#include "output/format.h"
#include "tables/curve_table.h"
#include "tables/side_stakes.h"
#include "tables/station_table.h"
#include "tests/fixtures.h"

namespace {

struct Example {
  Built built = Build(ReadBytes(ExamplePath()));
  CurveTable table = BuildCurveTable(built.loaded, built.elements);
};

SurveyedPoint Surveyed(const char* name, const Point_2& p, std::optional<double> h) {
  SurveyedPoint point;
  point.name = name;
  point.x = p.x();
  point.y = p.y();
  point.h = h;
  return point;
}

Located LocateOn(const CLocator& locator, const SurveyedPoint& point) {
  return locator.Locate(Point_2(point.x, point.y));
}

std::vector<std::string> Texts(const std::vector<Cell>& cells) {
  std::vector<std::string> texts;
  for (const Cell& cell : cells) texts.push_back(CellText(cell));
  return texts;
}

}  // namespace

// The side stakes of every row of the example's station table, located
// back: the row's station and the stake's offset.
TEST(Located, SideStakesOfTheStationTableRoundTrip) {
  const Example example;
  ASSERT_FALSE(example.table.error);
  const CLocator locator(example.table.chain.walk);
  const std::vector<StationRow> rows = BuildStationTable(example.table, 20);
  ASSERT_GT(rows.size(), 1000u);
  for (const StationRow& row : rows) {
    for (const double d : {-30.0, -8.0, -3.5, 0.0, 0.25, 8.0, 120.0}) {
      const Located at = locator.Locate(StakeAt(row.point, row.azimuth, d));
      EXPECT_NEAR(at.station, row.station, 1e-6) << row.station << " " << row.name << " " << d;
      EXPECT_NEAR(at.offset, d, 1e-6) << row.station << " " << row.name << " " << d;
      EXPECT_FALSE(at.outside || at.several) << row.station << " " << d;
    }
  }
}

// Every corner of the example lies off its curve by the external distance
// E of the curve table, on the outside of the turn (right of a left turn),
// its foot on the arc, on the line from the centre through the corner.
TEST(Located, CornersLieTheirExternalDistanceOffTheArc) {
  const Example example;
  const CLocator locator(example.table.chain.walk);
  const std::vector<std::string> names = PieceNames(example.table.chain);
  int curves = 0;
  for (size_t i = 0; i < example.table.rows.size(); ++i) {
    const CurveRow& row = example.table.rows[i];
    if (row.role != RowRole::Curve) continue;
    ++curves;
    const Located at = locator.Locate(*row.point);
    EXPECT_NEAR(at.offset, *row.deflection > 0 ? *row.external : -*row.external, 1e-6) << row.name;
    EXPECT_EQ(names[at.foot.piece], "圆曲线 " + row.name);
    const MainStations& main = row.mainStations.value();
    EXPECT_TRUE(main.hy < at.station && at.station < main.yh) << row.name;
    const Point_2 centre = example.table.chain.curves[i].curve->center();
    const Vector_2 ray = *row.point - centre, foot = at.foot.point - centre;
    EXPECT_NEAR(CGAL::determinant(ray, foot) / std::sqrt(ray.squared_length()), 0, 1e-6) << row.name;
  }
  EXPECT_EQ(curves, 10);
}

// The header and the cells with a profile, in the line's numbering: a
// point beside the first straight with a height, an unnamed one beside a
// spiral without, one at a curve's centre, one behind the start; and
// without a profile.
TEST(Located, CellsWithAndWithoutAProfile) {
  const Example example;
  const AlignmentChain& chain = example.table.chain;
  const CLocator locator(chain.walk);
  const LocatedColumns columns{PieceNames(chain), [](double s) { return StationText(s + 1000); },
                               [](double s) { return s + 1000; }, [](double s) { return 100 + s / 1000; }};
  const double spiral = chain.curves[3].stations.zh + 20;
  const LinePoint a = chain.walk.Evaluate(500), b = chain.walk.Evaluate(spiral);
  const SurveyedPoint beside = Surveyed("P1", StakeAt(a.point, a.azimuth, -4), 101.2);
  const SurveyedPoint unnamed = Surveyed("", StakeAt(b.point, b.azimuth, 2.5), std::nullopt);
  const auto text = [](double v) { return FixedText(v, 3); };
  const struct {
    SurveyedPoint point;
    std::vector<std::string> texts;
  } cases[] = {
      {beside,
       {"P1", text(beside.y), text(beside.x), "K1+500.000", "1500.000", "-4.000",
        text(a.point.y()), text(a.point.x()), AzimuthText(a.azimuth), "直线", "100.500", "0.700", ""}},
      {unnamed,
       {"", text(unnamed.y), text(unnamed.x), StationText(spiral + 1000), text(spiral + 1000),
        "2.500", text(b.point.y()), text(b.point.x()), AzimuthText(b.azimuth), "第一缓和曲线 JD3",
        text(100 + spiral / 1000), "", ""}},
      {Surveyed("Q", Point_2(436500, 3375190), 3),
       {"Q", "3375190.000", "436500.000", "", "", "", "", "", "", "", "", "", "超出线路范围"}},
  };
  EXPECT_EQ(LocatedHeader(true),
            (std::vector<std::string>{"点名", "X(N)", "Y(E)", "桩号", "里程", "偏距", "垂足 X(N)", "垂足 Y(E)",
                                      "切线方位角", "线元", "设计高程", "高差", "备注"}));
  for (const auto& k : cases)
    EXPECT_EQ(Texts(LocatedCells(k.point, LocateOn(locator, k.point), columns)), k.texts) << k.point.name;

  // At the centre of curve 4 every point near HY is a foot.
  const SurveyedPoint centre = Surveyed("C4", chain.curves[4].curve->center(), std::nullopt);
  const std::vector<std::string> texts = Texts(LocatedCells(centre, LocateOn(locator, centre), columns));
  EXPECT_EQ(texts.back(), "多解");
  EXPECT_EQ(texts[9].substr(texts[9].size() - 4), " JD4");

  // Without a profile the two height columns go.
  const LocatedColumns plain{columns.pieces, columns.name, columns.value, {}};
  EXPECT_EQ(LocatedHeader(false).size(), 11u);
  EXPECT_EQ(Texts(LocatedCells(beside, LocateOn(locator, beside), plain)),
            (std::vector<std::string>{"P1", text(beside.y), text(beside.x), "K1+500.000",
                                      "1500.000", "-4.000", text(a.point.y()), text(a.point.x()),
                                      AzimuthText(a.azimuth), "直线", ""}));
  const SurveyedPoint far = Surveyed("Z", Point_2(460000, 3392000), 1);
  EXPECT_EQ(Texts(LocatedCells(far, LocateOn(locator, far), plain)),
            (std::vector<std::string>{"Z", "3392000.000", "460000.000", "", "", "", "", "", "", "", "超出线路范围"}));
}
