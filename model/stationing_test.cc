// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/stationing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

Station StationOf(const char* text) {
  Station station;
  EXPECT_TRUE(ParseStation(text, station)) << text;
  return station;
}

// The numbering of a start station and equations written as texts.
CStationing Numbering(const char* start, const std::vector<std::pair<const char*, const char*>>& dl,
                      double length) {
  StationingRecords records;
  if (start) records.start = StationOf(start);
  std::int64_t line = 1;
  for (const auto& [back, ahead] : dl) records.equations.push_back({StationOf(back), StationOf(ahead), ++line});
  CStationing numbering;
  const std::optional<Error> error = CStationing::Make(records, length, numbering);
  EXPECT_FALSE(error) << "cause " << error->cause << " on line " << error->number;
  return numbering;
}

double DistanceOf(const CStationing& numbering, const char* text) {
  double distance = std::numeric_limits<double>::quiet_NaN();
  const std::optional<Error> error = numbering.Distance(text, distance);
  EXPECT_FALSE(error) << text << ": cause " << error->cause;
  return distance;
}

int DistanceFault(const CStationing& numbering, const char* text) {
  double distance = 0;
  const std::optional<Error> error = numbering.Distance(text, distance);
  if (!error) return 0;
  EXPECT_EQ(error->message, Message::FaultyLine);
  return error->cause;
}

}  // namespace

TEST(ParseStation, Table) {
  const std::string tooLarge(400, '9');
  struct Case {
    const char* text;
    bool parses;
    const char* prefix;
    double value;
  } cases[] = {
      {"DK123+456.780", true, "DK", 123456.78},
      {"K0+000", true, "K", 0},
      {"AK0+000", true, "AK", 0},
      {"123+456.78", true, "", 123456.78},
      {"123456.78", true, "", 123456.78},
      {"k1+005.5", true, "K", 1005.5},
      {"Dk1+005.5", true, "DK", 1005.5},
      {"K50+622.760", true, "K", 50622.76},
      {"0", true, "", 0},
      {"", false, "", 0},
      {"K", false, "", 0},
      {"K+000", false, "", 0},
      {"K1+50", false, "", 0},
      {"K1+5000", false, "", 0},
      {"K1500", false, "", 0},
      {"K1+000.", false, "", 0},
      {"K1+000.5.5", false, "", 0},
      {"K1+000m", false, "", 0},
      {"1+000+000", false, "", 0},
      {"-K0+100", false, "", 0},
      {"-100", false, "", 0},
      {"1e3", false, "", 0},
      {".5", false, "", 0},
      {"K１+000", false, "", 0},
      {tooLarge.c_str(), false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Station station{"unchanged", -1};
    ASSERT_EQ(ParseStation(c.text, station), c.parses);
    if (!c.parses) {
      EXPECT_EQ(station.prefix, "unchanged");
      continue;
    }
    EXPECT_EQ(station.prefix, c.prefix);
    EXPECT_EQ(station.value, c.value);  // the nearest double to what is written
  }
}

// The worked checks: the length of a line from its end stations and the
// equations on the way, and the kind and length of each equation.
TEST(CStationing, LengthFromStationsAndEquations) {
  struct Case {
    const char* start;
    std::vector<std::pair<const char*, const char*>> dl;
    const char* end;
    double length;
    std::vector<EquationKind> kinds;
    std::vector<double> jumps;
  } cases[] = {
      {"K1+525.069", {{"K2+000", "K2+527.745"}}, "K3+261.450", 1208.636, {EquationKind::Short}, {527.745}},
      {"K1+524.798",
       {{"K1+800", "K2+336.530"}, {"K3+000", "K2+985.698"}},
       "K3+261.450",
       1214.424,
       {EquationKind::Short, EquationKind::Long},
       {536.530, 14.302}},
      {"K50+000", {{"K50+622.760", "K50+621.166"}}, "K51+000", 1001.594, {EquationKind::Long}, {1.594}},
      {"DK10+000", {{"DK10+100", "K10+100"}}, "K10+200", 200, {EquationKind::None}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    // Of a line that reaches far enough, the end station's distance is the
    // length; of a line of that length, the end is that station.
    EXPECT_NEAR(DistanceOf(Numbering(c.start, c.dl, 1e6), c.end), c.length, 1e-9);
    const CStationing numbering = Numbering(c.start, c.dl, c.length);
    Station end = StationOf(c.end);
    EXPECT_NEAR(numbering.At(c.length).value, end.value, 1e-9);
    EXPECT_EQ(numbering.At(c.length).prefix, end.prefix);
    ASSERT_EQ(numbering.Equations().size(), c.kinds.size());
    for (size_t i = 0; i < c.kinds.size(); ++i) {
      const CStationing::Equation& equation = numbering.Equations()[i];
      EXPECT_EQ(equation.kind, c.kinds[i]);
      EXPECT_NEAR(equation.length, c.jumps[i], 1e-9);
      EXPECT_EQ(equation.line, static_cast<std::int64_t>(i) + 2);
      // The equation lies where its BACK is reached and its AHEAD starts;
      // of a 长链 both come twice.
      if (equation.kind == EquationKind::Long) continue;
      EXPECT_EQ(DistanceOf(numbering, c.dl[i].first), equation.distance);
      EXPECT_EQ(DistanceOf(numbering, c.dl[i].second), equation.distance);
    }
  }
}

// DK10+000 to DK10+100 = K10+080 (a 长链 of 20 m that changes the prefix),
// then K10+500 = K10+520 (a 短链 of 20 m), on a line of 700 m.
TEST(CStationing, StationsAndDistancesBothWays) {
  const CStationing numbering = Numbering("DK10+000", {{"DK10+100", "K10+080"}, {"K10+500", "K10+520"}}, 700);
  struct Case {
    double distance;
    double value;
    const char* prefix;
  } stations[] = {
      {0, 10000, "DK"},    {99.5, 10099.5, "DK"}, {100, 10080, "K"},  {110, 10090, "K"},
      {519.5, 10499.5, "K"}, {520, 10520, "K"},    {700, 10700, "K"},
  };
  for (const Case& c : stations) {
    SCOPED_TRACE(c.distance);
    const CStationing::Value value = numbering.At(c.distance);
    EXPECT_NEAR(value.value, c.value, 1e-9);
    EXPECT_EQ(value.prefix, c.prefix);
  }
  const CStationing::Equation& first = numbering.Equations()[0];
  EXPECT_EQ(first.back.prefix, "DK");
  EXPECT_EQ(first.ahead.prefix, "K");
  EXPECT_EQ(numbering.Equations()[1].back.prefix, "K");
  EXPECT_EQ(numbering.Equations()[1].distance, 520);

  EXPECT_EQ(DistanceOf(numbering, "DK10+090"), 90);
  EXPECT_EQ(DistanceOf(numbering, "K10+090"), 110);
  EXPECT_EQ(DistanceOf(numbering, "K10+600"), 600);
  EXPECT_EQ(DistanceOf(numbering, "10600"), 600);
  EXPECT_EQ(DistanceOf(numbering, "K10+700.0004"), 700);  // the end, to half a millimetre
  EXPECT_EQ(DistanceFault(numbering, "10+090"), Message::StationAmbiguous);   // under both prefixes
  EXPECT_EQ(DistanceFault(numbering, "K10+510"), Message::StationOffLine);    // skipped by the 短链
  EXPECT_EQ(DistanceFault(numbering, "DK10+200"), Message::StationOffLine);
  EXPECT_EQ(DistanceFault(numbering, "K10+700.001"), Message::StationOffLine);
  EXPECT_EQ(DistanceFault(numbering, "DK9+999.999"), Message::StationOffLine);
  EXPECT_EQ(DistanceFault(numbering, "K10+5"), Message::BadStation);
}

TEST(CStationing, RepeatedStretchOfALongChainIsAmbiguous) {
  const CStationing numbering = Numbering(nullptr, {{"K50+622.760", "K50+621.166"}}, 51000);
  EXPECT_EQ(DistanceOf(numbering, "K50+621.000"), 50621);
  EXPECT_EQ(DistanceOf(numbering, "K50+623.000"), 50622.76 + (50623 - 50621.166));
  for (const char* text : {"K50+621.166", "K50+622.000", "K50+622.760"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(DistanceFault(numbering, text), Message::StationAmbiguous);
  }
}

TEST(CStationing, FromZeroTheStationIsTheDistance) {
  const CStationing numbering;
  for (double distance : {-0.0, 0.0, 0.1, 12345.678, 1e9}) {
    const CStationing::Value value = numbering.At(distance);
    EXPECT_EQ(value.value, distance);
    EXPECT_EQ(std::signbit(value.value), std::signbit(distance));
    EXPECT_EQ(value.prefix, "K");
  }
  // A start station written without a prefix keeps the usual one.
  EXPECT_EQ(Numbering("123+456.78", {}, 10).At(1).prefix, "K");
}
