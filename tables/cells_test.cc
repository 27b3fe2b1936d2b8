// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/cells.h"

#include <gtest/gtest.h>

#include "tests/records_fixture.h"
#include "tests/test_support.h"

namespace {

// The kinds of a row's cells as one letter each: N number, T text, - empty.
std::string Kinds(const std::vector<Cell>& cells) {
  std::string kinds;
  for (const Cell& cell : cells)
    kinds += cell.kind == Cell::Kind::Number ? 'N' : cell.kind == Cell::Kind::Text ? 'T' : '-';
  return kinds;
}

}  // namespace

// The workbook shows numbers as numbers and everything else as text, so the
// kind of every column matters as much as its text; X(N) holds the
// northing, the input's y.
TEST(Cells, CurveRowsInSurveyOrder) {
  CurveRow start;
  start.name = "QD";
  start.point = Point_2(436524.77, 3378763.137);
  start.station = 0.0;
  start.distanceToNext = 600.0;
  start.azimuthOut = 0.0;
  start.straightLength = -0.0001;
  const std::vector<Cell> cells = CurveTableCells(start, CatalogueWarningText, CStationing());
  ASSERT_EQ(cells.size(), CurveTableHeader().size());
  EXPECT_EQ(Kinds(cells), "TNNT----------------NTN-");
  EXPECT_EQ(CellText(cells[1]), "3378763.137");
  EXPECT_EQ(CellText(cells[2]), "436524.770");
  EXPECT_EQ(CellText(cells[22]), "0.000");

  CurveRow corner;
  corner.name = "JD1";
  corner.point = Point_2(0, 500);
  corner.deflection = -0.5;
  corner.radius = 0.0;
  corner.warnings = {{Message::CornerTurns, {"28°38′52″"}}, {Message::ParallelStraights, {}}};
  const std::vector<Cell> turned = CurveTableCells(corner, CatalogueWarningText, CStationing());
  EXPECT_EQ(Kinds(turned), "TNN-TTN----------------T");
  EXPECT_EQ(CellText(turned[5]), "右");
  EXPECT_EQ(CellText(turned[23]), "交点未设曲线，线路在此折转28°38′52″；前后直线平行，无交点");
}

TEST(Cells, StationRows) {
  EXPECT_EQ(StationTableHeader(CStationing()), (std::vector<std::string>{"桩号", "里程", "X(N)", "Y(E)", "切线方位角", "点名"}));
  const std::vector<Cell> regular = StationTableCells({1020, Point_2(10, 20), pi / 2, ""}, CStationing());
  EXPECT_EQ(Kinds(regular), "TNNNT-");
  EXPECT_EQ(CellText(regular[0]) + " " + CellText(regular[2]) + " " + CellText(regular[3]) + " " +
                CellText(regular[4]),
            "K1+020.000 20.000 10.000 90°00′00″");
  EXPECT_EQ(Kinds(StationTableCells({0, Point_2(0, 0), 0, "QD"}, CStationing())), "TNNNTT");
}
