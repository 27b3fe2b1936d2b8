// SPDX-License-Identifier: GPL-3.0-or-later
// The time that the stamped outputs (LandXML, the workbook, the CAD
// drawing) carry: the run's own, or SOURCE_DATE_EPOCH for reproducible
// bytes.
#ifndef VELMARO_OUTPUT_TIME_STAMP_H
#define VELMARO_OUTPUT_TIME_STAMP_H

#include <cstdint>
#include <optional>
#include <string_view>

// 9999-12-31 23:59:59 UTC, the last second with a four-digit year: the
// latest time an output can be stamped with.
inline constexpr std::int64_t kLastStampSecond = 253402300799;

// The Unix time in a SOURCE_DATE_EPOCH value: decimal digits only, at most
// kLastStampSecond; nothing otherwise.
std::optional<std::int64_t> ParseSourceDateEpoch(std::string_view text);

// The time to stamp a document with: SOURCE_DATE_EPOCH when it is set and
// valid, so that a reproducible build gets the same bytes everywhere, else
// the current time.
std::int64_t OutputTimeStamp();

#endif
