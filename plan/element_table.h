// SPDX-License-Identifier: GPL-3.0-or-later
// The curve element table on the sheet: a caption, and a row per
// intersection point under a header row. Rows that do not fit one column
// of the given height are drawn smaller, then in further blocks side by
// side, each with its header.
#ifndef VELMARO_PLAN_ELEMENT_TABLE_H
#define VELMARO_PLAN_ELEMENT_TABLE_H

#include <string>
#include <vector>

#include "model/kernel.h"
#include "plan/svg_text.h"
#include "tables/curve_table.h"

struct TableLayout {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;  // those shown, in order
  std::vector<double> widths;                  // of the columns of a block
  size_t blocks = 1, perBlock = 0;             // blocks side by side, rows in each
  double rowHeight = 0, textSize = 0;
  std::string note;  // below the rows when some were left out
  double width = 0, height = 0;
  bool Empty() const { return rows.empty() && note.empty(); }
};

// The table within maxWidth and maxHeight: one block at the largest row
// size that holds every row, else as few blocks as hold them, else as many
// rows as fit and a note of how many were left out.
TableLayout CurveTableLayout(const CurveTable& table, double maxWidth, double maxHeight);

// The table with its top left corner at `at`.
void WriteCurveTable(CSvg& svg, const TableLayout& layout, const Point_2& at);

#endif
