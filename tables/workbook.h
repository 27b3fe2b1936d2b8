// SPDX-License-Identifier: GPL-3.0-or-later
// The two tables in one Excel workbook for people to read and print: the
// sheets 曲线要素表 and 逐桩坐标表, each with a title row (the table's name,
// the input file's name, 单位：m) above the header row and the rows of its
// CSV file. Numbers are numbers shown with three decimals, station texts,
// angles and names are text, empty cells are empty. Each sheet prints in
// landscape, one page wide, with the header row on every page, and keeps
// the header in view on screen.
#ifndef VELMARO_TABLES_WORKBOOK_H
#define VELMARO_TABLES_WORKBOOK_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "tables/curve_table.h"
#include "tables/station_table.h"

// The most station rows a sheet holds below its title and header rows.
constexpr size_t kWorkbookStationRows = 1048576 - 2;

struct WorkbookInputs {
  const CurveTable* curves = nullptr;
  // The rows of the station table; stationCount says how many the whole
  // table has (StationRowCount), so that a table too long for a sheet is
  // refused without its rows being made.
  const std::vector<StationRow>* stations = nullptr;
  double stationCount = 0;
  std::string inputName;       // shown in both title rows
  std::int64_t timeStamp = 0;  // the creation time (Unix time, 0 included)
};

// The bytes of the workbook, or why none was made. The library writes a
// scratch file in the system's folder for temporary files, which is read
// back and removed again.
std::optional<Error> WorkbookBytes(const WorkbookInputs& inputs, std::string& bytes);

// The width of a column, in the width of the digit 0, that shows a text:
// a wide (Chinese) character counts two, any other one.
double ColumnWidth(std::string_view text);

#endif
