// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "geometry/elements.h"
#include "output/format.h"
#include "output/writers.h"
#include "tests/test_support.h"

namespace {

// The sign of the radius gives the turn: -100 makes the right-hand curve of LineCurveLine, and 500
// makes a left-hand one in the spiral test.
IntersectionPoint CentreRecord(double x, double y, double radius, double in, double out) {
  IntersectionPoint record;
  record.kind = PointKind::Centre;
  record.point = Point_2(x, y);
  record.radius = radius;
  record.lengthIn = in;
  record.lengthOut = out;
  return record;
}

void AddLine(ElementList& document, Point_2 from, Point_2 to) {
  document.push_back(std::make_unique<CUnitLine>(Segment_2(from, to)));
}

// The angles are in radians at the centre, counterclockwise from the x axis, and mark where the
// arc begins and ends. The returned reference stays good while the document grows, because the
// list holds pointers and the curve itself does not move.
CUnitCurve& AddCurve(ElementList& document, const IntersectionPoint& record, double in, double out) {
  auto curve = std::make_unique<CUnitCurve>(record);
  curve->angleIn = in;
  curve->angleOut = out;
  // Taken before the move, after which curve is null.
  CUnitCurve& result = *curve;
  document.push_back(std::move(curve));
  return result;
}

// A line north, a quarter circle of R 100 to the right, a line east.
ElementList LineCurveLine() {
  ElementList document;
  AddLine(document, Point_2(1000, 2000), Point_2(1000, 2100));
  // From the centre (1100, 2100), angle pi is the point (1000, 2100) where the first line ends,
  // and pi / 2 is (1100, 2200) where the last one starts. The arc is 100 * pi / 2 = 157.0796 long.
  AddCurve(document, CentreRecord(1100, 2100, -100, 0, 0), pi, pi / 2);
  AddLine(document, Point_2(1100, 2200), Point_2(1300, 2200));
  return document;
}

// Lines given without their CR LF.
std::string WithCrLf(const std::string& lines) {
  std::string out;
  // Both branches must be strings for the conditional to have one type.
  for (char c : lines) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

}  // namespace

TEST(WriteAxes, LineCurveLine) {
  const ElementList document = LineCurveLine();
  CScratchDir dir;
  ASSERT_TRUE(NoError(WriteAxes(document, dir.path() / "a.axes")));
  // The arc ends at 100 + 157.0796 = 257.0796, which rounds to 257.080 and loses its last zero:
  // K0+257.08. The straight after it adds 200. Azimuths run clockwise from north, so the line east
  // reads 90 degrees.
  EXPECT_EQ(ReadBytes(dir.path() / "a.axes"), WithCrLf(
      "1 3\n"
      "  K0+000   K0+000      1000.00000      2000.00000\n"
      "  100.0000      0.000    0.000    0.000 0     0d00'0.00\"           K0+000      1000.00000      2000.00000     0d00'0.00\"           K0+100      1000.00000      2100.00000     0d00'0.00\"\n"
      "  157.0796    100.000    0.000    0.000 1    90d00'0.00\"           K0+100      1000.00000      2100.00000     0d00'0.00\"        K0+257.08      1100.00000      2200.00000    90d00'0.00\"\n"
      "  200.0000      0.000    0.000    0.000 0     0d00'0.00\"        K0+257.08      1100.00000      2200.00000    90d00'0.00\"        K0+457.08      1300.00000      2200.00000    90d00'0.00\"\n"));
}

TEST(WriteAxes, StationsRunThroughTheSpiralsAndLeftCurvesAreNegative) {
  ElementList document;
  AddLine(document, Point_2(0, 0), Point_2(500, 0));
  // The arc is 500 * 0.24 = 120 long. After the line of 500, the entry spiral takes the stations
  // to 540, the arc to 660 and the exit spiral to 690.
  CUnitCurve& curve = AddCurve(document, CentreRecord(0, 0, 500, 40, 30), 0, 0.24);
  // This line does not join the curve. The writer takes stations from lengths alone, so the gap
  // does not disturb them.
  AddLine(document, Point_2(0, 0), Point_2(0, 10));
  CScratchDir dir;
  ASSERT_TRUE(NoError(WriteAxes(document, dir.path() / "b.axes")));
  const std::string text = ReadBytes(dir.path() / "b.axes");
  // Field 1 is arc plus spirals; the arc runs from station 540 to 660.
  EXPECT_DOUBLE_EQ(curve.GetArcLength(), 120);
  // The field is 190 although the arc's stations lie 120 apart, and the flag 1 marks a curve.
  EXPECT_NE(text.find("  190.0000    500.000   40.000   30.000 1"), std::string::npos) << text;
  EXPECT_NE(text.find("           K0+540 "), std::string::npos) << text;
  EXPECT_NE(text.find("           K0+660 "), std::string::npos) << text;
  // The closing line starts here, which shows that the exit spiral was counted although it has no
  // row.
  EXPECT_NE(text.find("           K0+690 "), std::string::npos) << text;
  // The deflection field of a left-hand curve carries a minus sign.
  const size_t row = text.find("  190.0000");
  ASSERT_NE(row, std::string::npos);
  // Column 41 follows four numbers, their separating spaces and the flag: 10 + 1 + 10 + 1 + 8 + 1
  // + 8 + 1 + 1. The angle includes the turn of the spirals, each its length over twice the
  // radius: 0.24 + 0.04 + 0.03 = 0.31 radians, or 17d45'42.09".
  EXPECT_EQ(text.substr(row + 41, 15), "  -17d45'42.09\"") << text;
}

// From a start station the stations run on continuously with its prefix:
// the equation of the numbering has no place in the file.
TEST(WriteAxes, StationsFromTheStartStation) {
  const ElementList document = LineCurveLine();
  StationingRecords records;
  records.start = Station{"DK", 12345.6};
  // 12400 falls within the first line, which runs from 12345.6 to 12445.6, so a writer that
  // applied the equation would show it from that line's end on.
  records.equations = {{{"", 12400}, {"K", 12300}, 2}};
  CStationing numbering;
  // Make returns an error or nothing, so false means success. 457.0796 is the length of the chain,
  // 100 + 157.0796 + 200.
  ASSERT_FALSE(CStationing::Make(records, 457.0796, numbering));
  CScratchDir dir;
  ASSERT_TRUE(NoError(WriteAxes(document, dir.path() / "a.axes", numbering)));
  EXPECT_EQ(ReadBytes(dir.path() / "a.axes"), WithCrLf(
      "1 3\n"
      "DK12+345.6 DK12+345.6      1000.00000      2000.00000\n"
      "  100.0000      0.000    0.000    0.000 0     0d00'0.00\"       DK12+345.6      1000.00000      2000.00000     0d00'0.00\"       DK12+445.6      1000.00000      2100.00000     0d00'0.00\"\n"
      "  157.0796    100.000    0.000    0.000 1    90d00'0.00\"       DK12+445.6      1000.00000      2100.00000     0d00'0.00\"      DK12+602.68      1100.00000      2200.00000    90d00'0.00\"\n"
      "  200.0000      0.000    0.000    0.000 0     0d00'0.00\"      DK12+602.68      1100.00000      2200.00000    90d00'0.00\"      DK12+802.68      1300.00000      2200.00000    90d00'0.00\"\n"));
  // Geopak's stations are the start station's value and the distance.
  ASSERT_TRUE(NoError(WriteGeopak(document, dir.path() / "a.geo", numbering)));
  const std::string geo = ReadBytes(dir.path() / "a.geo");
  // 26 characters are the tag, the 23-wide station and the first space of the next field, so the
  // prefix DK would show up here.
  EXPECT_EQ(geo.substr(0, 26), "HP          12345.6000000 ") << geo;
  EXPECT_NE(geo.find("\r\nHP          12445.6000000 "), std::string::npos) << geo;
  // 12345.6 + 457.0796327, with the arc at full precision where the axes file rounds it.
  EXPECT_NE(geo.find("\r\nLHP         12802.6796327 "), std::string::npos) << geo;
}

TEST(WriteGeopak, LineSpiralArcSpiralLine) {
  ElementList document;
  // A curve outside the document, made first because the lines need its spiral ends. Its radius,
  // lengths and angles must stay the same as those given to AddCurve below.
  CUnitCurve curve(CentreRecord(0, 0, -400, 60, 80));
  curve.angleIn = 2.5;
  curve.angleOut = 1.0;
  // The lines are tangent to the spirals' outer ends: 150 before, 120 after.
  const double before = curve.GetEntrySpiralStartAzimuth();
  const double after = curve.GetExitSpiralEndAzimuth();
  const Point_2 start = curve.GetEntrySpiralStart(), end = curve.GetExitSpiralEnd();
  // An azimuth runs clockwise from north, so its sine goes with x and its cosine with y.
  AddLine(document, start - 150 * Vector_2(std::sin(before), std::cos(before)), start);
  AddCurve(document, CentreRecord(0, 0, -400, 60, 80), 2.5, 1.0);
  AddLine(document, end, end + 120 * Vector_2(std::sin(after), std::cos(after)));
  CScratchDir dir;
  ASSERT_TRUE(NoError(WriteGeopak(document, dir.path() / "a.geo")));
  // The stations add up as 150 + 60 + 600 + 80 + 120 = 1010, the arc being 400 * 1.5. The entry
  // spiral turns by 60 / 800 = 0.075 radians, or 4.7746 gon, which takes 36.0704 to 40.8450. The
  // record's radius of -400 comes out as 400 because right-hand turns are positive in this file.
  EXPECT_EQ(ReadBytes(dir.path() / "a.geo"), WithCrLf(
      "HP              0.0000000       36.0704086     -434.4240860       63.0378365\n"
      "EL     1      150.0000000\n"
      "HP            150.0000000       36.0704086     -353.9100450      189.5980561\n"
      "EL     3       60.0000000        0.0000000      400.0000000\n"
      "HP            210.0000000       40.8450569     -320.4574462      239.3888576\n"
      "EL     2      600.0000000      400.0000000\n"
      "HP            810.0000000      136.3380228      216.1209223      336.5883939\n"
      "EL     3       80.0000000      400.0000000        0.0000000\n"
      "HP            890.0000000      142.7042205      280.3808780      288.9966847\n"
      "EL     1      120.0000000\n"
      "LHP          1010.0000000      142.7042205      374.3801072      214.4034885\n"));
}

TEST(WriteGeopak, SingleLinesAndSpiralsTooShortToWrite) {
  ElementList line;
  AddLine(line, Point_2(0, 0), Point_2(100, 0));
  ElementList north;
  AddLine(north, Point_2(5, 5), Point_2(5, 5));
  ElementList entryOnly;
  AddLine(entryOnly, Point_2(0, -500), Point_2(0, -500));
  // A left-hand quarter circle from (0, -500) to (500, 0). Its two spiral lengths sit at and below
  // the limit for a spiral record.
  AddCurve(entryOnly, CentreRecord(0, 0, 500, 1e-6, -3), -pi / 2, 0);
  CScratchDir dir;
  ASSERT_TRUE(NoError(WriteGeopak(line, dir.path() / "line.geo")));
  EXPECT_EQ(ReadBytes(dir.path() / "line.geo"), WithCrLf(
      "HP              0.0000000      100.0000000        0.0000000        0.0000000\n"
      "EL     1      100.0000000\n"
      "LHP           100.0000000      100.0000000      100.0000000        0.0000000\n"));
  // A line of no length points due north: negative zero.
  ASSERT_TRUE(NoError(WriteGeopak(north, dir.path() / "north.geo")));
  EXPECT_EQ(ReadBytes(dir.path() / "north.geo"), WithCrLf(
      "HP              0.0000000       -0.0000000        5.0000000        5.0000000\n"
      "EL     1        0.0000000\n"
      "LHP             0.0000000       -0.0000000        5.0000000        5.0000000\n"));
  // A spiral of exactly 1e-6 or of negative length writes no spiral record.
  ASSERT_TRUE(NoError(WriteGeopak(entryOnly, dir.path() / "curve.geo")));
  // The closing station is the arc's own 500 * pi / 2 = 785.3981634: the exit length of -3 is left
  // out of the stations as well as the records. The left-hand turn shows in the radius of -500 and
  // in the azimuth going from 100 gon to 0.
  EXPECT_EQ(ReadBytes(dir.path() / "curve.geo"), WithCrLf(
      "HP              0.0000000       -0.0000000        0.0000000     -500.0000000\n"
      "EL     1        0.0000000\n"
      "HP              0.0000000      100.0000000        0.0000000     -500.0000000\n"
      "EL     2      785.3981634     -500.0000000\n"
      "LHP           785.3981634        0.0000000      500.0000000        0.0000000\n"));
}

TEST(Writers, RowsTooLongForTheBufferAreWrittenWhole) {
  ElementList document;
  AddLine(document, Point_2(0, 0), Point_2(1e80, 0));
  CScratchDir dir;
  ASSERT_TRUE(NoError(WriteAxes(document, dir.path() / "big.axes")));
  ASSERT_TRUE(NoError(WriteGeopak(document, dir.path() / "big.geo")));
  const std::string axes = ReadBytes(dir.path() / "big.axes");
  const std::string geo = ReadBytes(dir.path() / "big.geo");
  char length[128];
  // 1e80 has 81 digits before the point, so with the point and four decimals this text is 86
  // characters long.
  std::snprintf(length, sizeof length, "%.4f", 1e80);
  // The length outgrows its field of 10 and so has no padding in front, which makes the place
  // where it is found the start of the row.
  const size_t row = axes.find(length);
  ASSERT_NE(row, std::string::npos);
  // 184 characters, widened by every digit by which a number outgrows its
  // field: 76 for the length, 67 for the end station, 72 for the end's x.
  EXPECT_EQ(axes.find("\r\n", row) - row, 184u + 76u + 67u + 72u);
  EXPECT_EQ(geo.substr(0, 2), "HP");
  // The closing record comes after the oversized fields, so finding it shows that writing went on
  // past them.
  EXPECT_NE(geo.find("LHP"), std::string::npos);
}

TEST(Writers, NothingToWriteOrNowhereToWrite) {
  CScratchDir dir;
  ElementList empty;
  EXPECT_TRUE(IsError(WriteAxes(empty, dir.path() / "e.axes"), Message::NoElements, {}));
  EXPECT_TRUE(IsError(WriteGeopak(empty, dir.path() / "e.geo"), Message::NoElements, {}));
  // The check for an empty chain comes before the file is opened, so no empty file is left behind.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "e.axes"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "e.geo"));

  // Each reason as the file layer tells it.
  ElementList document;
  AddLine(document, Point_2(0, 0), Point_2(100, 0));
  // The writers do not create a missing folder.
  EXPECT_TRUE(IsError(WriteAxes(document, dir.path() / "missing" / "a.axes"), Message::OutputNoFolder, {}));
  // The path is the scratch folder itself.
  EXPECT_TRUE(IsError(WriteGeopak(document, dir.path()), Message::OutputIsFolder, {}));
#ifndef _WIN32
  // A device is no file to replace, not even one that takes every byte.
  EXPECT_TRUE(IsError(WriteAxes(document, "/dev/full"), Message::OutputNotRegular, {}));
#endif
}

// A long chain, row by row against the C library's printf: each row and
// record continues where the one before ended.
TEST(Writers, LongChainsMatchPrintfRowByRow) {
  ElementList document;
  std::string axes = "1 3000\n", geo;
  char row[512];
  // Added up line by line in chain order, since another order of summing could round differently
  // in the last digit.
  double s = 0;
  for (int i = 0; i < 3000; ++i) {
    // x moves by 1.25 while y goes through 2000, 2001 and 2002 and back, so two steps are about
    // 1.6008 long and the third about 2.3585. Lengths and azimuths therefore change along the
    // chain, and a row that was lost or repeated would show.
    const Point_2 from(1000.0 + 1.25 * i, 2000.0 + (i % 3)), to(1000.0 + 1.25 * (i + 1), 2000.0 + ((i + 1) % 3));
    AddLine(document, from, to);
    const double length = std::sqrt(Segment_2(from, to).squared_length());
    const double azimuth = Azimuth(to - from);
    const std::string dms = FormatDms(azimuth);
    const std::string start = "K" + FormatStation(s), end = "K" + FormatStation(s + length);
    if (i == 0) {
      std::snprintf(row, sizeof row, "%8s %8s %15.5lf %15.5lf\n", "K0+000", "K0+000", from.x(), from.y());
      axes += row;
    }
    // Each row is 184 characters and its line end, so the whole file passes half a million bytes
    // and has to go out in many parts.
    std::snprintf(row, sizeof row,
                  "%10.4lf %10.3lf %8.3lf %8.3lf %1d%15s %16s %15.5lf %15.5lf%15s %16s %15.5lf %15.5lf%15s\n",
                  length, 0.0, 0.0, 0.0, 0, FormatDms(0).c_str(), start.c_str(), from.x(), from.y(), dms.c_str(),
                  end.c_str(), to.x(), to.y(), dms.c_str());
    axes += row;
    // The azimuth is divided by pi before it is multiplied by 200, the same order as in Gon, so
    // the rounding agrees.
    std::snprintf(row, sizeof row, "HP%23.7lf%17.7lf%17.7lf%17.7lf\nEL%6d%17.7lf\n", s, azimuth / pi * 200, from.x(),
                  from.y(), 1, length);
    geo += row;
    s += length;
    // The closing record needs the end of the last line, which is known only inside the loop.
    if (i == 2999) {
      std::snprintf(row, sizeof row, "LHP%22.7lf%17.7lf%17.7lf%17.7lf\n", s, azimuth / pi * 200, to.x(), to.y());
      geo += row;
    }
  }
  CScratchDir dir;
  ASSERT_TRUE(NoError(WriteAxes(document, dir.path() / "long.axes")));
  ASSERT_TRUE(NoError(WriteGeopak(document, dir.path() / "long.geo")));
  EXPECT_EQ(ReadBytes(dir.path() / "long.axes"), WithCrLf(axes));
  EXPECT_EQ(ReadBytes(dir.path() / "long.geo"), WithCrLf(geo));
}

// Every line feed of a text becomes CR LF, wherever it stands; WriteBytes
// keeps the bytes as they are.
TEST(Writers, LineEndsOfWholeTexts) {
  CScratchDir dir;
  ASSERT_TRUE(NoError(WriteText(dir.path() / "t.txt", "\na\n\nb\r\nc")));
  // A line feed gets its CR without a look at what stands before it, so the "\r\n" after b becomes
  // "\r\r\n". Texts for WriteText should therefore have plain line feeds.
  EXPECT_EQ(ReadBytes(dir.path() / "t.txt"), "\r\na\r\n\r\nb\r\r\nc");
  ASSERT_TRUE(NoError(WriteBytes(dir.path() / "b.txt", "a\nb\r\n")));
  EXPECT_EQ(ReadBytes(dir.path() / "b.txt"), "a\nb\r\n");
}
