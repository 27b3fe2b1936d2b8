// SPDX-License-Identifier: GPL-3.0-or-later
// What the plan marks along the line: the intersection points with their
// names, the main points of every curve, kilometre posts and the ticks
// between them.
// The marks are written at once; the texts across the line are handed back
// as labels, to be placed together.
#ifndef VELMARO_PLAN_MARKS_H
#define VELMARO_PLAN_MARKS_H

#include <vector>

#include "plan/centre_line.h"
#include "plan/labels.h"
#include "plan/sheet.h"
#include "plan/svg_text.h"
#include "tables/curve_table.h"

struct PlanView {
  const CurveTable& table;
  std::vector<PlanCurve> curves;
  PaperMap map;
  // Which curve a station lies on, from ZH to HZ (the first of two that
  // meet there); nothing on a straight.
  const PlanCurve* CurveAt(double station) const;
};

// The intersection points as marks in svg, their names as texts in labels:
// outside the corner, or else beside it or inside it, wherever the name
// meets no other text and stays within `within`; with no such place it is
// left out. Each name's box is kept in occupied.
void WriteIntersectionPoints(CSvg& svg, CSvg& labels, const PlanView& view, COccupied& occupied,
                             const Rect& within);

// The main points, marked on the line; their labels (name and station) go
// on the inside of their curve (the first curve for points that two share;
// the left for the start and the end).
std::vector<CrossLabel> WriteMainPoints(CSvg& svg, const PlanView& view);

// The labels of the kilometre posts and of the 100 m ticks, whose marks
// WriteStations writes.
struct StationLabels {
  std::vector<CrossLabel> posts, hundreds;
};
// Kilometre posts and ticks every 100 m where those are at least 1.5 mm
// apart on paper, else every 500 m, else none (and no posts where they
// come closer than that), named on the outside of curves and on
// the left of straights.
StationLabels WriteStations(CSvg& svg, const PlanView& view);

#endif
