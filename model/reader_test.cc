// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/reader.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/files.h"
#include "tests/test_support.h"

namespace {

// Checks the reading of the intersection-point file in steps: ParseLine on single lines,
// IsBlankLine on comments and white space, then whole inputs through ReadPointText and
// ReadPointFile. Parse turns a thrown message number into a return value, and ReadText puts
// records and error into one Read, so a table row can state all that is expected. Equations whose
// fault depends on the line's length go on from the reader to CStationing::Make.
constexpr int kOk = 0;

// The values are those ParseLine leaves, not those written: the radius has its sign turned, and
// the A parameters have become lengths. In a row with an error the values from kind on are not
// compared.
struct ParseCase {
  const char* line;
  int error;  // 0, or the message number thrown
  int kind;
  double x, y, radius, lengthIn, lengthOut;
};

// Parses one line; the thrown message number or 0.
int Parse(const char* text, DataLine& record) {
  // A copy is needed because both calls take the line by reference: IsBlankLine cuts the comment
  // off and ParseLine turns commas into tabs. IsBlankLine has to come first, as ParseLine expects
  // a line without comment that is not blank. The -1 matches no row, so a row wrongly taken for
  // blank fails.
  std::string line = text;
  if (IsBlankLine(line)) return -1;
  try {
    ParseLine(record, line);
  } catch (int n) {
    return n;
  }
  return kOk;
}

// What the reader gives for the bytes of a file.
struct Read : PointFile {
  // Kept beside the inherited records, because reading can give both: the points above a faulty
  // line stay when the error is returned.
  std::optional<Error> error;
};

Read ReadText(std::string_view bytes) {
  Read read;
  read.error = ReadPointText(bytes, read);
  return read;
}

}  // namespace

TEST(ParseLine, Table) {
  // ParsePoint negates the radius even when none is written, so an absent or zero radius ends as
  // -0.
  const double nz = -0.0;
  // Worked rows: "JDA 0 0 400 200" gives 200 * 200 / 400 = 100 on both sides, since a missing
  // second value repeats the first; "Jda 0 0 -400 200 100" gives 100 and 100 * 100 / 400 = 25. A
  // radius of 1e-6 still divides, while 0.0000005 counts as zero length and sets both lengths to
  // 0. QD, SE and ZD come out with the kind of CE. A number too small for a double reads as 0, one
  // too large is a fault.
  const ParseCase cases[] = {
      // line                                  error kind  x      y      radius   in     out
      {"JD 1 2 3",                               kOk, 2,   1,     2,     -3,      0,     0},
      {"jd 1 2 3",                               kOk, 2,   1,     2,     -3,      0,     0},
      {"JD,100,200,300,50",                      kOk, 2,   100,   200,   -300,    50,    50},
      {"JD 100 200 300 50 60",                   kOk, 2,   100,   200,   -300,    50,    60},
      {"JD 100 200",                             kOk, 2,   100,   200,   nz,      0,     0},
      {"IP 1 2 -300 \t\r",                       kOk, 2,   1,     2,     300,     0,     0},
      {"JDA 0 0 400 200",                        kOk, 2,   0,     0,     -400,    100,   100},
      {"Jda 0 0 -400 200 100",                   kOk, 2,   0,     0,     400,     100,   25},
      {"IPA 0 0 1e-6 1",                         kOk, 2,   0,     0,     -1e-6,   1e6,   1e6},
      {"CEA 0 0 0.0000005 10",                   kOk, 4,   0,     0,     -5e-7,   0,     0},
      {"CE 5 6 -250 30 40",                      kOk, 4,   5,     6,     250,     30,    40},
      {"QD 0 0",                                 kOk, 4,   0,     0,     nz,      0,     0},
      {"se 1.5 -2.5e1",                          kOk, 4,   1.5,   -25,   nz,      0,     0},
      {"ZD +7 .5",                               kOk, 4,   7,     0.5,   nz,      0,     0},
      {"JD 1 2 3 // curve one",                  kOk, 2,   1,     2,     -3,      0,     0},
      {"JD 1 2 1e-400",                          kOk, 2,   1,     2,     nz,      0,     0},
      {"JD 1 2 -1e-320",                         kOk, 2,   1,     2,     1e-320,  0,     0},
      {"JD 1 2 3 4 5 6",                         105, 0,   0,     0,     0,       0,     0},
      {"JD 1 2 3 x",                             105, 0,   0,     0,     0,       0,     0},
      {"JD 1 2 300m",                            105, 0,   0,     0,     0,       0,     0},
      {"QD 0 0 K0+000 5",                        105, 0,   0,     0,     0,       0,     0},
      {"JD 1 2 300e",                            105, 0,   0,     0,     0,       0,     0},
      {"JD 1 2 300e ",                           105, 0,   0,     0,     0,       0,     0},
      {"JD 1 2 -",                               105, 0,   0,     0,     0,       0,     0},
      {"JD 1 2 1e999",                           105, 0,   0,     0,     0,       0,     0},
      {"JD 1 2 3 inf",                           105, 0,   0,     0,     0,       0,     0},
      {"JD 1 2 nan",                             105, 0,   0,     0,     0,       0,     0},
      {"JD 1 2 0x10",                            105, 0,   0,     0,     0,       0,     0},
      {"XY 1 2",                                 101, 0,   0,     0,     0,       0,     0},
      {"\xEF\xBB\xBFJD 1 2",                     101, 0,   0,     0,     0,       0,     0},
      {"JD1 2 3",                                101, 0,   0,     0,     0,       0,     0},
      {",,,",                                    102, 0,   0,     0,     0,       0,     0},
      {" , ,\t// only commas",                   102, 0,   0,     0,     0,       0,     0},
      {"JD 1",                                   103, 0,   0,     0,     0,       0,     0},
      {"JD a b",                                 103, 0,   0,     0,     0,       0,     0},
      {"JD 1e999 2",                             103, 0,   0,     0,     0,       0,     0},
      {"JD inf 2",                               103, 0,   0,     0,     0,       0,     0},
      {"JD 1 -",                                 103, 0,   0,     0,     0,       0,     0},
      {"JD 1 2e",                                103, 0,   0,     0,     0,       0,     0},
      // A spiral length below zero; -0 is a zero, A parameters are squared.
      {"JD 440233.934 3378763.137 -1200 -160",   103, 0,   0,     0,     0,       0,     0},
      {"JD 0 0 1200 160 -80",                    103, 0,   0,     0,     0,       0,     0},
      {"CE 0 0 300 -1e-9",                       103, 0,   0,     0,     0,       0,     0},
      {"JD 0 0 -1200 -0 -0.0",                   kOk, 2,   0,     0,     1200,    nz,    nz},
      {"JDA 0 0 400 -200 -100",                  kOk, 2,   0,     0,     -400,    100,   25},
      {"CEA 0 0 -400 -200",                      kOk, 4,   0,     0,     400,     100,   100},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.line);
    DataLine line;
    const int error = Parse(c.line, line);
    ASSERT_EQ(error, c.error);
    // ParseLine may have filled part of the record before it threw, so nothing more is compared
    // for a faulty row.
    if (error != kOk) continue;
    ASSERT_EQ(line.kind, DataLine::Kind::Point);
    // ParseLine hands on the station text unparsed; it stays empty here, since no accepted row
    // writes one.
    EXPECT_EQ(line.station, "");
    const IntersectionPoint& record = line.point;
    EXPECT_EQ(record.kind, c.kind);
    EXPECT_EQ(record.point.x(), c.x);
    EXPECT_EQ(record.point.y(), c.y);
    EXPECT_EQ(record.radius, c.radius);
    // 0 and -0 compare equal above, so the sign needs a check of its own.
    EXPECT_EQ(std::signbit(record.radius), std::signbit(c.radius));
    EXPECT_EQ(record.lengthIn, c.lengthIn);
    EXPECT_EQ(record.lengthOut, c.lengthOut);
  }
}

TEST(IsBlankLine, CommentsAndWhiteSpace) {
  struct Case {
    const char* line;
    bool blank;
    // What the call leaves in line: the text from "//" on is gone, but blanks before it stay. A
    // single "/" starts no comment. Commas are not white space here, so ",,," is not blank and
    // goes on to ParseLine, which finds no item in it and throws NoData.
    const char* left;
  } cases[] = {
      {"", true, ""},
      {" \t\r\v\f", true, " \t\r\v\f"},
      {"// JD 1 2 3", true, ""},
      {"  //", true, "  "},
      {"JD 1 2 // JD", false, "JD 1 2 "},
      {"JD 1/2", false, "JD 1/2"},
      {",,,", false, ",,,"},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    EXPECT_EQ(IsBlankLine(line), c.blank) << c.line;
    EXPECT_EQ(line, c.left) << c.line;
  }
}

TEST(ReadPointFile, ReadsCommentsCommasAndBothLineEnds) {
  // The last line has no line end and still counts, which makes six lines with the blank one and
  // the two comments.
  const std::string body = "// alignment\n\nQD 0 0\nJD,1000,0,500,100\n  // note\nZD 1000 1000";
  std::string crlf;
  // Puts \r\n for each \n, so that both forms must give the same records and the same line count.
  for (char c : body) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (const std::string& bytes : {body, crlf}) {
    const Read read = ReadText(bytes);
    ASSERT_FALSE(read.error);
    EXPECT_EQ(read.lineCount, 6);
    ASSERT_EQ(read.points.size(), 3u);
    EXPECT_EQ(read.points[1].kind, PointKind::Intersection);
    EXPECT_EQ(read.points[1].radius, -500);
    // The line writes one spiral length, 100, which serves for the way out as well.
    EXPECT_EQ(read.points[1].lengthOut, 100);
    EXPECT_EQ(read.points[2].point, Point_2(1000, 1000));
  }
}

TEST(ReadPointFile, AFileReadsAsItsBytesInText) {
  CScratchDir dir;
  // Has \r\n line ends, a trailing comment, a blank line and a final \x1a, so the two sources must
  // agree on each of these and not just on plain lines.
  const std::string bytes = "QD 0 0\r\nJD 1000 0 500 100 // one\r\n\r\nZD 1000 1000\r\n\x1a";
  PointFile file;
  ASSERT_FALSE(ReadPointFile(dir.Write("a.txt", bytes), file));
  const std::vector<IntersectionPoint>& points = file.points;
  const Read read = ReadText(bytes);
  ASSERT_FALSE(read.error);
  EXPECT_EQ(file.lineCount, read.lineCount);
  ASSERT_EQ(points.size(), read.points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    // Exact equality is right here: the same characters go through the same parse.
    EXPECT_EQ(points[i].point, read.points[i].point);
    EXPECT_EQ(points[i].radius, read.points[i].radius);
    EXPECT_EQ(points[i].lengthIn, read.points[i].lengthIn);
  }
}

TEST(ReadPointFile, StopsAtTheFirstFaultyLineWithItsNumber) {
  struct Case {
    const char* bytes;
    int cause;
    std::int64_t line;
    size_t read;  // records read before it
  } cases[] = {
      {"\n\nXY 1 2\n", 101, 3, 0},
      {"//1\n//2\n//3\n//4\nJD 1\n", 103, 5, 0},
      {"QD 0 0\n,,\nJD x\n", 102, 2, 1},
      {"QD 0 0\nZD 1 1 1\n", 105, 2, 1},
      {"\xEF\xBB\xBFQD 0 0\n", 101, 1, 0},
      {"QD 0 0\rZD 1 1\r", 105, 1, 0},
      // Only the file's very last byte may be the old end-of-file mark.
      {"QD 0 0\n\x1aZD 1 1\n", 101, 2, 1},
      {"QD 0 0\nZD 1 1\x1a\n", 105, 2, 1},
      // A minus typed by habit for a left-hand curve.
      {"QD 0 0\nJD 440233.934 3378763.137 -1200 -160\n", 103, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const Read read = ReadText(c.bytes);
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.error->message, Message::FaultyLine);
    EXPECT_EQ(read.error->cause, c.cause);
    EXPECT_EQ(read.error->number, c.line);
    // The count stops at the faulty line, though some rows have more text below it.
    EXPECT_EQ(read.lineCount, c.line);
    // Points read before the fault are kept; the faulty line itself adds none.
    EXPECT_EQ(read.points.size(), c.read);
  }
}

TEST(ReadPointFile, AFinalCtrlZEndsTheInput) {
  // The mark stands right after the last item, after \n and after \r\n.
  for (const char* bytes : {"QD 0 0\nZD 1 1\x1a", "QD 0 0\nZD 1 1\n\x1a", "QD 0 0\r\nZD 1 1\r\n\x1a"}) {
    SCOPED_TRACE(bytes);
    const Read read = ReadText(bytes);
    ASSERT_FALSE(read.error);
    ASSERT_EQ(read.points.size(), 2u);
    EXPECT_EQ(read.points[1].point, Point_2(1, 1));
    // In the second and third inputs the mark follows a finished line and must not count as a
    // third one.
    EXPECT_EQ(read.lineCount, 2);
  }
}

TEST(ReadPointFile, EmptyAndCommentOnlyFilesGiveAnEmptyTable) {
  // No points is not a fault to the reader: an empty text, one of comments and blanks, and a lone
  // end mark all read without an error.
  for (const char* bytes : {"", "// nothing\n\n   \n", "\x1a"}) {
    const Read read = ReadText(bytes);
    EXPECT_FALSE(read.error);
    EXPECT_TRUE(read.points.empty());
  }
}

TEST(ReadPointFile, UnreadableInputsGive106WithThePath) {
  CScratchDir dir;
  // Names beyond ASCII check that the path in the error is written as PathText writes it.
  const std::filesystem::path missing = dir.path() / std::filesystem::u8path("线路/方案一.txt");
  // The second path is the scratch directory itself: it exists but holds no lines to read, and
  // must give the same error as a missing file.
  for (const std::filesystem::path& path : {missing, dir.path()}) {
    PointFile file;
    const std::optional<Error> error = ReadPointFile(path, file);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, 106);
    EXPECT_EQ(error->path, PathText(path));
  }
}

TEST(ReadPointFile, StartStationAndEquations) {
  const Read read = ReadText(
      "qd,0,0,dk12+345.6\n"
      "JD 500 0\n"
      "DL DK12+400=K12+390 // 长链\n"
      "DL K12+500 =K12+600\n"
      "dl 12+700= 12+650\n"
      "ZD 1000 0\n");
  ASSERT_FALSE(read.error);
  EXPECT_EQ(read.points.size(), 3u);
  ASSERT_TRUE(read.stationing.start);
  // The prefix is written "dk" and comes back in upper case.
  EXPECT_EQ(read.stationing.start->prefix, "DK");
  // 12 thousands and 345.6 make 12345.6.
  EXPECT_EQ(read.stationing.start->value, 12345.6);
  EXPECT_EQ(read.stationing.startLine, 1);
  struct Expected {
    const char* backPrefix;
    double back;
    const char* aheadPrefix;
    double ahead;
    std::int64_t line;
  } expected[] = {{"DK", 12400, "K", 12390, 3}, {"K", 12500, "K", 12600, 4}, {"", 12700, "", 12650, 5}};
  ASSERT_EQ(read.stationing.equations.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const StationEquation& equation = read.stationing.equations[i];
    EXPECT_EQ(equation.back.prefix, expected[i].backPrefix);
    EXPECT_EQ(equation.back.value, expected[i].back);
    EXPECT_EQ(equation.ahead.prefix, expected[i].aheadPrefix);
    EXPECT_EQ(equation.ahead.value, expected[i].ahead);
    EXPECT_EQ(equation.line, expected[i].line);
  }
  // A file without them reads as before.
  const Read plain = ReadText("QD 0 0\nZD 1000 0\n");
  ASSERT_FALSE(plain.error);
  // With neither a start station nor an equation, there is no stationing to speak of.
  EXPECT_FALSE(plain.stationing.Given());
}

// The faults of station texts and equations: those the reader finds as it
// reads, and those the numbering finds once the line's length (here
// 1000 m) is known, each with its line.
TEST(ReadPointFile, FaultsOfStationsAndEquations) {
  // A cause of 0 marks an input that must pass both the reader and Make; its line is then not
  // looked at. In the rows with "2OO" the last two characters are letters, not zeros. The text
  // after DL is split at its first "=", so a second one counts as an item of AHEAD and gives
  // SurplusData. The end moves with the numbering: after K0+300 = K0+400 a line of 1000 m ends at
  // 1100, so K1+100.001 lies outside. From K1+000 it ends at 2000, where 0.0004 beyond passes and
  // 0.001 does not.
  struct Case {
    const char* bytes;
    int cause;
    std::int64_t line;
  } cases[] = {
      {"QD 0 0 K1+00\nZD 1000 0\n", Message::BadStation, 1},
      {"QD 0 0 K1+000\nDL K1+2OO = K1+300\nZD 1000 0\n", Message::BadStation, 2},
      {"QD 0 0\nDL K0+100 = K0+2OO\nZD 1000 0\n", Message::BadStation, 2},
      {"QD 0 0\nDL K0+100 K0+200\nZD 1000 0\n", Message::BadEquation, 2},
      {"QD 0 0\nDL K0+100 =\nZD 1000 0\n", Message::BadEquation, 2},
      {"QD 0 0\nDL = K0+100\nZD 1000 0\n", Message::BadEquation, 2},
      {"QD 0 0\nDL\nZD 1000 0\n", Message::BadEquation, 2},
      {"QD 0 0\nDL K0+100 = K0+200 K0+300\nZD 1000 0\n", Message::SurplusData, 2},
      {"QD 0 0\nDL K0+100 = K0+200 = K0+300\nZD 1000 0\n", Message::SurplusData, 2},
      {"QD 0 0\nZD 1000 0 K1+000\n", Message::SurplusData, 2},
      {"QD 0 0 K0+000 K0+000\nZD 1000 0\n", Message::SurplusData, 1},
      {"// start\nDL K0+100 = K0+200\nQD 0 0\nZD 1000 0\n", Message::EquationBeforeStart, 2},
      {"QD 0 0 DK0+000\nDL K0+300 = K0+400\nZD 1000 0\n", Message::StationPrefixMismatch, 2},
      // BACK before the start, and beyond the end in the numbering in force.
      {"QD 0 0 K1+000\nDL K0+999.999 = K1+000\nZD 1000 0\n", Message::EquationOutsideLine, 2},
      {"QD 0 0 K1+000\nDL K2+000.001 = K2+100\nZD 1000 0\n", Message::EquationOutsideLine, 2},
      {"QD 0 0\nDL K0+300 = K0+400\nDL K1+100.001 = K1+300\nZD 1000 0\n", Message::EquationOutsideLine, 3},
      // Out of order: in the stretch a 短链 skipped, or where the last one lies.
      {"QD 0 0\nDL K0+300 = K0+400\nDL K0+350 = K0+500\nZD 1000 0\n", Message::EquationOutOfOrder, 3},
      {"QD 0 0\nDL K0+300 = K0+400\nDL K0+400 = K0+500\nZD 1000 0\n", Message::EquationOutOfOrder, 3},
      {"QD 0 0\nDL K0+300 = K0+400\nDL K0+100 = K0+500\nZD 1000 0\n", Message::EquationOutOfOrder, 3},
      // In the stretch an earlier 长链 repeats, to both its ends.
      {"QD 0 0\nDL K0+300 = K0+200\nDL K0+250 = K0+400\nZD 1000 0\n", Message::EquationAmbiguous, 3},
      {"QD 0 0\nDL K0+300 = K0+200\nDL K0+300 = K0+400\nZD 1000 0\n", Message::EquationAmbiguous, 3},
      // After a 短链 from 600 to 700 and a 长链 from 750 back to 650, 720
      // comes twice, 690 once (the 短链 skipped it), 250 only before.
      {"QD 0 0\nDL K0+300 = K0+200\nDL K0+600 = K0+700\nDL K0+750 = K0+650\nDL K0+720 = K0+800\nZD 1000 0\n",
       Message::EquationAmbiguous, 5},
      {"QD 0 0\nDL K0+300 = K0+200\nDL K0+600 = K0+700\nDL K0+750 = K0+650\nDL K0+690 = K0+800\nZD 1000 0\n",
       0, 0},
      {"QD 0 0\nDL K0+300 = K0+200\nDL K0+600 = K0+700\nDL K0+750 = K0+650\nDL K0+250 = K0+800\nZD 1000 0\n",
       Message::EquationOutOfOrder, 5},
      // Accepted: at the very end, at the start, after a repeat; a prefix
      // changed by a 长链 opens no doubt.
      {"QD 0 0 K1+000\nDL K2+000.0004 = K2+100\nZD 1000 0\n", 0, 0},
      {"QD 0 0 K1+000\nDL K1+000 = K1+100\nZD 1000 0\n", 0, 0},
      {"QD 0 0\nDL K0+300 = K0+200\nDL K0+300.001 = K0+400\nZD 1000 0\n", 0, 0},
      {"QD 0 0 DK0+000\nDL DK0+300 = K0+200\nDL K0+250 = K0+400\nZD 1000 0\n", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const Read read = ReadText(c.bytes);
    std::optional<Error> error = read.error;
    CStationing numbering;
    // Make runs only on records the reader accepted. The reader does not know the length, so an
    // equation beyond the end, such as K2+000.001 on a line from K1+000, gets through it and is
    // found here.
    if (!error) error = CStationing::Make(read.stationing, 1000, numbering);
    if (c.cause == 0) {
      // The text after << is evaluated only when the expectation fails, that is when there is an
      // error, so an empty one is not dereferenced.
      EXPECT_FALSE(error) << "cause " << error->cause;
      continue;
    }
    ASSERT_TRUE(error);
    // Both sources of a fault must report it alike. Make sees no text, so its line number comes
    // from the equation record, where the reader stored it.
    EXPECT_EQ(error->message, Message::FaultyLine);
    EXPECT_EQ(error->cause, c.cause);
    EXPECT_EQ(error->number, c.line);
  }
}
