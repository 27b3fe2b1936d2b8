// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/side_stakes.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "output/format.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// One item of the list, blanks around it taken off: a finite number, a
// plus sign allowed before it.
bool ReadOffset(const char* first, const char* last, double& value) {
  while (first != last && IsBlank(*first)) ++first;
  while (last != first && IsBlank(last[-1])) --last;
  if (first != last && *first == '+') ++first;
  const auto result = std::from_chars(first, last, value);
  return first != last && result.ec == std::errc() && result.ptr == last && std::isfinite(value);
}

}  // namespace

std::optional<Error> OffsetsFromText(const std::string& text, std::vector<double>& offsets) {
  std::vector<double> read;
  const char* first = text.data();
  const char* const end = first + text.size();
  for (;;) {
    const char* comma = std::find(first, end, ',');
    double value = 0;
    if (!ReadOffset(first, comma, value)) return Error{Message::BadOffsets, 0, 0, {}, {text}};
    read.push_back(value);
    if (comma == end) break;
    first = comma + 1;
  }
  offsets = std::move(read);
  return std::nullopt;
}

Point_2 StakeAt(const Point_2& point, double azimuth, double d) {
  // In survey order X is the northing (y) and Y the easting (x).
  const double north = point.y() + d * std::cos(azimuth + pi / 2);
  const double east = point.x() + d * std::sin(azimuth + pi / 2);
  return Point_2(east, north);
}

bool StakeCrossesCentre(double d, double curvature) { return -d * curvature >= 1; }

std::vector<std::string> SideStakeHeader(const std::vector<double>& offsets, bool elevations) {
  std::vector<std::string> header{"桩号", "里程", "中桩 X(N)", "中桩 Y(E)", "切线方位角"};
  for (double d : offsets) {
    const std::string side = d < 0 ? "左" : d > 0 ? "右" : "";
    const std::string name = side + FixedText(std::fabs(d), 3);
    header.push_back(name + " X(N)");
    header.push_back(name + " Y(E)");
  }
  if (elevations) header.push_back("设计高程");
  header.push_back("点名");
  return header;
}

std::vector<Cell> SideStakeCells(const SideStakeRow& row, const std::vector<double>& offsets, bool elevations) {
  std::vector<Cell> cells{Cell::Of(row.station), Cell::Of(row.value), Cell::Of(row.point.y()),
                          Cell::Of(row.point.x()), Cell::Of(AzimuthText(row.azimuth))};
  for (double d : offsets) {
    if (StakeCrossesCentre(d, row.curvature)) {
      cells.insert(cells.end(), 2, Cell::Blank());
      continue;
    }
    const Point_2 stake = StakeAt(row.point, row.azimuth, d);
    cells.push_back(Cell::Of(stake.y()));
    cells.push_back(Cell::Of(stake.x()));
  }
  if (elevations) cells.push_back(row.elevation ? Cell::Of(*row.elevation) : Cell::Blank());
  cells.push_back(row.name.empty() ? Cell::Blank() : Cell::Of(row.name));
  return cells;
}
