// SPDX-License-Identifier: GPL-3.0-or-later
// The vertical curve table (竖曲线要素表): one row per grade change point of
// the profile, the ends as rows without a curve.
#ifndef VELMARO_TABLES_VERTICAL_TABLE_H
#define VELMARO_TABLES_VERTICAL_TABLE_H

#include <functional>
#include <string>
#include <vector>

#include "geometry/profile.h"
#include "tables/cells.h"

// How a distance from the line's start reads as a station, in the line's
// numbering.
using StationNamer = std::function<std::string(double distance)>;
// The value in metres of that station in the line's numbering.
using StationValue = std::function<double(double distance)>;

std::vector<std::string> VerticalCurveHeader();
// The cells of the row of change index of the profile, with its remarks.
std::vector<Cell> VerticalCurveCells(const CProfile& profile, size_t index, const StationNamer& name,
                                     const StationValue& value, const std::string& remarks);

#endif
