// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

#include "model/kernel.h"
#include "model/stationing.h"

TEST(FormatStation, Table) {
  struct Case {
    double distance;
    const char* text;
  } cases[] = {
      {0, "0+000"},                  {0.0004, "0+000"},
      {0.0005, "0+000.001"},         {12.5, "0+012.5"},
      {50.25, "0+050.25"},           {500, "0+500"},
      {999.9996, "1+000"},           {1234.5, "1+234.5"},
      {12345.678, "12+345.678"},     {100000, "100+000"},
      {2500000.25, "2500+000.25"},   {-1234.5, "-1+234.5"},
      {-0.5, "-+000.5"},             {1e20, "100000000000000000+000"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatStation(c.distance), c.text) << c.distance;
}

TEST(FormatStation, DefinedForEveryDouble) {
  // 301 integer digits: 298 of them thousands, the last three the metres.
  const std::string huge = FormatStation(1e300);
  EXPECT_EQ(huge.size(), 298u + 4u);
  EXPECT_EQ(huge.substr(0, 4), "1000");
  EXPECT_EQ(huge[298], '+');
  EXPECT_EQ(FormatStation(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(FormatStation(-std::numeric_limits<double>::infinity()), "-inf");
  EXPECT_EQ(FormatStation(std::nan("")), "nan");
}

TEST(FormatDms, Table) {
  struct Case {
    double angle;
    const char* text;
  } cases[] = {
      {0, "0d00'0.00\""},
      {-0.0, "0d00'0.00\""},
      {pi / 4, "45d00'0.00\""},
      {pi / 2, "90d00'0.00\""},
      {-pi / 2, "-90d00'0.00\""},
      {0.3, "17d11'19.44\""},
      {1, "57d17'44.81\""},
      {-0.5, "-28d38'52.40\""},
      {pi, "180d00'0.00\""},
      {-1e-12, "-0d00'0.00\""},
      {2 * pi - 1e-9, "359d59'60.00\""},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDms(c.angle), c.text) << c.angle;
}

TEST(FormatDms, BeyondThirtyTwoBitSeconds) {
  // 2^31 arc-seconds is about 10411 radians; past it the split is still exact
  // in whole seconds.
  EXPECT_EQ(FormatDms(20000.0 * pi / 180), "20000d00'0.00\"");
  EXPECT_EQ(FormatDms(-20000.0 * pi / 180), "-20000d00'0.00\"");
  // Minutes and seconds stay in range however large the angle.
  for (double angle : {1e13, -2e6, 1e300}) {
    const std::string text = FormatDms(angle);
    const size_t d = text.find('d'), quote = text.find('\'');
    ASSERT_NE(quote, std::string::npos) << text;
    EXPECT_EQ(quote, d + 3) << text;
    EXPECT_LT(std::stod(text.substr(d + 1, 2)), 60) << text;
    EXPECT_GE(std::stod(text.substr(quote + 1)), 0) << text;
    EXPECT_LT(std::stod(text.substr(quote + 1)), 60.005) << text;
  }
  EXPECT_FALSE(FormatDms(std::nan("")).empty());
}

// The formatter must give exactly what the C library's printf gives.
TEST(FormatToBuffer, MatchesPrintf) {
  std::mt19937_64 random(12345);
  std::uniform_real_distribution<double> exponent(-12, 17);
  std::uniform_int_distribution<int> sign(0, 1);
  const char* formats[] = {"%17.7lf", "%10.4lf", "%8.3lf", "%15.5lf", "%23.7lf",
                           "%08.3lf", "%0.2lf",  "%.0f",   "%f",      "%-12.3f|"};
  std::vector<double> values = {0.0,     -0.0,    0.5,    1.5,     2.5,        -2.5,
                                0.125,   0.0625,  1e-7,   -5e-8,   1234.56785, 999.9995,
                                1e300,   -1e300,  5e-324, 0.00005, 2.675,      1e17};
  for (int i = 0; i < 20000; ++i) {
    double v = std::pow(10.0, exponent(random)) * (sign(random) ? -1 : 1);
    values.push_back(v);
    // Values with few binary digits hit exact ties.
    values.push_back(std::round(v * 1024) / 1024);
  }
  std::string ours;
  char theirs[512];
  for (const char* format : formats) {
    for (double v : values) {
      FormatToBuffer(ours, format, {v});
      std::snprintf(theirs, sizeof theirs, format, v);
      ASSERT_EQ(ours, theirs) << format << " " << v;
    }
  }
}

TEST(FormatToBuffer, IntegersTextsAndLiterals) {
  std::string out;
  FormatToBuffer(out, "%d %d", {1, 3});
  EXPECT_EQ(out, "1 3");
  FormatToBuffer(out, "EL%6d|%1d|%-4d|%05d|%+d", {1, 0, 7, -42, 5});
  EXPECT_EQ(out, "EL     1|0|7   |-0042|+5");
  FormatToBuffer(out, "%8s|%15s|%s+%s|100%%", {"K0+000", "0d00'0.00\"", "12", "345"});
  EXPECT_EQ(out, "  K0+000|     0d00'0.00\"|12+345|100%");
  FormatToBuffer(out, "%%0%0d.%0dlf", {8, 3});
  EXPECT_EQ(out, "%08.3lf");
  // No length limit of its own.
  std::string wide(400, 'x');
  EXPECT_EQ(FormatToBuffer(out, "%s\n", {wide}), 401u);
}

// Hexadecimal, as the drawing's handles are written, against the C
// library's printf of the same value as an unsigned int.
TEST(FormatToBuffer, HexadecimalAsPrintf) {
  char theirs[64];
  std::string ours;
  for (const char* format : {"%X|", "%5X|", "%-5X|", "%05X|", "%.3X|", "%.0X|", "%+X|"}) {
    for (int value : {0, 8, 0x1F, 0xABCDEF, 0x7FFFFFFF, -1}) {
      FormatToBuffer(ours, format, {value});
      std::snprintf(theirs, sizeof theirs, format, static_cast<unsigned>(value));
      EXPECT_EQ(ours, theirs) << format << " of " << value;
    }
  }
}

TEST(StationText, Table) {
  const std::pair<double, const char*> cases[] = {
      {0, "K0+000.000"},          {499.027, "K0+499.027"},      {12.5, "K0+012.500"},
      {999.9996, "K1+000.000"},   {999.9994, "K0+999.999"},     {12000, "K12+000.000"},
      {123456.7894, "K123+456.789"}, {-12.5, "-K0+012.500"},    {-1234.5, "-K1+234.500"},
      {-0.0004, "K0+000.000"},
  };
  for (const auto& [station, text] : cases) EXPECT_EQ(StationText(station), text) << station;
}

// Along a line from DK10+000 with DL DK10+100 = K10+080 and DL K10+500.25 =
// K10+520: the text of each station in the numbering in force, at an
// equation's place the one it starts.
TEST(StationText, InTheLinesNumbering) {
  StationingRecords records;
  records.start = Station{"DK", 10000};
  records.equations = {{{"DK", 10100}, {"K", 10080}, 2}, {{"", 10500.25}, {"", 10520}, 3}};
  CStationing numbering;
  ASSERT_FALSE(CStationing::Make(records, 1000, numbering));
  const std::pair<double, const char*> cases[] = {
      {0, "DK10+000.000"},   {99.9996, "DK10+100.000"}, {100, "K10+080.000"},
      {520.25, "K10+520.000"}, {1000, "K10+999.750"},
  };
  for (const auto& [distance, text] : cases) EXPECT_EQ(StationText(numbering, distance), text) << distance;
  EXPECT_EQ(StationText(-0.0004, "AK"), "AK0+000.000");
  EXPECT_EQ(StationText(-12.5, "CK"), "-CK0+012.500");
  // Without a start station or an equation the text is today's.
  const CStationing fromZero;
  for (double distance : {0.0, -0.0, 499.027, 999.9996, 123456.7894})
    EXPECT_EQ(StationText(fromZero, distance), StationText(distance)) << distance;
}

TEST(AngleText, Table) {
  const double second = pi / 180 / 3600;
  const std::pair<double, const char*> angles[] = {
      {(15 * 3600 + 3 * 60 + 8) * second, "15°03′08″"},
      {(30 * 3600 - 0.4) * second, "30°00′00″"},
      {(30 * 3600 - 0.6) * second, "29°59′59″"},
      {0, "0°00′00″"},
      {-(3600 + 0.4) * second, "-1°00′00″"},
      {-0.4 * second, "0°00′00″"},
      {320 * pi / 180, "320°00′00″"},
  };
  for (const auto& [angle, text] : angles) EXPECT_EQ(AngleText(angle), text) << angle;
  // An azimuth that rounds to a full turn is north.
  EXPECT_EQ(AzimuthText(2 * pi - 1e-9), "0°00′00″");
  EXPECT_EQ(AzimuthText((360 * 3600 - 0.6) * second), "359°59′59″");
  EXPECT_EQ(AzimuthText(pi / 2), "90°00′00″");
}

// A format read once appends what the same format read on the fly appends,
// for each kind of piece the parser knows: literals, "%%", flags, widths,
// precisions, length letters, conversions it does not know, a directive cut
// off at the end, arguments missing or of another kind.
TEST(CFormat, AppendsWhatFormatAppendAppends) {
  const char* formats[] = {"",          "plain",        "100%%",          "%%%d%%",
                           "%-8s|%08.3lf|%+d|% d", "%5.2s|%.0s|%s", "%ld %lld %hd", "%q %d %x",
                           "tail %",    "tail %08.3",   "%d %d %d",       "%s %f",
                           "%10.4lf %1d%15s\n", "%-300d|", "%0.2lf\"",      "%08.3lf%%%0dd"};
  for (const char* format : formats) {
    const CFormat once(format);
    std::string ours = "kept:", theirs = "kept:";
    const size_t appended = once.Append(ours, {42, "text", 2.5});
    EXPECT_EQ(appended, FormatAppend(theirs, format, {42, "text", 2.5})) << format;
    EXPECT_EQ(ours, theirs) << format;
  }
  std::string out;
  CFormat("%q %d %x|%.3f|%").Append(out, {7, 1.5});
  EXPECT_EQ(out, "%q 7 %x|1.500|");
}

// Station and angle texts appended after what the destination holds.
TEST(AppendStation, AppendsToWhatIsThere) {
  std::string text = "K";
  AppendStation(text, 12345.678);
  AppendDms(text, -0.3);
  EXPECT_EQ(text, "K12+345.678-17d11'19.44\"");
}

// Fields wider than the stack buffer, against the C library's printf.
TEST(FormatToBuffer, FieldsWiderThanAnyRow) {
  char theirs[1024];
  std::string ours;
  for (const char* format : {"%-300d|", "%300d|", "%+0300d|", "% 0300d|", "%.290d|"}) {
    FormatToBuffer(ours, format, {-42});
    std::snprintf(theirs, sizeof theirs, format, -42);
    EXPECT_EQ(ours, theirs) << format;
  }
  for (const char* format : {"%0300.3f|", "%-300.3f|", "%+300.3f|", "%.250f|"}) {
    FormatToBuffer(ours, format, {-2.5});
    std::snprintf(theirs, sizeof theirs, format, -2.5);
    EXPECT_EQ(ours, theirs) << format;
  }
}
