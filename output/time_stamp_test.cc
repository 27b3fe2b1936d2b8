// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/time_stamp.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/test_support.h"

TEST(OutputTimeStamp, SourceDateEpochIsDigitsOnly) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  };
  // 253402300799 is the last second accepted and the next one is refused; the long run of nines
  // does not even fit in 64 bits, so it fails in the conversion itself.
  const Case cases[] = {
      {"0", 0},
      {"1700000000", 1700000000},
      {"253402300799", 253402300799},
      {"253402300800", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-1", std::nullopt},
      {"+5", std::nullopt},
      {" 5", std::nullopt},
      {"5\n", std::nullopt},
      {"1.5", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseSourceDateEpoch(c.text), c.value) << '"' << c.text << '"';
}

TEST(OutputTimeStamp, StampIsSourceDateEpochWhenValidElseNow) {
  const CEnvironmentOverride epoch("SOURCE_DATE_EPOCH", "1234567890");
  const auto now = [] {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count();
  };
  EXPECT_EQ(OutputTimeStamp(), 1234567890);
  // The cast gives both list entries the type const char*, which the loop needs to deduce one
  // element type.
  for (const char* value : {"yesterday", static_cast<const char*>(nullptr)}) {
    epoch.Set(value);
    // The clock may pass a second during the call, so the stamp is held between two readings.
    const std::int64_t before = now();
    const std::int64_t stamp = OutputTimeStamp();
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, now());
  }
}
