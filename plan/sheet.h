// SPDX-License-Identifier: GPL-3.0-or-later
// The sheet the plan is drawn on, the map from survey to paper
// coordinates, and the scales: the series the automatic scale is chosen
// from, the test whether a line fits, and the scale's text.
//
// Paper coordinates are millimetres from the sheet's top left corner, y
// growing downward: survey points are taken relative to the middle of the
// alignment before they are scaled, so that no paper coordinate carries
// the survey's seven digits, and their y is flipped.
#ifndef VELMARO_PLAN_SHEET_H
#define VELMARO_PLAN_SHEET_H

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "model/kernel.h"

// A rectangle on paper.
struct Rect {
  double left = 0, top = 0, right = 0, bottom = 0;
  double Width() const { return right - left; }
  double Height() const { return bottom - top; }
  bool Contains(const Point_2& p) const {
    return p.x() >= left && p.x() <= right && p.y() >= top && p.y() <= bottom;
  }
};

// A paper format: its name and its size in millimetres.
struct PaperSize {
  const char* name;
  double width, height;
};

// A3 landscape.
constexpr PaperSize kA3{"A3", 420, 297};

// The frame: 25 mm at the binding edge, 5 mm elsewhere.
Rect FrameOf(const PaperSize& sheet);

// Where the alignment is fitted: the frame less 20 mm on every side, which
// leaves room for the labels along its edges.
Rect DrawingAreaOf(const PaperSize& sheet);

// Scales beyond this denominator are not drawn.
constexpr std::int64_t kLargestDenominator = INT_MAX;

// The scales the automatic choice takes, in increasing denominator:
// 1:500, 1:750, then 1, 1.5, 2, 2.5, 5 and 7.5 times every power of ten
// from 1000 on (1:1000, 1:1500, 1:2000, 1:2500, 1:5000, 1:7500, 1:10000,
// ...).
std::vector<std::int64_t> ScaleSeries();

// "1:N".
std::string ScaleText(std::int64_t denominator);

// The survey extent of what is drawn.
struct Extent {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  double Width() const { return maxX - minX; }
  double Height() const { return maxY - minY; }
  void Add(const Point_2& p);
};

// The scale the drawing is made at: the one asked for (0: the largest of
// the series that fits the drawing area), or why there is none (messages
// 117 to 120 with their args).
struct ScaleChoice {
  std::int64_t denominator = 0;
  std::optional<Error> error;
};
ScaleChoice ChooseScale(std::int64_t asked, const Extent& extent, const PaperSize& sheet);

// Survey point to paper point: relative to origin, scaled, y flipped.
// Millimetres of paper per metre at 1:denominator.
double PaperPerMetre(std::int64_t denominator);

struct PaperMap {
  Point_2 origin{0, 0};
  Point_2 paper{0, 0};
  double k = 1;  // millimetres of paper per metre

  // The map at 1:denominator that puts the middle of extent into the
  // middle of the drawing area.
  static PaperMap Centred(const Extent& extent, const PaperSize& sheet, std::int64_t denominator);

  Point_2 operator()(const Point_2& p) const {
    return Point_2(paper.x() + (p.x() - origin.x()) * k, paper.y() - (p.y() - origin.y()) * k);
  }
  // A survey direction as a paper direction of the same length.
  static Vector_2 Direction(const Vector_2& v) { return Vector_2(v.x(), -v.y()); }
};

// The N of "1:N", where N is written in decimal digits alone and lies in 1
// to 2147483647; nothing for any other text.
std::optional<std::int64_t> ParsePlanScale(std::string_view text);

#endif
