#include "model/reader.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/test_support.h"

namespace {

constexpr int kOk = 0;

struct ParseCase {
  const char* line;
  int error;  // 0, or the message number thrown
  int kind;
  double x, y, radius, lengthIn, lengthOut;
};

// Parses one line; the thrown message number or 0.
int Parse(const char* text, IntersectionPoint& record) {
  std::string line = text;
  if (IsBlankLine(line)) return -1;
  try {
    ParseLine(record, line);
  } catch (int n) {
    return n;
  }
  return kOk;
}

}  // namespace

TEST(ParseLine, Table) {
  const double nz = -0.0;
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
      {"QD 0 0 5",                               105, 0,   0,     0,     0,       0,     0},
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
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.line);
    IntersectionPoint record;
    const int error = Parse(c.line, record);
    ASSERT_EQ(error, c.error);
    if (error != kOk) continue;
    EXPECT_EQ(record.kind, c.kind);
    EXPECT_EQ(record.point.x(), c.x);
    EXPECT_EQ(record.point.y(), c.y);
    EXPECT_EQ(record.radius, c.radius);
    EXPECT_EQ(std::signbit(record.radius), std::signbit(c.radius));
    EXPECT_EQ(record.lengthIn, c.lengthIn);
    EXPECT_EQ(record.lengthOut, c.lengthOut);
  }
}

TEST(IsBlankLine, CommentsAndWhiteSpace) {
  struct Case {
    const char* line;
    bool blank;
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

TEST(Load, ReadsAFileWithCommentsCommasAndBothLineEnds) {
  ScratchDir dir;
  const std::string body = "// alignment\n\nQD 0 0\nJD,1000,0,500,100\n  // note\nZD 1000 1000";
  std::string crlf;
  for (char c : body) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (const std::string& bytes : {body, crlf}) {
    RecordingWindow window;
    CAlignment document;
    ASSERT_TRUE(document.Load(dir.Write("a.txt", bytes)));
    EXPECT_TRUE(window.boxes.empty());
    EXPECT_EQ(document.lineCount, 6);
    ASSERT_EQ(document.points.size(), 3u);
    EXPECT_EQ(document.points[1].kind, PointKind::Intersection);
    EXPECT_EQ(document.points[1].radius, -500);
    EXPECT_EQ(document.points[1].lengthOut, 100);
    EXPECT_EQ(document.points[2].point, Point_2(1000, 1000));
  }
}

TEST(Load, ReportsTheFirstFaultyLineWithItsNumber) {
  struct Case {
    const char* bytes;
    const char* text;
    int lineCount;
  } cases[] = {
      {"\n\nXY 1 2\n", "不正确的关键字，错误行号：3，程序不能正确生成！", 3},
      {"//1\n//2\n//3\n//4\nJD 1\n", "交点坐标数据格式错误，错误行号：5，程序不能正确生成！", 5},
      {"QD 0 0\n,,\nJD x\n", "无有效数据，错误行号：2，程序不能正确生成！", 2},
      {"QD 0 0 1\n", "有多余数据，请退出并检查交点坐标数据，错误行号：1，程序不能正确生成！", 1},
      {"\xEF\xBB\xBFQD 0 0\n", "不正确的关键字，错误行号：1，程序不能正确生成！", 1},
      {"QD 0 0\rZD 1 1\r", "有多余数据，请退出并检查交点坐标数据，错误行号：1，程序不能正确生成！", 1},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    RecordingWindow window("A title that is longer than twenty-nine characters");
    CAlignment document;
    EXPECT_FALSE(document.Load(dir.Write("bad.txt", c.bytes)));
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].kind, BoxKind::Error);
    EXPECT_EQ(window.boxes[0].text, c.text);
    EXPECT_EQ(window.boxes[0].caption, "A title that is longer than t");
    EXPECT_EQ(document.lineCount, c.lineCount);
  }
}

TEST(Load, EmptyAndCommentOnlyFilesGiveAnEmptyTable) {
  ScratchDir dir;
  for (const char* bytes : {"", "// nothing\n\n   \n"}) {
    RecordingWindow window;
    CAlignment document;
    EXPECT_TRUE(document.Load(dir.Write("empty.txt", bytes)));
    EXPECT_TRUE(document.points.empty());
    EXPECT_TRUE(window.boxes.empty());
  }
}

TEST(Load, UnreadableInputsGive106WithThePath) {
  ScratchDir dir;
  const std::filesystem::path missing = dir.path() / std::filesystem::u8path("线路/方案一.txt");
  for (const std::filesystem::path& path : {missing, dir.path()}) {
    RecordingWindow window;
    CAlignment document;
    EXPECT_FALSE(document.Load(path));
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].text, "打开文件失败：" + PathText(path));
  }
}
