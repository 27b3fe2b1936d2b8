// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/sheet.h"

#include <algorithm>
#include <charconv>

#include "output/format.h"

// Fits a survey extent onto a sheet: finds the area to draw in, settles on a scale and maps survey
// points to paper millimetres. ChooseScale and PaperMap::Centred take the same drawing area and
// the same PaperPerMetre, so an extent accepted at a scale also lies inside the area once centred
// at it. A denominator of 0 asks for the automatic choice on the way in and means failure on the
// way out, so the error has to be looked at before the denominator is used.
Rect FrameOf(const PaperSize& sheet) { return {25, 5, sheet.width - 5, sheet.height - 5}; }

// For A3 the frame runs from 25 to 415 and from 5 to 292, which leaves 350 by 247 mm here.
Rect DrawingAreaOf(const PaperSize& sheet) {
  constexpr double kInset = 20;
  const Rect frame = FrameOf(sheet);
  return {frame.left + kInset, frame.top + kInset, frame.right - kInset, frame.bottom - kInset};
}

std::vector<std::int64_t> ScaleSeries() {
  std::vector<std::int64_t> scales{500, 750};
  // The steps of a decade, in tenths: 1, 1.5, 2, 2.5, 5, 7.5.
  constexpr std::int64_t kSteps[] = {10, 15, 20, 25, 50, 75};
  // Steps are in tenths, so decade 100 yields 1000 to 7500. The division keeps the product within
  // the limit: in the last decade, 100000000, it allows steps up to 21, and the series ends at
  // 2000000000.
  for (std::int64_t decade = 100; decade * 10 <= kLargestDenominator; decade *= 10)
    for (std::int64_t step : kSteps)
      if (step <= kLargestDenominator / decade) scales.push_back(step * decade);
  return scales;
}

std::string ScaleText(std::int64_t denominator) {
  return Format("1:%lld", {static_cast<long long>(denominator)});
}

double PaperPerMetre(std::int64_t denominator) { return 1000.0 / static_cast<double>(denominator); }

// A default Extent already covers the point 0, 0. To leave the origin out, it must be set to a
// first point before others are added.
void Extent::Add(const Point_2& p) {
  minX = std::min(minX, p.x());
  maxX = std::max(maxX, p.x());
  minY = std::min(minY, p.y());
  maxY = std::max(maxY, p.y());
}

namespace {

// The bounds are inclusive: 175 m at 1:500 takes exactly 350 mm and fits the A3 width.
bool Fits(const Extent& extent, const Rect& area, std::int64_t denominator) {
  const double k = PaperPerMetre(denominator);
  return extent.Width() * k <= area.Width() && extent.Height() * k <= area.Height();
}

std::string Whole(double value) { return FixedText(value, 0); }

}  // namespace

ScaleChoice ChooseScale(std::int64_t asked, const Extent& extent, const PaperSize& sheet) {
  ScaleChoice choice;
  // Refused before any scale is computed; 0 passes on as the automatic choice.
  if (asked < 0 || asked > kLargestDenominator) {
    choice.error = Error{Message::PlanBadScale, 0, 0, {}, {ScaleText(asked)}};
    return choice;
  }
  const Rect area = DrawingAreaOf(sheet);
  std::int64_t largestFitting = 0;
  // Denominators increase, so the first that fits is the largest scale. A width of 200 m needs 400
  // mm at 1:500 and 267 mm at 1:750, so 750 is taken. The result also serves as the suggestion in
  // the error below.
  for (std::int64_t n : ScaleSeries())
    if (Fits(extent, area, n)) {
      largestFitting = n;
      break;
    }
  if (asked == 0) {
    if (largestFitting == 0)
      choice.error =
          Error{Message::PlanTooLarge, 0, 0, {}, {Whole(extent.Width()), Whole(extent.Height()), sheet.name}};
    choice.denominator = largestFitting;
    return choice;
  }
  // A scale that was asked for need not belong to the series; it only has to fit.
  if (!Fits(extent, area, asked)) {
    const double k = PaperPerMetre(asked);
    std::vector<std::string> args{ScaleText(asked),     Whole(extent.Width() * k), Whole(extent.Height() * k),
                                  sheet.name,           Whole(area.Width()),       Whole(area.Height())};
    // The seventh argument exists only with PlanScaleTooLarge; PlanNoScaleFits carries six.
    if (largestFitting != 0) args.push_back(ScaleText(largestFitting));
    choice.error = Error{largestFitting != 0 ? Message::PlanScaleTooLarge : Message::PlanNoScaleFits, 0, 0,
                         {}, std::move(args)};
    return choice;
  }
  choice.denominator = asked;
  return choice;
}

PaperMap PaperMap::Centred(const Extent& extent, const PaperSize& sheet, std::int64_t denominator) {
  const Rect area = DrawingAreaOf(sheet);
  PaperMap map;
  map.k = PaperPerMetre(denominator);
  map.origin = Point_2(extent.minX + 0.5 * extent.Width(), extent.minY + 0.5 * extent.Height());
  map.paper = Point_2(0.5 * (area.left + area.right), 0.5 * (area.top + area.bottom));
  return map;
}

std::optional<std::int64_t> ParsePlanScale(std::string_view text) {
  if (text.size() < 3 || text.substr(0, 2) != "1:") return std::nullopt;
  const std::string_view digits = text.substr(2);
  // from_chars would accept a leading minus by itself, so signs are turned away here, along with
  // spaces and points.
  if (digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::int64_t value = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Catches digit strings too long for 64 bits, which from_chars reports as out of range.
  if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return std::nullopt;
  // Refusing 0 keeps a typed scale from turning into the request for an automatic one.
  if (value < 1 || value > kLargestDenominator) return std::nullopt;
  return value;
}
