// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/side_stakes.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "output/format.h"
#include "tables/station_table.h"

namespace {

// Computes stakes set off square to the centre line and lays them out as a table with a pair of
// coordinate columns per offset. OffsetsFromText reads the offsets, negative to the left and
// positive to the right; ForEachSideStakeRow walks the stations and hands one row at a time to a
// sink, and SideStakeCells turns it into cells. StakeCrossesCentre is the shared test that blanks
// a stake in the table and reports it in CentreCrossings.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// One item of the list, blanks around it taken off: a finite number, a
// plus sign allowed before it.
bool ReadOffset(const char* first, const char* last, double& value) {
  while (first != last && IsBlank(*first)) ++first;
  while (last != first && IsBlank(last[-1])) --last;
  // from_chars takes a minus sign but no plus sign, so the plus is skipped by hand.
  if (first != last && *first == '+') ++first;
  const auto result = std::from_chars(first, last, value);
  // Reaching last rejects trailing text such as "3.5m", and isfinite rejects the "inf" and "nan"
  // that from_chars accepts.
  return first != last && result.ec == std::errc() && result.ptr == last && std::isfinite(value);
}

}  // namespace

std::optional<Error> OffsetsFromText(const std::string& text, std::vector<double>& offsets) {
  // Read into a local list, so that offsets stays unchanged when an item is bad.
  std::vector<double> read;
  const char* first = text.data();
  const char* const end = first + text.size();
  for (;;) {
    // For the last item find returns end, so that item is read before the loop stops. An empty
    // text or a trailing comma leaves an empty item, which is an error.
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

// A quarter turn clockwise from the azimuth points right of travel. Heading north (azimuth 0), d =
// 3 lies 3 to the east and d = -3 lies 3 to the west.
Point_2 StakeAt(const Point_2& point, double azimuth, double d) {
  // In survey order X is the northing (y) and Y the easting (x).
  const double north = point.y() + d * std::cos(azimuth + pi / 2);
  const double east = point.x() + d * std::sin(azimuth + pi / 2);
  return Point_2(east, north);
}

// Curvature is positive in a left turn. At radius 50 it is 0.02, so d = -50 gives 1 and crosses,
// -49 gives 0.98 and does not, and a right offset gives a negative product. On a straight the
// product is 0.
bool StakeCrossesCentre(double d, double curvature) { return -d * curvature >= 1; }

std::string OffsetName(double d) {
  const std::string side = d < 0 ? "左" : d > 0 ? "右" : "";
  return side + FixedText(std::fabs(d), 3);
}

std::vector<std::string> SideStakeHeader(const std::vector<double>& offsets, bool elevations) {
  std::vector<std::string> header{"桩号", "里程", "中桩 X(N)", "中桩 Y(E)", "切线方位角"};
  for (double d : offsets) {
    const std::string name = OffsetName(d);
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
      // Two blanks keep the later columns under their headings.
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

namespace {

// Whether the station table's row stands at a corner without curve: one
// of the names it carries is JD.
bool IsCorner(const std::string& name) {
  for (std::size_t first = 0;;) {
    const std::size_t slash = name.find('/', first);
    // Whole names between slashes are compared, so "HZ/JD" matches and "BPD" does not.
    if (name.compare(first, slash == std::string::npos ? std::string::npos : slash - first, "JD") == 0) return true;
    if (slash == std::string::npos) return false;
    first = slash + 1;
  }
}

std::size_t CornerCount(const CurveTable& table) {
  std::size_t corners = 0;
  for (const CurveRow& row : table.rows) corners += row.role == RowRole::Corner ? 1 : 0;
  return corners;
}

}  // namespace

bool ForEachSideStakeRow(const CurveTable& table, double step, const SideStakeInputs& inputs,
                         const std::function<bool(const SideStakeRow&)>& sink) {
  const CWalk& walk = table.chain.walk;
  CWalk::CCursor cursor(walk);
  // One row is reused for all stations, so a sink has to copy what it wants to keep. The name is
  // set anew at each station, which drops the mark added at a corner.
  SideStakeRow row;
  return ForEachStation(table, step, [&](const StationRow& station) {
    const LinePoint at = cursor.Evaluate(station.station);
    row.station = station.equation ? EquationText(*station.equation) : inputs.name(station.station);
    row.value = inputs.value(station.station);
    row.point = station.point;
    row.azimuth = station.azimuth;
    row.curvature = at.curvature;
    if (inputs.design) row.elevation = inputs.design(station.station);
    row.name = station.name;
    // The walk's piece at a corner is the straight that leaves it; the
    // one before arrives.
    if (!IsCorner(station.name) || at.piece == 0) return sink(row);
    // A corner has two normals, so it gives two rows at one station: "JD" square to the arriving
    // straight, then "JD'" square to the leaving one.
    row.azimuth = walk.Evaluate(at.piece - 1, station.station).azimuth;
    if (!sink(row)) return false;
    row.azimuth = station.azimuth;
    row.name += '\'';
    return sink(row);
  }, inputs.profile);
}

WorkbookSheet SideStakeSheet(const CurveTable& table, SideStakeInputs inputs) {
  const bool elevations = static_cast<bool>(inputs.design);
  WorkbookSheet sheet{"中边桩坐标表", SideStakeHeader(inputs.offsets, elevations), {}, {}, 0, table.error};
  if (sheet.error) return sheet;
  // Counts each corner once more for its second row. This and the header need inputs before it is
  // moved into the closure, which holds the table by reference, so the table must outlive the
  // sheet.
  sheet.rowCount = StationRowCount(table, inputs.step, inputs.profile) + static_cast<double>(CornerCount(table));
  sheet.stream = [&table, inputs = std::move(inputs), elevations](const SheetRowSink& sink) {
    ForEachSideStakeRow(table, inputs.step, inputs, [&](const SideStakeRow& row) {
      return sink(SideStakeCells(row, inputs.offsets, elevations));
    });
  };
  return sheet;
}

std::vector<CentreCrossing> CentreCrossings(const CurveTable& table, const std::vector<double>& offsets) {
  std::vector<CentreCrossing> crossings;
  const AlignmentChain& chain = table.chain;
  for (std::size_t i = 0; i < chain.curves.size() && i < table.rows.size(); ++i) {
    if (!chain.curves[i].curve) continue;
    // The arc, the sharpest part of the curve.
    const double curvature = chain.walk.Evaluate(chain.curves[i].piece + 1, chain.curves[i].stations.qz).curvature;
    // On a left curve of radius 30, offset -35 is reported with radius 30 and +35 is not. A
    // crossing implies a curvature other than 0, so the division is defined.
    for (double d : offsets)
      if (StakeCrossesCentre(d, curvature)) crossings.push_back({i, d, 1 / std::fabs(curvature)});
  }
  return crossings;
}
