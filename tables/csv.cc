// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/csv.h"

#include "tables/cells.h"

namespace {

// Builds CSV bytes either as one string or in pieces handed to a writer. Every path starts a
// buffer with the byte-order mark and a header row, then adds rows through AppendCsvRow, which
// escapes each field with CsvField. The streaming functions empty their buffer whenever it reaches
// the chunk size and hand on the remainder at the end, so memory stays near one chunk.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

void AppendCsvRow(std::string& out, const std::vector<std::string>& fields) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    out += CsvField(fields[i]);
  }
  out += "\r\n";
}

// An empty cell still gets its comma, so text a, a blank and text b give a,,b and later columns
// keep their place.
void AppendCsvRow(std::string& out, const std::vector<Cell>& cells) {
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += ',';
    out += CsvField(CellText(cells[i]));
  }
  out += "\r\n";
}

// heights must be the same here and in StationTableCells, or the header and the rows differ in
// their columns.
std::string StationsHead(const CStationing& numbering, bool heights = false) {
  std::string out(kByteOrderMark);
  AppendCsvRow(out, StationTableHeader(numbering, heights));
  return out;
}

}  // namespace

// The text a"b,c becomes "a""b,c" with the outer quotes included.
std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string TableCsv(const std::vector<std::string>& header, const std::vector<std::vector<Cell>>& rows) {
  std::string out(kByteOrderMark);
  AppendCsvRow(out, header);
  for (const std::vector<Cell>& row : rows) AppendCsvRow(out, row);
  return out;
}

std::string CurvesCsv(const CurveTable& table, const TextOfWarning& text) {
  std::string out(kByteOrderMark);
  AppendCsvRow(out, CurveTableHeader());
  for (const CurveRow& row : table.rows) AppendCsvRow(out, CurveTableCells(row, text, table.numbering));
  return out;
}

std::string StationsCsv(const std::vector<StationRow>& rows, const CStationing& numbering) {
  std::string out = StationsHead(numbering);
  for (const StationRow& row : rows) AppendCsvRow(out, StationTableCells(row, numbering));
  return out;
}

bool StreamStationsCsv(const CurveTable& table, double step, std::size_t chunk,
                       const std::function<bool(std::string_view)>& write, const CProfile* profile,
                       const std::function<void(double)>& progress) {
  if (table.error) return false;
  const bool heights = profile != nullptr;
  std::string buffer = StationsHead(table.numbering, heights);
  double rows = 0;
  const auto add = [&](const StationRow& row) {
    AppendCsvRow(buffer, StationTableCells(row, table.numbering, heights));
    ++rows;
    // The size is tested only after a whole row is added, so a piece can exceed chunk by part of a
    // row but never splits one.
    if (buffer.size() < chunk) return true;
    // write sees a view of buffer, which is cleared right after, so it must use or copy the bytes
    // before it returns.
    const bool written = write(buffer);
    buffer.clear();
    if (progress) progress(rows);
    return written;
  };
  const bool complete = ForEachStation(table, step, add, profile);
  // This last piece holds the rows since the last flush, or just the header when there were no
  // rows. It can be empty if the final row filled a chunk.
  return complete && write(buffer);
}

bool StreamSheetCsv(const WorkbookSheet& sheet, std::size_t chunk, const std::function<bool(std::string_view)>& write,
                    const std::function<void(double)>& progress) {
  std::string buffer(kByteOrderMark);
  AppendCsvRow(buffer, sheet.header);
  // Kept outside the lambda because the result of sheet.stream is not read; a failed write is seen
  // through this flag.
  bool written = true;
  double rows = 0;
  const SheetRowSink append = [&](const std::vector<Cell>& cells) {
    AppendCsvRow(buffer, cells);
    ++rows;
    if (buffer.size() < chunk) return true;
    written = write(buffer);
    buffer.clear();
    if (progress) progress(rows);
    return written;
  };
  // Stored rows come first, then streamed ones, through the same buffer and row count.
  for (const std::vector<Cell>& row : sheet.rows)
    if (!append(row)) return false;
  if (sheet.stream) sheet.stream(append);
  return written && write(buffer);
}
