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
// Its stations are shown in numbering.
std::vector<Cell> CurveTableCells(const CurveRow& row, const TextOfWarning& text, const CStationing& numbering);

// The header row and the cells of one row of the station table, its
// stations in numbering. 里程 is the station's value in the numbering; a
// numbering that the file gives adds the columns 备注 (an equation's kind
// and length) and 累距 (the distance from the start).
// With heights, three columns after Y(E): 坡线高程, 竖曲线改正 and 设计高程,
// empty for a row beyond the profile's ends.
std::vector<std::string> StationTableHeader(const CStationing& numbering, bool heights = false);
std::vector<Cell> StationTableCells(const StationRow& row, const CStationing& numbering, bool heights = false);

// The header row and the cells of the table of station equations (断链表),
// one row per equation in the order along the line.
std::vector<std::string> EquationTableHeader();
std::vector<std::vector<Cell>> EquationTableRows(const CStationing& numbering);

// The remark of an equation: 长链20.000m, 短链20.000m, nothing where only
// the prefix changes.
std::string EquationRemark(const CStationing::Equation& equation);

#endif
