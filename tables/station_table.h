// SPDX-License-Identifier: GPL-3.0-or-later
// The station coordinate table (逐桩坐标表): position and direction of
// travel at every station interval and at every main point, with the
// transition spirals on the exact clothoid. The rows are handed on one by
// one as they are computed, so that a table of any length takes no more
// memory than its alignment.
#ifndef VELMARO_TABLES_STATION_TABLE_H
#define VELMARO_TABLES_STATION_TABLE_H

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "geometry/profile.h"
#include "model/kernel.h"
#include "tables/curve_table.h"

// One row of the station coordinate table.
struct StationRow {
  double station = 0;
  Point_2 point{0, 0};
  // Of travel, from north clockwise; at QD, at a corner without curve and
  // at ZD the direction of the straight that leaves it (ZD: that arrives).
  double azimuth = 0;
  std::string name;  // empty for a regular station; QD, ZH, HZ/ZH, JD, 断链, ...
  // The equation of a 断链 row, which lies at its station (pointing into
  // the table's numbering); nothing for the other rows.
  const CStationing::Equation* equation = nullptr;
  // With a profile, the heights at the station, none beyond the profile's
  // ends.
  std::optional<ProfileHeight> height = std::nullopt;
};

// Receives the rows in order; returns false to stop the table there.
using StationSink = std::function<bool(const StationRow&)>;

// The station coordinate table: the start, every multiple of step in the
// numbering in force (table.numbering), every main point, every station
// equation (a row named 断链 after the main points at its place) and the
// end, in order of distance from the start (the rows' station). A
// multiple of step within kCoincidence of a main point or an equation is
// that point's row; main points within
// kCoincidence of each other are one row named by all of them, joined by
// "/". Main points lie where the element geometry puts them (HY and YH on
// the arc); other stations lie on the line, on the circle, or on the exact
// clothoid of the spiral from its outer end, so a station just before HY
// is off the arc by up to the spiral's closure gap. A step that is not a
// positive number gives the main points alone; a table with an error gives
// no rows. False when the table has an error or the sink stopped it.
//
// With a profile, every row carries its heights and the profile's points
// (SQ, BPD, SZ) are main points too (MergedMainPoints).
bool ForEachStation(const CurveTable& table, double step, const StationSink& sink,
                    const CProfile* profile = nullptr);

// The number of rows ForEachStation gives for the same table and step,
// worked out from the line's length, its numbering, the step and the main
// points without making a row: the multiples of step within each stretch
// of the numbering, less those a main point or an equation stands for,
// plus the main points and the equations. Exact up to 2^53 multiples;
// beyond, where the multiples no longer differ by one step and the table
// could never be made, it is the division's count of multiples plus the
// main points, an upper bound. A caller that makes the rows checks this
// first, as ForEachStation itself does not end on such a line.
double StationRowCount(const CurveTable& table, double step, const CProfile* profile = nullptr);

// The same rows gathered in a list, for the main points of the plan and
// the tests.
std::vector<StationRow> BuildStationTable(const CurveTable& table, double step);

#endif
