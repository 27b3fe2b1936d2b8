// SPDX-License-Identifier: GPL-3.0-or-later
// The plan drawing of an alignment (线路平面图) as one SVG file: the centre
// line with its straights, circular arcs and transition spirals, the
// straight tangents through the intersection points, the main points of
// every curve with their stations, kilometre posts and ticks, a north
// arrow, a scale bar, the curve element table and a title block, on a
// standard sheet at a round scale, the line placed where neither it nor its
// labels meet the furniture. Text is placed by its own rotation and is
// never mirrored. Everything here is a pure function of its arguments.
#ifndef VELMARO_PLAN_PLAN_H
#define VELMARO_PLAN_PLAN_H

#include <cstdint>
#include <optional>
#include <string>

#include "base/error.h"
#include "plan/sheet.h"
#include "tables/curve_table.h"

struct PlanOptions {
  // Shown in the title block and the document's title; any bytes (text that
  // is not UTF-8 shows as U+FFFD, control characters are dropped).
  std::string title;
  // N of the scale 1:N; 0 chooses the largest scale of ScaleSeries() at
  // which the alignment fits the sheet and has a place clear of the
  // furniture.
  std::int64_t scale = 0;
};

// The SVG text (UTF-8, lines ended by a line feed alone), or why no
// drawing was made, with svg empty: the table's chain cannot be drawn
// (message 115), the line's coordinates are not finite (116), or no scale
// suits (117 to 120, see ChooseScale).
struct PlanResult {
  std::string svg;
  std::optional<Error> error;
};

// The drawing of the table's alignment on an A3 landscape sheet
// (420 mm × 297 mm), from the table's rows and the chain it walked.
PlanResult PlanSvg(const PlanOptions& options, const CurveTable& table);

#endif
