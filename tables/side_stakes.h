// SPDX-License-Identifier: GPL-3.0-or-later
// The side stake table (中边桩坐标表): at every station of the station
// table, the centre stake and a stake at each offset, left negative and
// right positive, on the normal to the direction of travel.
#ifndef VELMARO_TABLES_SIDE_STAKES_H
#define VELMARO_TABLES_SIDE_STAKES_H

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "model/kernel.h"
#include "tables/cells.h"
#include "tables/curve_table.h"
#include "tables/located_table.h"
#include "tables/workbook.h"

// The offsets typed as a comma-separated list of metres ("-3.5,3.5", a
// plus sign allowed, blanks around each), in the order given. The error
// names the text when it is empty, an item is not a number, or a value is
// not finite.
std::optional<Error> OffsetsFromText(const std::string& text, std::vector<double>& offsets);

// The stake at offset d from point, where the direction of travel has the
// azimuth: X = x + d·cos(α + 90°), Y = y + d·sin(α + 90°) in survey
// order, so that d < 0 lies to the left.
Point_2 StakeAt(const Point_2& point, double azimuth, double d);

// Whether a stake at offset d lies at or beyond the centre of a bend of
// curvature (1/radius, positive when the line turns left): on the
// bend's inside, at least its radius away.
bool StakeCrossesCentre(double d, double curvature);

// The header of the table: the centre's columns, X(N) and Y(E) for each
// offset under its side and size ("左3.500 X(N)"), the design elevation
// when there is a profile, and the point's name.
std::vector<std::string> SideStakeHeader(const std::vector<double>& offsets, bool elevations);

// One row of the table.
struct SideStakeRow {
  std::string station;  // as the line numbers it
  double value = 0;     // the station's metres in the numbering
  Point_2 point{0, 0};  // x easting, y northing
  double azimuth = 0;
  double curvature = 0;
  std::optional<double> elevation;
  std::string name;
};
std::vector<Cell> SideStakeCells(const SideStakeRow& row, const std::vector<double>& offsets, bool elevations);

// What the sheet takes besides the table: the offsets, the step of the
// station table, the station text and value of a distance in the line's
// numbering, and the design elevation and the profile whose grade change
// points and curve ends are rows of the station table (both empty without
// a profile).
struct SideStakeInputs {
  std::vector<double> offsets;
  double step = 0;
  StationNamer name;
  StationValue value;
  DesignElevation design;
  const CProfile* profile = nullptr;
};

// The rows of the table, one for every row of the station table at the
// step, handed to sink in order (false from sink stops them). A corner
// without curve, where the direction of travel has two values, gives two
// rows at the same point: its own name with the direction that arrives,
// then the name with a prime (JD') and the direction that leaves. False
// when the table has an error or the sink stopped.
bool ForEachSideStakeRow(const CurveTable& table, double step, const SideStakeInputs& inputs,
                         const std::function<bool(const SideStakeRow&)>& sink);

// The sheet 中边桩坐标表, its rows made as the workbook or the CSV file
// takes them; the table is to outlive it. Its count of rows is known
// before any is made: the station table's and one more per corner without
// curve.
WorkbookSheet SideStakeSheet(const CurveTable& table, SideStakeInputs inputs);

// An offset whose stakes cross the centre of a curve: the row of the
// curve in the table, the offset, and the curve's radius.
struct CentreCrossing {
  std::size_t row;
  double offset;
  double radius;
};
// Every curve of the table and offset on its inside at least as large as
// its radius, in row order, then in the order of the offsets.
std::vector<CentreCrossing> CentreCrossings(const CurveTable& table, const std::vector<double>& offsets);

// The name of the side and size of an offset, as its columns carry it:
// 左3.500, 右3.500, 0.000.
std::string OffsetName(double d);

#endif
