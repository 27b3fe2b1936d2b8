// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/profile.h"

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace {

std::vector<GradePoint> Points(std::initializer_list<GradePoint> list) {
  std::vector<GradePoint> points(list);
  std::int64_t line = 0;
  for (GradePoint& p : points) p.line = ++line;
  return points;
}

// A crest of +50 ‰ to −40 ‰ at K5+030.000, 427.680 m, with R = 2000 m,
// between ends far enough away to carry the curve.
std::vector<GradePoint> Crest() {
  return Points({{4500, 427.68 - 530 * 0.05, 0, 0}, {5030, 427.68, 2000, 0}, {5600, 427.68 - 570 * 0.04, 0, 0}});
}

TEST(Profile, WorkedCrestGivesItsElementsAndDesignElevations) {
  CProfile profile;
  ASSERT_FALSE(CProfile::Build(Crest(), 10000, "p", profile));
  const GradeChange& c = profile.Changes()[1];
  EXPECT_NEAR(c.gradeIn, 50, 1e-9);
  EXPECT_NEAR(c.gradeOut, -40, 1e-9);
  EXPECT_NEAR(c.change, -90, 1e-9);
  EXPECT_NEAR(c.tangent, 90, 1e-9);
  EXPECT_NEAR(c.length, 180, 1e-9);
  EXPECT_NEAR(c.external, 2.025, 1e-9);
  EXPECT_NEAR(c.begin, 4940, 1e-9);
  EXPECT_NEAR(c.end, 5120, 1e-9);
  const struct {
    double station, design;
  } cases[] = {{4940, 423.180}, {5000, 425.280}, {5010, 425.455}, {5030, 427.680 - 2.025},
               {5080, 425.280}, {5100, 424.780}, {5120, 427.68 - 90 * 0.04}};
  for (const auto& k : cases) EXPECT_NEAR(profile.At(k.station).design, k.design, 1e-9) << k.station;
  // Off the curve the design elevation is the grade line's.
  EXPECT_EQ(profile.At(4600).correction, 0);
  EXPECT_NEAR(profile.At(4600).design, 427.68 - 430 * 0.05, 1e-9);
  EXPECT_NEAR(profile.At(5600).design, 427.68 - 570 * 0.04, 1e-9);
  // A crest lowers the grade line.
  EXPECT_NEAR(profile.At(5000).correction, -0.9, 1e-12);
}

TEST(Profile, SagLiftsTheGradeLine) {
  CProfile profile;
  ASSERT_FALSE(CProfile::Build(Points({{0, 100, 0, 0}, {500, 90, 10000, 0}, {1000, 100, 0, 0}}), 1000, "p", profile));
  // −20 ‰ to +20 ‰: T = 200, at 400 m x = 100 from the start.
  EXPECT_NEAR(profile.Changes()[1].tangent, 200, 1e-9);
  EXPECT_NEAR(profile.At(400).correction, 0.5, 1e-12);
  EXPECT_NEAR(profile.At(400).gradeLine, 92, 1e-12);
}

TEST(Profile, FaultsNameTheirLine) {
  const struct {
    std::vector<GradePoint> points;
    int message, cause;
    std::int64_t line;
  } cases[] = {
      {Points({{0, 1, 0, 0}}), Message::ProfileTooFewPoints, 0, 0},
      {Points({{0, 1, 0, 0}, {0, 2, 0, 0}}), Message::ProfileFaultyLine, Message::ProfileNotRising, 2},
      {Points({{-1, 1, 0, 0}, {10, 2, 0, 0}}), Message::ProfileFaultyLine, Message::ProfileOutsideLine, 1},
      {Points({{0, 1, 0, 0}, {1001, 2, 0, 0}}), Message::ProfileFaultyLine, Message::ProfileOutsideLine, 2},
      {Points({{0, 1, 100, 0}, {500, 2, 0, 0}}), Message::ProfileFaultyLine, Message::ProfileRadiusAtEnd, 1},
      {Points({{0, 1, 0, 0}, {500, 2, 100, 0}}), Message::ProfileFaultyLine, Message::ProfileRadiusAtEnd, 2},
      {Points({{0, 1, 0, 0}, {500, 2, -1, 0}, {900, 1, 0, 0}}), Message::ProfileFaultyLine,
       Message::ProfileNegativeRadius, 2},
      // ±20 ‰ at R 10000: T = 100 on each curve, 150 m between them.
      {Points({{0, 0, 0, 0}, {300, 6, 10000, 0}, {450, 6 - 3, 10000, 0}, {1000, 8, 0, 0}}),
       Message::ProfileFaultyLine, Message::ProfileCurvesOverlap, 3},
      // T = 200 from a point 150 m after the start, and before the end.
      {Points({{0, 0, 0, 0}, {150, 3, 10000, 0}, {1000, -14, 0, 0}}), Message::ProfileFaultyLine,
       Message::ProfileCurvePastEnd, 2},
      {Points({{0, 0, 0, 0}, {850, -17, 10000, 0}, {1000, -14, 0, 0}}), Message::ProfileFaultyLine,
       Message::ProfileCurvePastEnd, 2},
  };
  for (const auto& k : cases) {
    CProfile profile;
    const std::optional<Error> error = CProfile::Build(k.points, 1000, "p.profile", profile);
    ASSERT_TRUE(error) << k.cause;
    EXPECT_EQ(error->message, k.message);
    EXPECT_EQ(error->cause, k.cause);
    EXPECT_EQ(error->number, k.line) << k.cause;
    EXPECT_EQ(error->path, "p.profile");
  }
}

TEST(Profile, WarningsOfRailwayPractice) {
  // At 200 m a change of −5 ‰ without curve; at 400 m a curve on a change
  // of 0.5 ‰; at 600 and 700 m two curves of ∓10 ‰ whose tangents
  // (49.99995 m each) take all but 0.1 mm of the 100 m between them, the
  // first on a spiral from 560 to 600 m.
  const double r = 9999.99;
  const std::vector<GradePoint> points = Points(
      {{0, 0, 0, 0}, {200, 2, 0, 0}, {400, 3, 10000, 0}, {600, 4.1, r, 0}, {700, 3.65, r, 0}, {1000, 5.3, 0, 0}});
  CProfile profile;
  ASSERT_FALSE(CProfile::Build(points, 1000, "p", profile));
  std::vector<std::pair<int, size_t>> seen;
  for (const ProfileWarning& w : profile.Warnings({{100, 150}, {560, 600}})) seen.push_back({w.message, w.index});
  const std::vector<std::pair<int, size_t>> expected = {{Message::ProfileChangeWithoutCurve, 1},
                                                        {Message::ProfileCurveOnFlatChange, 2},
                                                        {Message::ProfileCurveOnSpiral, 3},
                                                        {Message::ProfileNoEvenGrade, 4}};
  EXPECT_EQ(seen, expected);
}

// The worked crest as a profile file on a line numbered from K0+000.
TEST(BuildProfile, StationsOfAFileBecomeDistances) {
  CLineReader lines("// 纵断面\nBPD K4+500 401.18\nbpd 5030 427.680 2000\nBPD K5+600.000 404.88\n", "p.profile");
  std::vector<ProfileLine> points;
  ASSERT_FALSE(ReadProfile(lines, points));
  CProfile profile;
  ASSERT_FALSE(BuildProfile(points, CStationing(), 10000, "p.profile", profile));
  ASSERT_EQ(profile.Changes().size(), 3u);
  EXPECT_EQ(profile.Changes()[1].point.distance, 5030);
  EXPECT_EQ(profile.Changes()[1].point.line, 3);
  EXPECT_NEAR(profile.Changes()[1].tangent, 90, 1e-9);
  EXPECT_NEAR(profile.At(5000).design, 425.280, 1e-9);
  EXPECT_NEAR(profile.At(5100).design, 424.780, 1e-9);
}

// A line of 1000 m from DK1+000 with a 长链 DK1+300 = K1+200: DK1+000 to
// DK1+300 lie at 0 to 300 m, K1+200 to K1+900 at 300 to 1000 m.
TEST(BuildProfile, StationsInTheLinesNumbering) {
  StationingRecords records;
  records.start = Station{"DK", 1000};
  records.equations.push_back(StationEquation{Station{"DK", 1300}, Station{"K", 1200}, 3});
  CStationing numbering;
  ASSERT_FALSE(CStationing::Make(records, 1000, numbering));
  const struct {
    const char* middle;
    double distance;  // of the middle point
    int cause;        // of its fault, 0 for none
  } cases[] = {
      {"DK1+250", 250, 0},
      {"K1+250", 350, 0},
      {"k1+500.5", 600.5, 0},
      {"1700", 800, 0},
      {"1250", 0, Message::StationAmbiguous},
      {"K2+000", 0, Message::StationOffLine},
      {"DK1+350", 0, Message::StationOffLine},
      {"K1+2OO", 0, Message::ProfileBadStation},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.middle);
    // As a file would give them: built by hand, since the reader already
    // refuses a station text that does not parse.
    const std::vector<ProfileLine> lines = {
        {"DK1+000", 100, 0, 1}, {c.middle, 101, 0, 2}, {"K1+900", 100, 0, 4}};
    CProfile profile;
    const std::optional<Error> error = BuildProfile(lines, numbering, 1000, "p.profile", profile);
    if (c.cause == 0) {
      ASSERT_FALSE(error) << Describe(error);
      EXPECT_EQ(profile.Changes()[0].point.distance, 0);
      EXPECT_EQ(profile.Changes()[1].point.distance, c.distance);
      EXPECT_EQ(profile.Changes()[2].point.distance, 1000);
      continue;
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, Message::ProfileFaultyLine);
    EXPECT_EQ(error->cause, c.cause);
    EXPECT_EQ(error->number, 2);
    EXPECT_EQ(error->path, "p.profile");
  }
}

// The profile's own faults come from Build, with the file's lines.
TEST(BuildProfile, TheProfilesFaultsNameTheFilesLines) {
  const struct {
    const char* text;
    int message, cause;
    std::int64_t line;
  } cases[] = {
      {"BPD K0+000 100\n", Message::ProfileTooFewPoints, 0, 0},
      {"", Message::ProfileTooFewPoints, 0, 0},
      {"BPD K0+000 100\n\nBPD K0+500 101\nBPD K0+400 100\n", Message::ProfileFaultyLine,
       Message::ProfileNotRising, 4},
      {"BPD K0+000 100 5000\nBPD K1+000 100\n", Message::ProfileFaultyLine, Message::ProfileRadiusAtEnd, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CLineReader lines(c.text, "p.profile");
    std::vector<ProfileLine> points;
    ASSERT_FALSE(ReadProfile(lines, points));
    CProfile profile;
    const std::optional<Error> error = BuildProfile(points, CStationing(), 1000, "p.profile", profile);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, c.message);
    EXPECT_EQ(error->cause, c.cause);
    EXPECT_EQ(error->number, c.line);
    EXPECT_EQ(error->path, "p.profile");
  }
}

}  // namespace
