// The plan drawing of an alignment (线路平面图) as one SVG file: the centre
// line with its straights, circular arcs and transition spirals, the
// straight tangents through the intersection points, the main points of
// every curve with their stations, kilometre posts and 100 m ticks, a north
// arrow, a scale bar, a small curve element table and a title block, on a
// standard sheet at a round scale.
//
// Paper coordinates are millimetres from the sheet's top left corner, north
// up: the survey coordinates (x easting, y northing) are taken relative to
// the middle of the alignment before they are scaled, so that no paper
// coordinate carries the survey's seven digits, and y is flipped; text is
// placed by its own rotation and is never mirrored. Everything here is a
// pure function of its arguments.
#ifndef VELMARO_PLAN_PLAN_H
#define VELMARO_PLAN_PLAN_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.h"

struct PlanOptions {
  // Shown in the title block and the document's title; any bytes (text that
  // is not UTF-8 shows as U+FFFD).
  std::string title;
  // N of the scale 1:N; 0 chooses the largest round scale of the series
  // 1:500, 1:1000, 1:2000, 1:5000, 1:10000, ... at which the alignment fits
  // the sheet.
  std::int64_t scale = 0;
};

// The SVG text (UTF-8, lines ended by a line feed alone), or, with svg
// empty, why no drawing was made: the scale given does not fit the sheet,
// no round scale fits, or the elements do not belong to the records.
struct PlanResult {
  std::string svg;
  std::string error;
};

// The drawing on an A3 landscape sheet (420 mm × 297 mm). loaded holds the
// records as the reader gave them (before FitCurves), elements the chain
// that BuildElements made from them.
PlanResult PlanSvg(const PlanOptions& options, const std::vector<IntersectionPoint>& loaded,
                   const ElementList& elements);

// The N of "1:N", where N is written in decimal digits alone and lies in 1
// to 2147483647; nothing for any other text.
std::optional<std::int64_t> ParsePlanScale(std::string_view text);

#endif
