// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of the two CSV files: UTF-8 with a byte-order mark, CR LF line
// ends, one header row, the cells of tables/cells.h.
#ifndef VELMARO_TABLES_CSV_H
#define VELMARO_TABLES_CSV_H

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/cells.h"
#include "tables/curve_table.h"
#include "tables/station_table.h"
#include "tables/workbook.h"

// A field of a CSV row: quoted, with its quotes doubled, only when it holds
// a comma, a quote or a line break.
std::string CsvField(std::string_view text);

// The complete bytes of the two files; text gives the warnings their texts.
std::string CurvesCsv(const CurveTable& table, const TextOfWarning& text);
std::string StationsCsv(const std::vector<StationRow>& rows, const CStationing& numbering);

// The bytes of a table of a header row and rows of cells, as the other
// files are made (the vertical curve table).
std::string TableCsv(const std::vector<std::string>& header, const std::vector<std::vector<Cell>>& rows);

// The most rows a station file is made with (about 6 GB).
constexpr double kMostStationsCsvRows = 1e8;

// The station file of a table as it is computed, with the heights of
// the profile when there is one (ForEachStation): its bytes handed to
// write in pieces of about chunk bytes, each of whole rows; progress, if
// given, is told the number of rows handed on after each piece. False
// when the table has an error or write returns false; what was written
// is then no file to keep.
bool StreamStationsCsv(const CurveTable& table, double step, std::size_t chunk,
                       const std::function<bool(std::string_view)>& write,
                       const CProfile* profile = nullptr,
                       const std::function<void(double)>& progress = {});

// The CSV file of a sheet, its header and its rows, handed to write as
// StreamStationsCsv does; false when write returns false.
bool StreamSheetCsv(const WorkbookSheet& sheet, std::size_t chunk, const std::function<bool(std::string_view)>& write,
                    const std::function<void(double)>& progress = {});

#endif
