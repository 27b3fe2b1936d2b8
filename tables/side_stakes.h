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

#endif
