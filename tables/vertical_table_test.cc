// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/vertical_table.h"

#include <gtest/gtest.h>

#include "output/format.h"

namespace {

// Blank cells come back as empty strings, so the expected rows below check the shown text and the
// blanks together. Only index 1 gets a remark.
std::vector<std::string> RowText(const CProfile& profile, size_t index) {
  std::vector<std::string> texts;
  const auto name = [](double d) { return StationText(d); };
  const auto value = [](double d) { return d; };
  for (const Cell& cell : VerticalCurveCells(profile, index, name, value, index == 1 ? "注" : ""))
    texts.push_back(CellText(cell));
  return texts;
}

TEST(VerticalCurveTable, RowsOfTheWorkedCrestAndItsEnds) {
  CProfile profile;
  // A failed build must stop the test here, since the rows index into the profile's changes.
  ASSERT_FALSE(CProfile::Build({{4500, 401.18, 0, 1}, {5030, 427.68, 2000, 2}, {5600, 404.88, 0, 3}}, 6000, "p",
                               profile));
  EXPECT_EQ(VerticalCurveHeader().size(), RowText(profile, 0).size());
  const std::vector<std::string> start = {"BPD1", "K4+500.000", "4500.000", "401.180", "", "50.000", "", "",
                                          "", "", "", "", "", "", "", ""};
  // Grades 26.5/530 = 50‰ and -22.8/570 = -40‰ differ by -90‰; with radius 2000 the tangent is
  // 2000·0.09/2 = 90, the external 90²/(2·2000) = 2.025, and the curve runs 5030 ∓ 90.
  const std::vector<std::string> crest = {"BPD2",    "K5+030.000", "5030.000", "427.680", "50.000", "-40.000",
                                          "-90.000", "凸",         "2000.000", "90.000",  "180.000", "2.025",
                                          "K4+940.000", "K5+120.000", "530.000", "注"};
  // The last point has no grade ahead, but keeps its section back to the crest, 5600 - 5030 = 570.
  const std::vector<std::string> end = {"BPD3", "K5+600.000", "5600.000", "404.880", "-40.000", "", "", "",
                                        "", "", "", "", "", "", "570.000", ""};
  EXPECT_EQ(RowText(profile, 0), start);
  EXPECT_EQ(RowText(profile, 1), crest);
  EXPECT_EQ(RowText(profile, 2), end);
}

}  // namespace
