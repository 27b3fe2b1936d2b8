// SPDX-License-Identifier: GPL-3.0-or-later
// The centre line of the plan as a path in survey coordinates: straight
// steps and circular arcs of at most a quarter turn; the spirals are
// straight steps along the exact clothoid. Also the straights through the
// intersection points, drawn beneath it.
#ifndef VELMARO_PLAN_CENTRE_LINE_H
#define VELMARO_PLAN_CENTRE_LINE_H

#include <vector>

#include "model/kernel.h"
#include "plan/sheet.h"
#include "plan/svg_text.h"
#include "tables/curve_table.h"

// The curves of the table in order of travel, each with its row.
struct PlanCurve {
  const CUnitCurve* element = nullptr;
  const CurveRow* row = nullptr;
};
std::vector<PlanCurve> CurvesOf(const CurveTable& table);

struct Step {
  bool arc = false;
  Point_2 to{0, 0};
  // Arcs only.
  Point_2 centre{0, 0};
  double radius = 0;
  double from = 0, turn = 0;  // polar angle where it begins, signed angle it sweeps
};

// The steps after the first point, the first line's source. k is the
// paper's millimetres per metre, which sets how fine the spirals are; 0
// for a path that only has to show where the line lies.
std::vector<Step> CentreLine(const CurveTable& table, double k);

// Points along the path, arcs sampled at most every maxTurn radians.
std::vector<Point_2> Trace(const Point_2& start, const std::vector<Step>& steps, double maxTurn);

// The path of the straights through the intersection points, broken where a
// point is missing (a centre whose straights do not cross).
void WriteTangents(CSvg& svg, const CurveTable& table, const PaperMap& map);

// The centre line's path.
void WriteCentreLine(CSvg& svg, const Point_2& start, const std::vector<Step>& steps, const PaperMap& map);

#endif
