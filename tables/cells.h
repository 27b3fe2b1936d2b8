// SPDX-License-Identifier: GPL-3.0-or-later
// The cells of the two tables, as every file that carries them reads them:
// the CSV files and the workbook. A number is shown with three decimals;
// station texts, angles, names and remarks are text; a field that does not
// apply to its row is empty. The coordinate columns are in survey order:
// X(N) the northing, then Y(E) the easting.
#ifndef VELMARO_TABLES_CELLS_H
#define VELMARO_TABLES_CELLS_H

#include <string>
#include <vector>

#include "tables/curve_table.h"
#include "tables/station_table.h"

struct Cell {
  enum class Kind { Empty, Number, Text };
  Kind kind = Kind::Empty;
  double number = 0;  // for a Number
  std::string text;   // for a Text

  static Cell Blank() { return Cell(); }
  static Cell Of(double value) { return Cell{Kind::Number, value, std::string()}; }
  static Cell Of(std::string value) { return Cell{Kind::Text, 0, std::move(value)}; }
};

// The text a cell shows: a number with three decimals and no minus sign
// when it rounds to zero, a text as it stands, nothing for an empty cell.
std::string CellText(const Cell& cell);

// The side a deflection turns to: 左 for a turn to the left (positive),
// 右 to the right, nothing for none.
std::string TurnText(double deflection);

// The header row and the cells of one row of the curve element table,
// its warnings (备注) in the texts that text gives them, joined by "；".
std::vector<std::string> CurveTableHeader();
std::vector<Cell> CurveTableCells(const CurveRow& row, const TextOfWarning& text);

// The header row and the cells of one row of the station table.
std::vector<std::string> StationTableHeader();
std::vector<Cell> StationTableCells(const StationRow& row);

#endif
