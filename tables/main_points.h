// SPDX-License-Identifier: GPL-3.0-or-later
// The main points of an alignment, the one list from which the station
// table, the plan and the drawing take their names, stations and places:
// QD; for every curve ZH, HY, QZ, YH, HZ, or ZY, QZ, YZ on the sides
// without spiral; JD at a corner without curve; ZD. QZ is the point at
// ZH + L/2, half the curve's length from ZH, whatever its spirals.
#ifndef VELMARO_TABLES_MAIN_POINTS_H
#define VELMARO_TABLES_MAIN_POINTS_H

#include <cstddef>
#include <string>
#include <vector>

#include "geometry/profile.h"
#include "model/kernel.h"
#include "tables/chain.h"
#include "tables/curve_table.h"

struct MainPoint {
  std::string name;  // QD, ZH, HY, ZY, QZ, YH, HZ, YZ, JD, ZD; merged: HZ/ZH
  double station = 0;
  Point_2 point{0, 0};
  // Of travel, from north clockwise; at QD, at a corner without curve and
  // at ZD that of the straight that leaves it (ZD: that arrives).
  double azimuth = 0;
  // The unit direction across the line toward the inside of its curve
  // (on the arc toward the centre); the left of travel at QD, at a corner
  // and at ZD.
  Vector_2 inside{0, 1};
  // The row of the curve table (the record) the point belongs to.
  std::size_t record = 0;
  // Whether it is a point of a curve, ZH to HZ.
  bool onCurve = false;
};

// The main points of a table without error in the order of the chain,
// each on its own, the points of a curve in the order ZH HY QZ YH HZ.
std::vector<MainPoint> MainPointList(const CurveTable& table);

// The main points as the station table lists them: in order of station
// (at an equal station in the order of the chain), points within
// kCoincidence of each other one point at the first of them, named by all
// of them joined by "/".
std::vector<MainPoint> MergedMainPoints(const CurveTable& table);

// The same with the points of a profile among them, when there is one:
// SQ at the start of every vertical curve (BVC), BPD at every grade change
// point (PVI) and SZ at the end of every curve (EVC), merged with the
// plan's points by the same rule, after those at an equal station.
std::vector<MainPoint> MergedMainPoints(const CurveTable& table, const CProfile* profile);

#endif
