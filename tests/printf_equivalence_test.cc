// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed-point conversions take an integer path for most doubles; it
// must give exactly what the C library's printf gives, for every bit
// pattern, precision, width and flag, ties and negative zero included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "output/format.h"

TEST(PrintfEquivalence, FixedPointOverBitPatternsPrecisionsAndFlags) {
  std::mt19937_64 random(20261220);
  const char* flags[] = {"", "-", "0", "+", " ", "-0", "+0", "0 "};
  std::string ours;
  char theirs[1024];
  for (int i = 0; i < 300000; ++i) {
    double v;
    switch (i % 4) {
      case 0: {  // any finite bit pattern
        std::uint64_t bits = random();
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) v = 0.5;
        break;
      }
      case 1:  // every binary exponent a writer can meet, and the edges
        v = std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 140) - 120);
        break;
      case 2:  // exact ties at every precision
        v = static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000) / 1024.0;
        break;
      default:  // survey coordinates and stations
        v = static_cast<double>(random() % 100000000000ULL) / 100000.0;
        break;
    }
    if (random() % 64 == 0) v = -0.0;
    if (random() & 1) v = -v;
    char format[32];
    std::snprintf(format, sizeof format, "|%%%s%d.%dlf|", flags[random() % 8],
                  static_cast<int>(random() % 41), static_cast<int>(random() % 19));
    FormatToBuffer(ours, format, {v});
    std::snprintf(theirs, sizeof theirs, format, v);
    ASSERT_EQ(ours, theirs) << format << " of " << std::hexfloat << v;
  }
}
