/*
 * Checks record building against the C library's snprintf and against plain restatements of the
 * station and angle rules. Values supplies fixed edge cases and pseudo-random numbers; Built runs
 * a callback on a fresh Record and returns the text it appended. Both sides are compared as
 * strings, so nan can be tested like any other value. FormatStation and FormatDms are first held
 * to StationByRule and DmsByRule and then serve as the expected text for Record's own station and
 * angle fields.
 */
#include "output/record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "geometry/kernel.h"
#include "output/format.h"

namespace {

// Values a record meets, and the ones that take its general path: texts
// wider than the field, too many digits for 64 bits, inf and nan.
std::vector<double> Values() {
  std::vector<double> values = {0.0,   -0.0,         0.5,      -0.5,       1e-8,     -4e-8,
                                2.5,   1234.56785,   -999.9995, 5e-324,    1e15,     -1e15,
                                1e17,  1e19,         1e300,     -1e300,    2.675e7,  123456789.0,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(), std::nan("")};
  // A fixed seed gives the same draws on each run, so a failing value comes back.
  std::mt19937_64 random(20261221);
  for (int i = 0; i < 20000; ++i) {
    std::uint64_t bits = random();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    // Even turns replace the raw bits with a 53-bit integer, which a double holds exactly, scaled
    // by 2^-75 to 2^24; odd turns keep the raw bits and so reach far larger and smaller exponents.
    if (i % 2 == 0) v = std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 100) - 75);
    if (std::isfinite(v)) values.push_back(random() & 1 ? -v : v);
    // Survey coordinates and stations, and exact ties at every precision.
    values.push_back(static_cast<double>(random() % 100000000000ULL) / 100000.0);
    // Multiples of 1/1024 are exact in binary: 64/1024 is 0.0625, a true tie between 0.062 and
    // 0.063 at three decimals. The cast to signed comes before the subtraction, which would
    // otherwise wrap for draws below 1000000.
    values.push_back(static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000) / 1024.0);
  }
  return values;
}

std::string Printf(const char* format, double value) {
  char text[512];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Printf(const char* format, const std::string& value) {
  char text[512];
  std::snprintf(text, sizeof text, format, value.c_str());
  return text;
}

// Degree-minute-second and station texts as their rules state them, from
// the C library's own conversions.
std::string DmsByRule(double angle) {
  const double S = std::fabs(angle) * 180 / pi * 3600;
  // The cast needs S below 2^31, which the caller checks. Cutting before rounding means that
  // 59.996 seconds print as 60.00, with no carry into the minutes.
  const int n = static_cast<int>(S);
  const int D = n / 3600, M = n / 60 - n / 3600 * 60;
  char text[64];
  std::snprintf(text, sizeof text, angle < 0 ? "-%0dd%02d'%0.2lf\"" : "%0dd%02d'%0.2lf\"", D, M,
                S - 3600.0 * D - 60.0 * M);
  return text;
}

std::string StationByRule(double distance) {
  // 1234.5 becomes "1234.500", whose last seven characters split off as "234.500"; trimmed, the
  // result is 1+234.5. For 0 the trim stops at the point, which is then dropped, giving 0+000.
  std::string number = Printf("%08.3lf", distance);
  std::string tail = number.substr(number.size() - 7);
  tail.erase(tail.find_last_not_of('0') + 1);
  if (tail.back() == '.') tail.pop_back();
  return number.substr(0, number.size() - 7) + "+" + tail;
}

std::string Built(const std::function<void(Record&)>& build) {
  std::string text = "x";  // a record appends
  {
    // The block ends the record's life before text is read, so anything its destructor still
    // appends is included.
    Record record(text);
    build(record);
  }
  return text.substr(1);
}

}  // namespace

TEST(Record, FieldsGiveThePrintfText) {
  using Field = std::function<void(Record&, double)>;
  struct Case {
    const char* format;
    Field field;
  } cases[] = {
      {"%10.4lf", [](Record& r, double v) { r.Fixed<10, 4>(v); }},
      {"%10.3lf", [](Record& r, double v) { r.Fixed<10, 3>(v); }},
      {"%8.3lf",  [](Record& r, double v) { r.Fixed<8, 3>(v); }},
      {"%15.5lf", [](Record& r, double v) { r.Fixed<15, 5>(v); }},
      {"%17.7lf", [](Record& r, double v) { r.Fixed<17, 7>(v); }},
      {"%22.7lf", [](Record& r, double v) { r.Fixed<22, 7>(v); }},
      {"%23.7lf", [](Record& r, double v) { r.Fixed<23, 7>(v); }},
      {"%1.0lf",  [](Record& r, double v) { r.Fixed<1, 0>(v); }},
      {"%32.17lf",[](Record& r, double v) { r.Fixed<32, 17>(v); }},
  };
  const std::vector<double> values = Values();
  for (const Case& c : cases) {
    for (double v : values) {
      ASSERT_EQ(Built([&](Record& r) { c.field(r, v); }), Printf(c.format, v))
          << c.format << " of " << std::hexfloat << v;
    }
  }
}

TEST(Record, StationAndAngleTextsFollowTheirRules) {
  for (double v : Values()) {
    if (std::isfinite(v)) {
      ASSERT_EQ(FormatStation(v), StationByRule(v)) << std::hexfloat << v;
    }
    ASSERT_EQ(Built([&](Record& r) { r.Station("K", v, 16); }), Printf("%16s", "K" + FormatStation(v)))
        << std::hexfloat << v;
    const double angle = v / 1e6;  // mostly within a turn or a few
    // This keeps the cast to int in DmsByRule within range; nan and infinity fail the comparison
    // too.
    if (std::fabs(angle) * 180 / pi * 3600 < 2147483648.0) {
      ASSERT_EQ(FormatDms(angle), DmsByRule(angle)) << std::hexfloat << angle;
    }
    ASSERT_EQ(Built([&](Record& r) { r.Dms(angle, 15); }), Printf("%15s", FormatDms(angle)))
        << std::hexfloat << angle;
  }
  const std::string longPrefix(40, 'P');
  EXPECT_EQ(Built([&](Record& r) { r.Station(longPrefix, 1234.5, 16); }), longPrefix + "1+234.5");
}

TEST(Record, TextsIntegersAndLineEnds) {
  // A width is a minimum: -42 takes three characters in a field of one.
  EXPECT_EQ(Built([](Record& r) {
              r.Literal("EL").Int(3, 6).Int(-42, 1).Text("K0+000", 8).Text("0d00'0.00\"", 15).End();
            }),
            "EL     3-42  K0+000     0d00'0.00\"\r\n");
  // A record longer than the stack buffer reaches the destination whole.
  const std::string wide(2000, 'w');
  EXPECT_EQ(Built([&](Record& r) {
              for (int i = 0; i < 100; ++i) r.Fixed<17, 7>(i);
              r.Text(wide, 3).Fixed<8, 3>(1e300).End();
            }),
            [&] {
              std::string expected;
              for (int i = 0; i < 100; ++i) expected += Printf("%17.7lf", i);
              return expected + wide + Printf("%8.3lf", 1e300) + "\r\n";
            }());
}
