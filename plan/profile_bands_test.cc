// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/profile_bands.h"

#include "plan/plan_test.h"

// The bands of the example line: its ten curves with JDn, R and the side
// they turn to, a post at every kilometre and a digit at every other
// 100 m within the profile, and the elevations at those and at the main
// points.
TEST(ProfileBands, TheExamplesCurvesAndStations) {
  const Built& built = Example();
  const CurveTable table = BuildCurveTable(built.loaded, built.elements);
  CProfile profile;
  ASSERT_FALSE(CProfile::Build({{150, 100, 0, 1}, {2500, 110, 0, 2}}, table.chain.length, "p", profile));
  ProfileSheetInputs inputs;
  inputs.profile = &profile;
  FillProfileBands(table, CStationing(), inputs);
  ASSERT_EQ(inputs.curves.size(), 10u);
  EXPECT_EQ(inputs.curves[0].text, "JD1 R=2000");
  EXPECT_EQ(inputs.curves[0].turn, -1.0);  // a positive radius turns right
  EXPECT_EQ(inputs.curves[1].text, "JD2 R=1200");
  EXPECT_EQ(inputs.curves[1].turn, 1.0);
  EXPECT_NEAR(inputs.curves[0].begin, 1990.059, 5e-4);
  EXPECT_NEAR(inputs.curves[0].arcBegin, 2140.059, 5e-4);
  ASSERT_EQ(inputs.stations.size(), 24u);  // 200 to 2500
  EXPECT_EQ(inputs.stations.front().text, "2");
  EXPECT_EQ(inputs.stations.front().distance, 200);
  EXPECT_FALSE(inputs.stations.front().post);
  EXPECT_EQ(inputs.stations[8].text, "K1");
  EXPECT_TRUE(inputs.stations[8].post);
  EXPECT_EQ(inputs.stations.back().text, "5");
  // Every 100 m, and ZH, HY, QZ and YH of JD1; its HZ lies beyond the
  // profile.
  EXPECT_EQ(inputs.elevationsAt.size(), 24u + 4u);
  EXPECT_TRUE(std::is_sorted(inputs.elevationsAt.begin(), inputs.elevationsAt.end()));
}
