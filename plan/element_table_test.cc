// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/plan_test.h"

// Checks the curve table through the finished drawing, not through TableLayout, so layout and
// writing are tested together. The first test reads the table's texts in document order and
// compares rows with known figures; the second builds lines with many corners and checks which
// names are listed and what the note says.
TEST(Plan, CurveTableRows) {
  // Against the example's curve element table: spirals and tangents of
  // both sides, one figure when they are equal.
  const Drawing drawing = Read(Plan(Example()).svg);
  const Node* table = drawing.Id("curve-table");
  ASSERT_NE(table, nullptr);
  std::vector<std::string> cells;
  bool inside = false;
  for (const Node& node : drawing.nodes) {
    if (&node == table) inside = true;
    // The nodes come as a flat list, so the next group's id marks the table's end; this relies on
    // the north arrow following the table.
    if (inside && node.name == "g" && node.Attribute("id") == "north-arrow") break;
    if (inside && node.name == "text") cells.push_back(node.text);
  }
  // The caption, then seven columns of a header and ten points.
  ASSERT_EQ(cells.size(), 1u + 7u * 11u);
  EXPECT_EQ(cells[0], "曲线要素表（单位：m）");
  // Row 0 is the header; row 1 takes cells 8 to 14.
  const auto row = [&cells](size_t i) {
    return std::vector<std::string>(cells.begin() + 1 + 7 * i, cells.begin() + 8 + 7 * i);
  };
  EXPECT_EQ(row(0), (std::vector<std::string>{"交点号", "转角", "半径R", "缓和曲线长Ls", "切线长T", "曲线长L",
                                              "外矢距E"}));
  EXPECT_EQ(row(1), (std::vector<std::string>{"JD1", "14°18′00″ 右", "2000.000", "150.000", "325.941",
                                              "649.164", "16.147"}));
  EXPECT_EQ(row(4), (std::vector<std::string>{"JD4", "22°42′00″ 右", "1000.000", "200.000/180.000",
                                              "300.208/291.794", "586.190", "21.485"}));
  EXPECT_EQ(row(10), (std::vector<std::string>{"JD10", "7°12′00″ 左", "3000.000", "80.000", "228.749",
                                               "456.990", "6.021"}));
}

TEST(Plan, CurveTableListsEveryCorner) {
  // 40 corners: smaller rows; 400 corners: more blocks side by side, and
  // beyond what the sheet holds, a note of how many were left out.
  struct Case {
    // A listed count of 0 stands for a table that is cut short, whose exact length is not fixed
    // here.
    size_t corners, listed;
  };
  for (const Case c : {Case{40, 40}, Case{150, 150}, Case{400, 0}}) {
    SCOPED_TRACE(c.corners);
    std::vector<IntersectionPoint> records{Record(PointKind::Centre, 0, 0)};
    // Alternating between 60 and 0 makes the line turn at each point.
    for (size_t i = 1; i <= c.corners; ++i)
      records.push_back(Record(PointKind::Intersection, 100.0 * i, i % 2 ? 60 : 0));
    records.push_back(Record(PointKind::Centre, 100.0 * (c.corners + 1), 60));
    const PlanResult result = Plan(Build(records));
    ASSERT_FALSE(result.error) << Describe(result.error);
    ExpectSound(result.svg);
    const SheetTable table = TableOf(Read(result.svg));
    if (c.listed == c.corners) {
      EXPECT_EQ(table.names, JdNames(c.corners));
      EXPECT_EQ(table.note, "");
    } else {
      ASSERT_GT(table.names.size(), 100u);
      // The names shown must be the first ones without a break, and the note must account for the
      // rest.
      EXPECT_EQ(table.names, JdNames(table.names.size()));
      EXPECT_EQ(table.note, "……另有" + std::to_string(c.corners - table.names.size()) + "个交点未列出");
    }
  }
}
