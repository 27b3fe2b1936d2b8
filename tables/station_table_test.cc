// SPDX-License-Identifier: GPL-3.0-or-later
// The station table of a line numbered from a start station and through
// station equations (断链).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/format.h"
#include "tables/cells.h"
#include "tables/csv.h"
#include "tables/curve_table.h"
#include "tables/station_table.h"
#include "tests/fixtures.h"

namespace {

// The columns of a row that the numbering decides: 桩号, 里程, 点名, 备注, 累距.
std::string Numbered(const StationRow& row, const CStationing& numbering) {
  const std::vector<Cell> cells = StationTableCells(row, numbering);
  std::string text;
  for (size_t i : {0, 1, 5, 6, 7}) text += (text.empty() ? "" : " | ") + CellText(cells[i]);
  return text;
}

}  // namespace

// Straight lines north, each numbered otherwise than from K0+000: every
// row in the numbering in force, one row per equation, and the row count
// worked out beforehand the same as the rows made.
TEST(StationTable, RowsInTheNumberingInForce) {
  struct Case {
    const char* file;
    double step;
    std::vector<std::string> rows;
  } cases[] = {
      // From K1+525.069 with a 短链 of 527.745 m, 1208.636 m of line end at
      // K3+261.450; the 短链 skips K2+500.
      {"QD 0 0 K1+525.069\nDL K2+000 = K2+527.745\nZD 0 1208.636\n",
       500,
       {"K1+525.069 | 1525.069 | QD |  | 0.000",
        "K2+000.000=K2+527.745 | 2527.745 | 断链 | 短链527.745m | 474.931",
        "K3+000.000 | 3000.000 |  |  | 947.186", "K3+261.450 | 3261.450 | ZD |  | 1208.636"}},
      // From K1+524.798 with a 短链 of 536.530 m and a 长链 of 14.302 m,
      // 1214.424 m end there too; the 长链 repeats K2+885.698 to K2+900.
      {"QD 0 0 K1+524.798\nDL K1+800 = K2+336.530\nDL K2+900 = K2+885.698\nZD 0 1214.424\n",
       500,
       {"K1+524.798 | 1524.798 | QD |  | 0.000",
        "K1+800.000=K2+336.530 | 2336.530 | 断链 | 短链536.530m | 275.202",
        "K2+500.000 | 2500.000 |  |  | 438.672",
        "K2+900.000=K2+885.698 | 2885.698 | 断链 | 长链14.302m | 838.672",
        "K3+000.000 | 3000.000 |  |  | 952.974", "K3+261.450 | 3261.450 | ZD |  | 1214.424"}},
      // A 长链 of 1.594 m: the rows run on at the multiples of 20 after it.
      {"QD 0 0 DK50+600\nDL DK50+622.760 = DK50+621.166\nZD 0 50\n",
       20,
       {"DK50+600.000 | 50600.000 | QD |  | 0.000", "DK50+620.000 | 50620.000 |  |  | 20.000",
        "DK50+622.760=DK50+621.166 | 50621.166 | 断链 | 长链1.594m | 22.760",
        "DK50+640.000 | 50640.000 |  |  | 41.594", "DK50+648.406 | 50648.406 | ZD |  | 50.000"}},
      // Only the prefix changes, at a multiple of the step, which the
      // equation's row stands for; a start given as metres.
      {"QD 0 0 0\nDL K0+100 = DK0+100\nZD 0 150\n",
       50,
       {"K0+000.000 | 0.000 | QD |  | 0.000", "K0+050.000 | 50.000 |  |  | 50.000",
        "K0+100.000=DK0+100.000 | 100.000 | 断链 |  | 100.000", "DK0+150.000 | 150.000 | ZD |  | 150.000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Built built = Build(c.file);
    const CurveTable table = BuildCurveTable(built.loaded, built.elements, built.numbering);
    ASSERT_FALSE(table.error);
    const std::vector<StationRow> rows = BuildStationTable(table, c.step);
    std::vector<std::string> shown;
    for (const StationRow& row : rows) shown.push_back(Numbered(row, table.numbering));
    EXPECT_EQ(shown, c.rows);
    EXPECT_EQ(StationRowCount(table, c.step), static_cast<double>(rows.size()));
    EXPECT_EQ(CellText(CurveTableCells(table.rows.back(), CatalogueWarningText, table.numbering)[3]),
              c.rows.back().substr(0, c.rows.back().find(' ')));
  }
}

// The row count stays exact where multiples of the step fall within
// kCoincidence of an equation or of a main point on either side of it,
// and over a long line with many equations.
TEST(StationTable, CountOfANumberedTableIsItsRows) {
  // 长链 of 0.8 mm at every 500 m, the multiples within kCoincidence on
  // both sides of each.
  std::string many = "QD 0 0 0.0003\n";
  for (int k = 1; k < 40; ++k) many += Format("DL %d.0004 = %d.9996\n", {k * 500, k * 500 - 1});
  many += "ZD 0 19999\n";
  for (const std::string& file :
       {std::string("QD 0 0 K0+000.0004\nDL K0+100.0004 = K0+099.9996\nJD 0 150 300 10\nZD 30 250\n"),
        std::string("QD 0 0 12345.6789\nDL K12+400 = K12+400\nDL 12400.0001 = 13000\nZD 0 300\n"), many}) {
    SCOPED_TRACE(file);
    const Built built = Build(file);
    const CurveTable table = BuildCurveTable(built.loaded, built.elements, built.numbering);
    for (double step : {0.001, 0.3, 20.0, 100.0}) {
      if (step < 1 && table.chain.length > 1000) continue;  // too many rows to make
      EXPECT_EQ(StationRowCount(table, step), static_cast<double>(BuildStationTable(table, step).size())) << step;
    }
  }
}

// A line without start station or equation keeps the columns and the
// stations it has always had; an equation on a curve is warned about on
// the curve's row, one on a straight or at the curve's ends is not.
TEST(StationTable, ColumnsOnlyForANumberedFileAndEquationsOnCurvesWarned) {
  const Built plain = Build("QD 0 0\nZD 0 100\n");
  EXPECT_EQ(StationTableHeader(plain.numbering).size(), 6u);
  const Built given = Build("QD 0 0 K0+000\nZD 0 100\n");
  EXPECT_EQ(StationTableHeader(given.numbering),
            (std::vector<std::string>{"桩号", "里程", "X(N)", "Y(E)", "切线方位角", "点名", "备注", "累距"}));
  // A right-hand curve of 40°, R 600, spirals 120 and 80.
  const std::string jd = "QD 0 0\nJD 0 1000 600 120 80\n", zd = "ZD 642.788 1766.044\n";
  const Built curve = Build(jd + zd);
  const CurveTable plainTable = BuildCurveTable(curve.loaded, curve.elements, curve.numbering);
  const MainStations st = *plainTable.rows[1].mainStations;
  struct Case {
    double at;
    bool warned;
  } cases[] = {{st.zh - 1, false}, {st.zh, false}, {st.zh + 1, true}, {st.qz, true}, {st.hz - 1, true}, {st.hz, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    const std::string at = FixedText(c.at, 4);
    const Built built = Build(jd + "DL " + at + " = " + at + "\n" + zd);
    const CurveTable table = BuildCurveTable(built.loaded, built.elements, built.numbering);
    const std::vector<std::string> lines = WarningLines(table, CatalogueWarningText);
    ASSERT_EQ(lines.size(), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_EQ(lines[0], "JD1: 断链" + EquationText(table.numbering.Equations()[0]) + "位于曲线或缓和曲线上，断链应设在直线上");
    }
  }
}
