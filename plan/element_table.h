// The curve element table on the sheet: a caption, a header row and a row
// per intersection point.
#ifndef VELMARO_PLAN_ELEMENT_TABLE_H
#define VELMARO_PLAN_ELEMENT_TABLE_H

#include <string>
#include <vector>

#include "model/kernel.h"
#include "plan/svg_text.h"
#include "tables/tables.h"

struct TableLayout {
  std::vector<std::vector<std::string>> rows;  // header first
  std::vector<double> widths;
  std::string note;  // below the rows when some were left out
  double width = 0, height = 0;
  bool Empty() const { return rows.size() <= 1 && note.empty(); }
};

// The rows of the table, as many as fit into maxHeight.
TableLayout CurveTableLayout(const CurveTable& table, double maxHeight);

// The table with its top left corner at `at`.
void WriteCurveTable(Svg& svg, const TableLayout& layout, const Point_2& at);

#endif
