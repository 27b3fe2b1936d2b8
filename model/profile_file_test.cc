// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/profile_file.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "model/lines_test.h"
#include "tests/test_support.h"

namespace {

// Checks ReadProfile on the accepted forms of a line, on the fault and line number of bad ones,
// and on a file against its own bytes. ReadText wraps a text in a CLineReader under a name, which
// comes back as the path of an Error, and ReadFrom gathers records, error and line count. The file
// test writes into a CScratchDir and lets ReadFileAsText compare both ways of reading.
Read<ProfileLine> ReadText(std::string_view text, const std::string& name = "p") {
  return ReadFrom(ReadProfile, CLineReader(text, name));
}

TEST(ReadProfile, ReadsEveryFormOfALine) {
  // The fourth row has two commas in a row: they part the items as one separator would, so "+.5"
  // is still the elevation and no empty item comes between. The last row shows that R may be
  // negative.
  const struct {
    const char* line;
    const char* station;
    double elevation, radius;
  } cases[] = {
      {"BPD K0+000 100", "K0+000", 100, 0},
      {"bpd,DK1+500.25,101.25,10000", "DK1+500.25", 101.25, 10000},
      {"Bpd\t1500.5\t-2.5e1\t0  // 变坡点", "1500.5", -25, 0},
      {"  BPD , k2+000 ,,+.5 , 15000 \r", "k2+000", 0.5, 15000},
      {"BPD 1+234 7 -300", "1+234", 7, -300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const Read file = ReadText(std::string("// profile\n\n") + c.line + "\n");
    ASSERT_FALSE(file.error);
    ASSERT_EQ(file.records.size(), 1u);
    EXPECT_EQ(file.records[0].station, c.station);
    EXPECT_EQ(file.records[0].elevation, c.elevation);
    EXPECT_EQ(file.records[0].radius, c.radius);
    EXPECT_EQ(file.records[0].line, 3);
    EXPECT_EQ(file.lineCount, 3);
  }
}

// Each faulty line stands third, after a good one and a comment, and ends
// the reading there.
TEST(ReadProfile, FaultsNameTheFileAndTheLine) {
  const struct {
    const char* line;
    int cause;
  } cases[] = {
      {"XY K0+000 100", Message::ProfileBadKeyword},
      {"BPD1 K0+000 100", Message::ProfileBadKeyword},
      {",,,", Message::ProfileBadKeyword},
      {"BPD", Message::ProfileNoStation},
      {"BPD K0+00 100", Message::ProfileBadStation},
      {"BPD -5 100", Message::ProfileBadStation},
      {"BPD K0+000", Message::ProfileNoElevation},
      {"BPD K0+000 abc", Message::ProfileBadElevation},
      {"BPD K0+000 100m", Message::ProfileBadElevation},
      {"BPD K0+000 inf", Message::ProfileBadElevation},
      {"BPD K0+000 1e999", Message::ProfileBadElevation},
      {"BPD K0+000 100 R=5000", Message::ProfileBadRadius},
      {"BPD K0+000 100 5000m", Message::ProfileBadRadius},
      {"BPD K0+000 100 0 5", Message::ProfileSurplusData},
      {"BPD K0+000 100 0 // 5\nBPD K0+100 100 0 5", Message::ProfileSurplusData},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string text = std::string("BPD K0+000 100\n// next\n") + c.line + "\nBPD K1+000 100\n";
    const std::optional<Error> error = ReadText(text, "线路.profile").error;
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, Message::ProfileFaultyLine);
    EXPECT_EQ(error->cause, c.cause);
    // The row that holds a line break brings two lines. Its first is good, since "// 5" is a
    // comment after R = 0; the second has a 5 after R and stands fourth.
    const std::int64_t line = std::string_view(c.line).find('\n') == std::string_view::npos ? 3 : 4;
    EXPECT_EQ(error->number, line);
    EXPECT_EQ(error->path, "线路.profile");
  }
}

TEST(ReadProfile, AFileReadsAsItsBytesInText) {
  CScratchDir dir;
  const std::string bytes =
      "// 纵断面\r\nBPD K0+000 100\r\nBPD,K0+500,110,20000\r\n\r\nBPD K1+000 105\r\n\x1a";
  const Read file = ReadFileAsText(ReadProfile, dir.Write("a.profile", bytes), bytes,
                                   [](const ProfileLine& a, const ProfileLine& b) {
                                     // Both readings parse the same characters, so the doubles
                                     // must be equal exactly, without a tolerance.
                                     return a.station == b.station && a.elevation == b.elevation &&
                                            a.radius == b.radius && a.line == b.line;
                                   });
  ASSERT_FALSE(file.error);
  // Five line ends give five lines, the empty one included; the \x1a after the last of them opens
  // no sixth.
  EXPECT_EQ(file.lineCount, 5);
  ASSERT_EQ(file.records.size(), 3u);
  EXPECT_EQ(file.records[1].radius, 20000);
  EXPECT_EQ(file.records[2].line, 5);

  // A fault in the file names its path; a file that is not there, too.
  const std::filesystem::path faulty = dir.Write("b.profile", "BPD K0+000\n");
  const std::optional<Error> error = ReadFrom(ReadProfile, CLineReader(faulty)).error;
  ASSERT_TRUE(error);
  EXPECT_EQ(error->cause, Message::ProfileNoElevation);
  EXPECT_EQ(error->path, PathText(faulty));
  const std::filesystem::path missing = dir.path() / "none.profile";
  // A path that cannot be opened shows up as the error ReadProfile returns, not when the
  // CLineReader is built.
  const std::optional<Error> unopened = ReadFrom(ReadProfile, CLineReader(missing)).error;
  ASSERT_TRUE(unopened);
  EXPECT_EQ(unopened->message, Message::OpenFailed);
  EXPECT_EQ(unopened->path, PathText(missing));
}

}  // namespace
