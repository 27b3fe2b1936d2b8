// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/profile_sheet.h"

#include "plan/plan_test.h"

namespace {

// A line of 6 km with a grade change point every 150 m, each with a curve
// but the ends, crest and sag in turn, and a band of plan curves and
// stations as the application hands them.
struct Profiled {
  CProfile profile;
  // inputs.profile holds the address of the profile member above, so the two must stay in one
  // object that doesn't move.
  ProfileSheetInputs inputs;
};

// Returns the pair on the heap so that the address stored in inputs.profile stays valid after the
// return. Heights alternate between 100 and 101.2, so points with odd index are crests and those
// with even index between the ends are sags.
std::unique_ptr<Profiled> Rolling(double length, double pitch) {
  auto made = std::make_unique<Profiled>();
  std::vector<GradePoint> points;
  // The 1e-9 lets the last point through when the repeated additions end a rounding error above
  // length.
  for (double s = 0; s <= length + 1e-9; s += pitch) {
    // True for the first point and for the last one that still fits; these get radius 0, hence no
    // curve.
    const bool end = s == 0 || s + pitch > length + 1e-9;
    // At a pitch of 150 m the radius is 5625 and the grades differ by 0.016, so T is 45 m. Two
    // neighbouring curves take 90 m of the 150 m between their points and can't overlap.
    const int i = static_cast<int>(points.size());
    // Grades of ±1.2 m a pitch: tangents of 0.3 of it at R = pitch² / 4.
    points.push_back({s, 100 + (i % 2 ? 1.2 : 0), end ? 0.0 : 0.25 * pitch * pitch, i + 1});
  }
  // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that returns a
  // value.
  EXPECT_FALSE(CProfile::Build(points, length, "p", made->profile));
  ProfileSheetInputs& inputs = made->inputs;
  inputs.title = "rolling.txt";
  inputs.profile = &made->profile;
  inputs.name = [](double d) { return StationText(d); };
  // Each plan curve is 400 m long with 500 m of straight before the next. The one at 300 m turns
  // right, the later ones left.
  for (double s = 300; s + 400 < length; s += 900)
    inputs.curves.push_back({s, s + 100, s + 300, s + 400, s > 1000 ? 1.0 : -1.0, "JD R=1200"});
  for (double s = 0; s <= length; s += 100) {
    const bool post = std::fmod(s, 1000) == 0;
    // The distances are whole metres, which a double holds exactly, so comparing fmod with 0 is
    // reliable. 2000 gives the post "K2" and 1300 the digit "3".
    inputs.stations.push_back({s, post ? Format("K%d", {static_cast<long long>(s / 1000)})
                                       : Format("%d", {static_cast<long long>(std::fmod(s, 1000) / 100)}),
                               post});
    inputs.elevationsAt.push_back(s);
  }
  return made;
}

TEST(ProfileSheet, SoundSheetWithEveryTextApart) {
  for (double length : {900.0, 6000.0, 60000.0}) {
    // Forty pitches give 41 grade change points at each length, from 22.5 m to 1500 m apart.
    const auto made = Rolling(length, length / 40);
    const ProfileSheetResult sheet = ProfileSheetSvg(made->inputs);
    ASSERT_FALSE(sheet.error) << length;
    ExpectSound(sheet.svg);
    const Drawing drawing = Read(sheet.svg);
    ExpectTextsApartOnTheSheet(drawing);
    EXPECT_EQ(drawing.nodes[1].text, "rolling.txt 纵断面图");
    if (const char* keep = std::getenv("VELMARO_KEEP_ROLLING_SHEET"); keep && length == 6000) {
      std::FILE* f = std::fopen(keep, "wb");
      std::fwrite(sheet.svg.data(), 1, sheet.svg.size(), f);
      std::fclose(f);
    }
  }
}

TEST(ProfileSheet, MarksTheWorkedCrestWithItsElements) {
  CProfile profile;
  // The grades are 26.5/530 = 50‰ and −22.8/570 = −40‰. With R = 2000, T = 2000 × 0.09 / 2 = 90
  // and E = 90² / 4000 = 2.025. The design elevation is 427.680 − 2.025 = 425.655 at the crest and
  // 427.680 − 90 × 0.05 = 423.180 where the curve begins.
  ASSERT_FALSE(CProfile::Build({{4500, 401.18, 0, 1}, {5030, 427.68, 2000, 2}, {5600, 404.88, 0, 3}}, 6000, "p",
                               profile));
  // elevationsAt stays empty, so 425.655 and 423.180 have to come from the grade change point and
  // the curve's end themselves.
  ProfileSheetInputs inputs;
  inputs.profile = &profile;
  inputs.name = [](double d) { return StationText(d); };
  const ProfileSheetResult sheet = ProfileSheetSvg(inputs);
  ASSERT_FALSE(sheet.error);
  const Drawing drawing = Read(sheet.svg);
  std::vector<std::string> texts;
  for (const Node& node : drawing.nodes)
    if (node.name == "text") texts.push_back(node.text);
  for (const char* expected : {"BPD2 K5+030.000", "H=427.680", "R=2000 T=90.000 E=2.025", "50.000‰",
                               "-40.000‰", "530.000", "425.655", "423.180", "水平 1:5000  竖向 1:500  A3 横式"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
  ExpectTextsApartOnTheSheet(drawing);
  if (const char* keep = std::getenv("VELMARO_KEEP_PROFILE_SHEET")) {
    std::FILE* f = std::fopen(keep, "wb");
    std::fwrite(sheet.svg.data(), 1, sheet.svg.size(), f);
    std::fclose(f);
  }
}

TEST(ProfileSheet, ScaleThatDoesNotFitNamesTheLargestThatDoes) {
  const auto made = Rolling(6000, 150);
  // 6000 m at 1:5000 would take 1200 mm of paper. At 1:15000 it still takes 400 mm, more than the
  // 390 mm inside the frame, so 1:20000 with 300 mm is the first that fits.
  made->inputs.scale = 5000;
  const ProfileSheetResult sheet = ProfileSheetSvg(made->inputs);
  ASSERT_TRUE(sheet.error);
  EXPECT_EQ(sheet.error->message, Message::ProfileSheetScaleTooLarge);
  EXPECT_EQ(sheet.error->args.front(), "1:5000");
  EXPECT_EQ(sheet.error->args.back(), "1:20000");
  // With 0 the scale is chosen automatically, so the same profile must now be drawn.
  made->inputs.scale = 0;
  EXPECT_FALSE(ProfileSheetSvg(made->inputs).error);
}

}  // namespace
