// SPDX-License-Identifier: GPL-3.0-or-later
// The tables in one Excel workbook for people to read and print: one sheet
// per table, in the order given, each with a title row (the table's name,
// the input file's name, 单位：m) above the header row and the rows of its
// CSV file. Numbers are numbers shown with three decimals, station texts,
// angles and names are text, empty cells are empty. Each sheet prints one
// page wide on the paper it asks for, with its header on every page, and
// keeps the header in view on screen. Columns are wide enough for their
// texts in a Chinese font whose Latin letters and digits are wider than
// those of the workbook's own font (a spreadsheet program without that
// font shows the cells in another).
#ifndef VELMARO_TABLES_WORKBOOK_H
#define VELMARO_TABLES_WORKBOOK_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "tables/cells.h"
#include "tables/curve_table.h"

// The most rows a sheet holds below its title and its one header row; a
// sheet with a header of two rows holds one less.
constexpr size_t kWorkbookSheetRows = 1048576 - 2;

// The name of a group of neighbouring columns, which stands in a header
// row of its own over their names.
struct HeaderGroup {
  std::string name;
  size_t first = 0, count = 0;
};

// The paper a sheet is printed on, one page wide.
enum class SheetPaper { A4Landscape, A4Portrait, A3Landscape };

// Takes the cells of one row of a sheet; false when the workbook takes no
// more (the library failed), and the rows are to stop there.
using SheetRowSink = std::function<bool(const std::vector<Cell>&)>;

// One sheet: its name (also the first cell of its title row), the header
// row, and the rows, either handed in or, for a table too long to hold
// twice, made one by one as the workbook takes them.
struct WorkbookSheet {
  std::string name;
  std::vector<std::string> header;
  std::vector<std::vector<Cell>> rows;
  // When set, makes the rows in place of those held in rows: hands them
  // to the sink in order and stops when the sink returns false.
  std::function<void(const SheetRowSink&)> stream;
  // The number of rows the sheet will have when that is more than rows
  // holds, counted before any is made, so that a sheet too long for the
  // workbook is refused without its rows being made.
  double rowCount = 0;
  // Why the sheet's rows cannot be made; the workbook is then refused.
  std::optional<Error> error;
  // With groups the header has two rows: each group's name merged over
  // its columns above their names, and the name of a column in no group
  // merged over both rows.
  std::vector<HeaderGroup> groups = {};
  SheetPaper paper = SheetPaper::A4Landscape;
};

struct WorkbookInputs {
  std::vector<WorkbookSheet> sheets;  // in this order
  std::string inputName;              // shown in every title row
  std::int64_t timeStamp = 0;         // the creation time (Unix time, 0 included)
};

// The rows a sheet will have: those handed in or, where more, its count.
double SheetRowCount(const WorkbookSheet& sheet);

// The most rows a sheet holds below its title and header rows.
size_t SheetRowCapacity(const WorkbookSheet& sheet);

// The bytes of the workbook, or why none was made: the first sheet's own
// error, a sheet with more rows than SheetRowCapacity (each checked
// before any row is made), or the library's. The library writes a scratch
// file in the system's folder for temporary files, which is read back and
// removed again.
std::optional<Error> WorkbookBytes(const WorkbookInputs& inputs, std::string& bytes);

// The sheets of the curve element table (曲线要素表), on A3 landscape
// with its columns in groups, and of the station table (逐桩坐标表) at
// step, on A4 portrait, whose rows are made as the workbook takes
// them; the table is to outlive the sheet. Each carries the error of a
// table without elements or of elements that do not belong to the
// records. warningText gives the curve table's warnings their texts.
WorkbookSheet CurveTableSheet(const CurveTable& table, const TextOfWarning& warningText);
// The station table carries the heights of the profile when there is one.
WorkbookSheet StationTableSheet(const CurveTable& table, double step, const CProfile* profile = nullptr);
// The sheet of the station equations (断链表), one row for each.
WorkbookSheet EquationTableSheet(const CurveTable& table);

// The width of a column, in the width of the digit 0 of the workbook's
// font (Calibri 11 pt, 7 pixels), that shows a text at 11 pt in a Chinese
// font or in a Latin one of wide digits: a wide (Chinese) character takes
// a whole em, a Latin capital three quarters of one (M, W and m a whole),
// any other character 0.65 em (the digits of such fonts take 0.55 to
// 0.64), with a digit's width to spare.
double ColumnWidth(std::string_view text);

// The widest a column of remarks (备注) is made; its texts wrap.
constexpr double kRemarkWidth = 30;

#endif
