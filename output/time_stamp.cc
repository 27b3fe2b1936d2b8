// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/time_stamp.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>

std::optional<std::int64_t> ParseSourceDateEpoch(std::string_view text) {
  // from_chars would take a minus sign, and would stop at the point of "1.5" with 1 as its result,
  // so the digits are checked first. all_of alone holds for an empty text.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::int64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || value > kLastStampSecond) return std::nullopt;
  return value;
}

std::int64_t OutputTimeStamp() {
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    // An invalid value falls through to the clock without a message.
    if (const std::optional<std::int64_t> t = ParseSourceDateEpoch(epoch)) return *t;
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(now).count();
}
