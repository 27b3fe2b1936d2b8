// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/surveyed_points.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/files.h"
#include "model/lines_test.h"
#include "tests/test_support.h"

namespace {

// NaN compares unequal even to itself, so the table test asks std::isnan whether a height is
// expected and compares values only when the point has one.
constexpr double kNone = NAN;  // no height

Read<SurveyedPoint> ReadText(std::string_view text, const std::string& name = "s") {
  return ReadFrom(ReadSurvey, CLineReader(text, name));
}

TEST(ReadSurvey, ReadsBothFormsOfALine) {
  // The presence of a comma alone picks the parse: P4 and P5 go through ParseFields, where an
  // empty CODE is accepted and an empty h leaves the height unset. In the P3 case the 3 stands
  // behind the comment mark, so it is no height.
  const struct {
    const char* line;
    const char* name;
    double x, y, h;
  } cases[] = {
      {"P1 500 600", "P1", 500, 600, kNone},
      {"P2\t500.5\t600.25\t12.5", "P2", 500.5, 600.25, 12.5},
      {"  101 1e3 -2 3 \r", "101", 1000, -2, 3},
      {"P3 1 2 // 3", "P3", 1, 2, kNone},
      {"P4,,500,600,12", "P4", 500, 600, 12},
      {"P5,KZD,500,600,", "P5", 500, 600, kNone},
      {" P6 , C , 500 , 600 , 7 // 测站", "P6", 500, 600, 7},
      {"测点7,,+.5,600,-1.5\t", "测点7", 0.5, 600, -1.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const Read file = ReadText(std::string("// points\n\n") + c.line + "\n");
    ASSERT_FALSE(file.error);
    ASSERT_EQ(file.records.size(), 1u);
    const SurveyedPoint& point = file.records[0];
    EXPECT_EQ(point.name, c.name);
    EXPECT_EQ(point.x, c.x);
    EXPECT_EQ(point.y, c.y);
    EXPECT_EQ(point.h.has_value(), !std::isnan(c.h));
    if (point.h) {
      EXPECT_EQ(*point.h, c.h);
    }
    EXPECT_EQ(point.line, 3);
  }
}

// Each faulty line stands third, after a good one and a comment.
TEST(ReadSurvey, FaultsNameTheFileAndTheLine) {
  // Longer than the line reader keeps, so the cut falls inside the name. With the name first, no
  // comma survives: the line is parsed as items and lacks x. After "P1," one comma survives,
  // giving two fields instead of five.
  const std::string longName(5000, 'N');
  // The expected message depends on the form: a surplus item after the height is SurveySurplusData
  // between spaces, but SurveyBadHeight inside the fifth field. "P1 500,600" holds a comma, so it
  // counts as two fields and fails before its numbers are read.
  const struct {
    std::string line;
    int message;
  } cases[] = {
      {"P1 500", Message::SurveyBadCoordinates},
      {"P1 500 y", Message::SurveyBadCoordinates},
      {"P1 500 600m", Message::SurveyBadCoordinates},
      {"P1 nan 600", Message::SurveyBadCoordinates},
      {"P1 500 600 h", Message::SurveyBadHeight},
      {"P1 500 600 7 8", Message::SurveySurplusData},
      // The code left out: the coordinates would shift by one field.
      {"P1,500,600,7", Message::SurveyBadFields},
      {"P1,C,500,600,7,8", Message::SurveyBadFields},
      {"P1,,500,600,7,", Message::SurveyBadFields},
      {"P1,,,,,,,,,,,,,,,,,,,,,500,600,7", Message::SurveyBadFields},
      {"P 1,C,500,600,7", Message::SurveyBadFields},
      {"P1,C D,500,600,7", Message::SurveyBadFields},
      {"P1 500,600", Message::SurveyBadFields},
      {",C,500,600,7", Message::SurveyNoName},
      {"P1,C,,600,7", Message::SurveyBadCoordinates},
      {"P1,C,5 00,600,7", Message::SurveyBadCoordinates},
      {"P1,C,500,1e999,7", Message::SurveyBadCoordinates},
      {"P1,C,500,600,x", Message::SurveyBadHeight},
      {"P1,C,500,600,7 8", Message::SurveyBadHeight},
      // Names too long for the line reader to keep are faulty, never cut.
      {longName + ",C,500,600,7", Message::SurveyBadCoordinates},
      {"P1," + longName + ",500,600,7", Message::SurveyBadFields},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 40));
    const std::string text = "P0 1 2\n// next\n" + c.line + "\nP9 1 2\n";
    const std::optional<Error> error = ReadText(text, "测量点.txt").error;
    EXPECT_TRUE(IsError(error, c.message, {"测量点.txt", "3"}));
    // EXPECT_TRUE lets the test run on, so this stops it before an empty error is dereferenced.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number, 3);
    EXPECT_EQ(error->path, "测量点.txt");
  }
}

TEST(ReadSurvey, AFileWithoutPointsFails) {
  for (const char* text : {"", "// nothing\n\n  \t\n", "\x1a"}) {
    EXPECT_TRUE(IsError(ReadText(text, "s.txt").error, Message::SurveyNoPoints, {"s.txt"}));
  }
}

TEST(ReadSurvey, AFileReadsAsItsBytesInText) {
  CScratchDir dir;
  // Five lines: a comment, A, B, an empty line and C. The closing \x1a adds neither a line nor a
  // point.
  const std::string bytes = "// 测量点\r\nA 500 600 7\r\nB,KZD,501,601,\r\n\r\nC\t502\t602\r\n\x1a";
  const Read file = ReadFileAsText(ReadSurvey, dir.Write("points.txt", bytes), bytes,
                                   [](const SurveyedPoint& a, const SurveyedPoint& b) {
                                     // Comparing the optionals directly treats two absent heights
                                     // as equal, as B needs.
                                     return a.name == b.name && a.x == b.x && a.y == b.y && a.h == b.h &&
                                            a.line == b.line;
                                   });
  ASSERT_FALSE(file.error);
  EXPECT_EQ(file.lineCount, 5);
  ASSERT_EQ(file.records.size(), 3u);
  EXPECT_EQ(file.records[1].name, "B");
  EXPECT_FALSE(file.records[1].h);
  EXPECT_EQ(file.records[2].line, 5);

  // The errors of a file name its path.
  const std::filesystem::path bad = dir.Write("bad.txt", "A 1 2\nB 1\n");
  EXPECT_TRUE(IsError(ReadFrom(ReadSurvey, CLineReader(bad)).error, Message::SurveyBadCoordinates,
                      {PathText(bad), "2"}));
  // u8path takes the bytes as UTF-8 whatever the platform's narrow encoding is.
  const std::filesystem::path missing = dir.path() / std::filesystem::u8path("测量/无.txt");
  // A directory exists but cannot be read as a file; it must give the same error as a missing
  // path, with no line number among the arguments.
  for (const std::filesystem::path& unreadable : {missing, dir.path()}) {
    EXPECT_TRUE(IsError(ReadFrom(ReadSurvey, CLineReader(unreadable)).error, Message::SurveyOpenFailed,
                        {PathText(unreadable)}));
  }
}

}  // namespace
