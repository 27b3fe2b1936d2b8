// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/plan_test.h"

// Checks how a scale is read from text and which scale a plan ends up with. Reading is tested on
// ParsePlanScale directly, the choice through whole plans: a line of two points is built and
// drawn, then the scale is read back from the SVG or the error compared with its arguments. With
// the sheet fixed, the line's length and direction decide the expected scale.
TEST(PlanScale, Parse) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  };
  // Leading zeros are accepted. 2147483648 converts and then fails the range check, while the
  // 23-digit number already fails in the conversion.
  const Case cases[] = {
      {"1:500", 500},
      {"1:1", 1},
      {"1:0500", 500},
      {"1:2147483647", 2147483647},
      {"1:2147483648", std::nullopt},
      {"1:99999999999999999999999", std::nullopt},
      {"1:0", std::nullopt},
      {"1:", std::nullopt},
      {"", std::nullopt},
      {"500", std::nullopt},
      {"2:500", std::nullopt},
      {"1:-500", std::nullopt},
      {"1:+500", std::nullopt},
      {"1:500.0", std::nullopt},
      {"1:5e3", std::nullopt},
      {" 1:500", std::nullopt},
      {"1:500 ", std::nullopt},
      {"1/500", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParsePlanScale(c.text), c.value) << "\"" << c.text << "\"";
}

TEST(Plan, ChoosesTheLargestScaleOfTheSeriesThatFits) {
  // The drawing area of the A3 sheet is 350 mm wide and 247 mm high.
  struct Case {
    const char* what;
    // Metres from the first point to the second.
    double east, north;
    // The scale asked for, 0 for the automatic choice.
    std::int64_t scale;
    const char* shown;
  };
  // Several cases sit near a limit: 600 m north takes 240 of the 247 mm at 1:2500, but 650 m would
  // take 260, so it goes to 1:5000. 21 km east takes 420 mm at 1:50000 and 280 at 1:75000.
  const Case cases[] = {
      {"150 m east", 150, 0, 0, "1:500"},
      {"200 m east", 200, 0, 0, "1:750"},
      {"650 m east", 650, 0, 0, "1:2000"},
      {"600 m north", 0, 600, 0, "1:2500"},
      {"650 m north", 0, 650, 0, "1:5000"},
      {"21 km east", 21000, 0, 0, "1:75000"},
      {"480 m east", 480, 0, 0, "1:1500"},
      {"5 km east", 5000, 0, 0, "1:15000"},
      {"50 km east", 50000, 0, 0, "1:150000"},
      {"20 cm east at 1:1", 0.2, 0, 1, "1:1"},
      {"650 m north at 1:3000", 0, 650, 3000, "1:3000"},
      {"650 m north at 1:100000", 0, 650, 100000, "1:100000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The line starts away from 0, 0, so an extent that wrongly took in the origin would show up
    // as a smaller scale.
    const Built built = Build(
        {Record(PointKind::Centre, 1000, 2000), Record(PointKind::Centre, 1000 + c.east, 2000 + c.north)});
    const PlanResult result = Plan(built, c.scale);
    ASSERT_FALSE(result.error) << Describe(result.error);
    ExpectSound(result.svg);
    EXPECT_EQ(Read(result.svg).Texts("scale"), std::vector<std::string>{c.shown});
  }
}

TEST(Plan, ScalesThatDoNotSuit) {
  // The error names the scale asked for, the drawing's size there, the
  // sheet and its drawing area, and the largest scale that fits.
  const auto line = [](double east, double north) {
    return Build({Record(PointKind::Centre, 0, 0), Record(PointKind::Centre, east, north)});
  };
  // 10 km is 20000 mm at 1:500. At 1:25000 it is still 400 mm, so the suggestion is 1:50000.
  ExpectError(Plan(line(10000, 0), 500), Message::PlanScaleTooLarge,
              {"1:500", "20000", "0", "A3", "350", "247", "1:50000"});
  ExpectError(Plan(line(0, 650), 2000), Message::PlanScaleTooLarge,
              {"1:2000", "0", "325", "A3", "350", "247", "1:5000"});
  ExpectError(Plan(line(0, 650), -5000), Message::PlanBadScale, {"1:-5000"});
  // Even the last scale of the series, 1:2000000000, would need 500000 mm.
  ExpectError(Plan(line(1e12, 0)), Message::PlanTooLarge, {"1000000000000", "0", "A3"});
  // At 1:1000 a metre is a millimetre, so the size on paper has the same digits as the length. No
  // scale fits, hence no suggestion at the end.
  ExpectError(Plan(line(1e12, 0), 1000), Message::PlanNoScaleFits,
              {"1:1000", "1000000000000", "0", "A3", "350", "247"});
}
