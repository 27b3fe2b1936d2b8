// SPDX-License-Identifier: GPL-3.0-or-later
// The located table (坐标反算表): every surveyed point with the station
// and the offset of its foot on the centre line, the foot and the
// direction of travel there, the piece of the line it lies on, and with a
// profile the design elevation and the point's height above it.
#ifndef VELMARO_TABLES_LOCATED_TABLE_H
#define VELMARO_TABLES_LOCATED_TABLE_H

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "geometry/locate.h"
#include "model/kernel.h"
#include "model/surveyed_points.h"
#include "tables/cells.h"
#include "tables/chain.h"
#include "tables/vertical_table.h"
#include "tables/workbook.h"

// The name of every piece of the chain's walk, by the walk's index: 直线,
// 第一缓和曲线 JDn, 圆曲线 JDn, 第二缓和曲线 JDn, with n the curve's record.
std::vector<std::string> PieceNames(const AlignmentChain& chain);

// The design elevation at a distance from the line's start.
using DesignElevation = std::function<std::optional<double>(double distance)>;

// What the cells take from the line: the names of its pieces (PieceNames),
// the station text and value of a distance in the line's numbering, and
// the design elevation, empty without a profile.
struct LocatedColumns {
  std::vector<std::string> pieces;
  StationNamer name;
  StationValue value;
  DesignElevation design;
};

// The header: 点名, X(N), Y(E), 桩号, 里程, 偏距, 垂足 X(N), 垂足 Y(E),
// 切线方位角, 线元, with a profile 设计高程 and 高差, then 备注.
std::vector<std::string> LocatedHeader(bool elevations);

// The cells of one point as read, located at `located`. A point outside
// the line has no station: its cells from 桩号 on are empty but for
// 超出线路范围 in 备注; a point with more than one foot shows the first and
// 多解 in 备注. 高差 (height less design elevation) is empty for a point
// without a height.
std::vector<Cell> LocatedCells(const SurveyedPoint& point, const Located& located, const LocatedColumns& columns);

// The sheet 坐标反算表: every point located as the workbook or the CSV file
// takes its row, so that the points are not held twice. The points and
// the locator are to outlive it.
WorkbookSheet LocatedSheet(const std::vector<SurveyedPoint>& points, const CLocator& locator,
                           LocatedColumns columns);

#endif
