// SPDX-License-Identifier: GPL-3.0-or-later
// The sheet's furniture around the drawing: the north arrow, the scale
// bar, the title block, and where the curve element table goes.
#ifndef VELMARO_PLAN_FURNITURE_H
#define VELMARO_PLAN_FURNITURE_H

#include <cstdint>
#include <string>
#include <vector>

#include "model/kernel.h"
#include "plan/element_table.h"
#include "plan/labels.h"
#include "plan/sheet.h"
#include "plan/svg_text.h"

// The title block in the frame's lower right corner, and the places of the
// north arrow (its tip) and of the scale bar (its right end) above it.
Rect TitleBlockOf(const Rect& frame);
Point_2 NorthArrowAt(const Rect& frame);
Point_2 ScaleBarAt(const Rect& frame);

// What the north arrow and the scale bar cover on paper.
Rect NorthArrowBounds(const Point_2& top);
Rect ScaleBarBounds(const Point_2& right, std::int64_t denominator);

void WriteNorthArrow(CSvg& svg, const Point_2& top);

// A bar of four divisions whose length is a round number of metres, each at
// least 10 mm on paper; its right end at right, the unit after it.
void WriteScaleBar(CSvg& svg, const Point_2& right, std::int64_t denominator);

// The title block; its 里程 gives the stations of the line's ends, of
// length, in numbering.
void WriteTitleBlock(CSvg& svg, const Rect& r, const std::string& title, std::int64_t denominator,
                     const PaperSize& sheet, const CStationing& numbering, double length);

// The corners the table may take, as its top left points: the upper left
// and the lower left of the frame, and the upper right beside the north
// arrow (the lower right holds the title block).
std::vector<Point_2> TableCorners(const Rect& frame, const TableLayout& table);

// The corner that the drawing leaves free, or else the one where it covers
// least of the table.
Point_2 TablePlace(const Rect& frame, const TableLayout& table, const COccupied& drawing);

// What the furniture covers on paper: the table with its top left at
// tableAt (nothing when it is empty), the title block, the north arrow and
// the scale bar at 1:denominator.
std::vector<Rect> FurnitureRects(const Rect& frame, const TableLayout& table, const Point_2& tableAt,
                                 std::int64_t denominator);

#endif
