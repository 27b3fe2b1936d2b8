// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/side_stakes.h"

#include <gtest/gtest.h>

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

}  // namespace
