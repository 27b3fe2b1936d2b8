// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "base/files.h"
#include "output/format.h"
#include "output/xml_text.h"
#include "tables/cells.h"
#include "tables/scratch.h"
#include "tables/station_table.h"
#include "tables/zip_member.h"

namespace {

Error Failed(std::string reason) { return Error{Message::WorkbookFailed, 0, 0, {}, {std::move(reason)}}; }

// The title's size in points, and the height of its row: the line of a
// Chinese font is about 1.3 times its size, and a little room is left
// above and below it.
constexpr double kTitleSize = 14;
constexpr double kTitleRowHeight = 24;

// A column of remarks, whose texts wrap within kRemarkWidth.
bool IsRemarks(const std::string& name) { return name == "备注"; }

// The rows above the table's own: the title and one or two header rows.
lxw_row_t HeadRows(const WorkbookSheet& sheet) { return sheet.groups.empty() ? 2 : 3; }

struct Formats {
  lxw_format* title;
  lxw_format* header;
  lxw_format* number;
  lxw_format* text;
  lxw_format* remark;  // text that wraps in its column
};

Formats MakeFormats(lxw_workbook* book) {
  Formats f{workbook_add_format(book), workbook_add_format(book), workbook_add_format(book),
            workbook_add_format(book), workbook_add_format(book)};
  format_set_bold(f.title);
  format_set_font_size(f.title, kTitleSize);
  format_set_bold(f.header);
  format_set_align(f.header, LXW_ALIGN_CENTER);
  format_set_align(f.header, LXW_ALIGN_VERTICAL_CENTER);
  for (lxw_format* cell : {f.header, f.number, f.text, f.remark}) format_set_border(cell, LXW_BORDER_THIN);
  format_set_num_format(f.number, "0.000");
  format_set_text_wrap(f.remark);
  return f;
}

// A number as the table shows it, so that the cell holds what is printed.
double Shown(const Cell& cell) {
  const std::string text = CellText(cell);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The first error of the calls that fill a sheet.
class CFirstError {
 public:
  void operator=(lxw_error error) {
    if (first == LXW_NO_ERROR) first = error;
  }
  lxw_error first = LXW_NO_ERROR;
};

// The cells of one row below the title and header rows, each column's
// width grown to show its text.
class CRowWriter {
 public:
  CRowWriter(lxw_worksheet* ws, const Formats& f, const std::vector<bool>& remarks, std::vector<double>& widths,
             lxw_row_t first)
      : ws(ws), f(f), remarks(remarks), widths(widths), r(first) {}

  bool operator()(const std::vector<Cell>& row) {
    const auto columns = static_cast<lxw_col_t>(widths.size());
    for (lxw_col_t c = 0; c < columns && c < row.size(); ++c) {
      const Cell& cell = row[c];
      if (cell.kind == Cell::Kind::Number) {
        error = worksheet_write_number(ws, r, c, Shown(cell), f.number);
      } else if (cell.kind == Cell::Kind::Text) {
        error = worksheet_write_string(ws, r, c, cell.text.c_str(), remarks[c] ? f.remark : f.text);
      } else {
        error = worksheet_write_blank(ws, r, c, f.text);
      }
      widths[c] = std::max(widths[c], ColumnWidth(CellText(cell)));
    }
    ++r;
    return error.first == LXW_NO_ERROR;
  }

  CFirstError error;

 private:
  lxw_worksheet* ws;
  const Formats& f;
  const std::vector<bool>& remarks;
  std::vector<double>& widths;
  lxw_row_t r;
};

// The header: its one row, or with groups the groups' names over their
// columns' names, the name of a column in no group over both rows. Each
// column's width grows to show its name, and a group's last column to
// show the group's name.
void WriteHeader(lxw_worksheet* ws, const Formats& f, const WorkbookSheet& sheet, std::vector<double>& widths,
                 CFirstError& error) {
  const auto columns = static_cast<lxw_col_t>(sheet.header.size());
  const lxw_row_t names = HeadRows(sheet) - 1;
  std::vector<bool> grouped(columns, false);
  for (const HeaderGroup& group : sheet.groups) {
    if (group.count == 0 || group.first + group.count > columns) continue;
    const auto first = static_cast<lxw_col_t>(group.first), last = static_cast<lxw_col_t>(group.first + group.count - 1);
    if (first == last) {
      error = worksheet_write_string(ws, 1, first, group.name.c_str(), f.header);
    } else {
      error = worksheet_merge_range(ws, 1, first, 1, last, group.name.c_str(), f.header);
    }
    for (lxw_col_t c = first; c <= last; ++c) grouped[c] = true;
  }
  for (lxw_col_t c = 0; c < columns; ++c) {
    const char* name = sheet.header[c].c_str();
    if (names == 1 || grouped[c]) {
      error = worksheet_write_string(ws, names, c, name, f.header);
    } else {
      error = worksheet_merge_range(ws, 1, c, names, c, name, f.header);
    }
    widths[c] = ColumnWidth(sheet.header[c]);
  }
  for (const HeaderGroup& group : sheet.groups) {
    if (group.count == 0 || group.first + group.count > columns) continue;
    double spanned = 0;
    for (size_t c = group.first; c < group.first + group.count; ++c) spanned += widths[c];
    widths[group.first + group.count - 1] += std::max(0.0, ColumnWidth(group.name) - spanned);
  }
}

// The page: the paper, fitted to one page wide, the header rows on every
// page, narrow margins at the sides (a quarter inch) and the table
// centred between them.
void SetPage(lxw_worksheet* ws, const WorkbookSheet& sheet, CFirstError& error) {
  const lxw_row_t head = HeadRows(sheet);
  worksheet_freeze_panes(ws, head, 0);
  error = worksheet_repeat_rows(ws, 1, head - 1);
  switch (sheet.paper) {
    case SheetPaper::A4Landscape: worksheet_set_landscape(ws), worksheet_set_paper(ws, 9); break;
    case SheetPaper::A4Portrait: worksheet_set_portrait(ws), worksheet_set_paper(ws, 9); break;
    case SheetPaper::A3Landscape: worksheet_set_landscape(ws), worksheet_set_paper(ws, 8); break;
  }
  worksheet_set_margins(ws, 0.25, 0.25, 0.75, 0.75);
  worksheet_center_horizontally(ws);
  worksheet_fit_to_pages(ws, 1, 0);
}

// Fills a sheet; the library's first error.
lxw_error WriteSheet(lxw_workbook* book, const Formats& f, const WorkbookSheet& sheet,
                     const std::string& inputName) {
  lxw_worksheet* ws = workbook_add_worksheet(book, sheet.name.c_str());
  if (!ws) return LXW_ERROR_MEMORY_MALLOC_FAILED;
  const auto columns = static_cast<lxw_col_t>(sheet.header.size());
  std::vector<double> widths(columns, 0);
  std::vector<bool> remarks(columns, false);
  for (lxw_col_t c = 0; c < columns; ++c) remarks[c] = IsRemarks(sheet.header[c]);
  CFirstError error;

  // The title row: the table's name, the file's name beyond it, the unit
  // at the right-hand end, each in a cell of its own also where the table
  // has fewer than five columns; tall enough for the title's size.
  const lxw_col_t last = std::max<lxw_col_t>(columns, 3) - 1;
  error = worksheet_set_row(ws, 0, kTitleRowHeight, nullptr);
  error = worksheet_write_string(ws, 0, 0, sheet.name.c_str(), f.title);
  error = worksheet_write_string(ws, 0, std::min<lxw_col_t>(3, last - 1), inputName.c_str(), nullptr);
  error = worksheet_write_string(ws, 0, last, "单位：m", nullptr);

  WriteHeader(ws, f, sheet, widths, error);
  CRowWriter rows(ws, f, remarks, widths, HeadRows(sheet));
  if (sheet.stream) {
    sheet.stream([&](const std::vector<Cell>& row) { return rows(row); });
  } else {
    for (const std::vector<Cell>& row : sheet.rows) {
      if (!rows(row)) break;
    }
  }
  error = rows.error.first;
  for (lxw_col_t c = 0; c < columns; ++c) {
    const double width = remarks[c] ? std::min(widths[c], kRemarkWidth) : widths[c];
    error = worksheet_set_column(ws, c, c, width, nullptr);
  }
  SetPage(ws, sheet, error);
  return error.first;
}

// Why the sheets cannot be written, found before any row is made: a
// sheet's own error, or more rows than a sheet holds.
std::optional<Error> SheetsError(const std::vector<WorkbookSheet>& sheets) {
  static_assert(kWorkbookSheetRows == LXW_ROW_MAX - 2, "a sheet's rows");
  for (const WorkbookSheet& sheet : sheets) {
    if (sheet.error) return sheet.error;
    const double count = SheetRowCount(sheet);
    const size_t capacity = SheetRowCapacity(sheet);
    if (count > static_cast<double>(capacity)) {
      return Error{Message::WorkbookTooManyRows, 0, 0, {},
                   {sheet.name, FixedText(count, 0), Format("%lld", {static_cast<long long>(capacity)})}};
    }
  }
  return std::nullopt;
}

// The error of a sheet made from a curve table.
std::optional<Error> TableError(const CurveTable& table) {
  if (table.chain.lines.empty()) return Error{Message::NoElements, 0, 0, {}, {}};
  if (table.error) return Error{Message::WorkbookMismatch, 0, 0, {}, {}};
  return std::nullopt;
}

// The document properties' times of a workbook made at second 1 as the
// time 0 that was asked for.
std::string AtTheEpoch(std::string text) {
  constexpr std::string_view made = "1970-01-01T00:00:01Z", asked = "1970-01-01T00:00:00Z";
  for (size_t at = text.find(made); at != std::string::npos; at = text.find(made, at)) text.replace(at, made.size(), asked);
  return text;
}

}  // namespace

double ColumnWidth(std::string_view text) {
  // An em at 11 pt, 96 pixels to the inch, in digits of 7 pixels.
  constexpr double kEm = 11.0 * 96 / 72 / 7;
  double ems = 0;
  for (size_t i = 0; i < text.size();) {
    const Utf8Sequence character = DecodeUtf8(text, i);
    const char32_t code = character.valid ? character.code : U'?';
    // From U+2E80 on: the wide scripts (CJK) and the full-width forms.
    if (code >= 0x2E80 || code == U'M' || code == U'W' || code == U'm') {
      ems += 1;
    } else if (code >= U'A' && code <= U'Z') {
      ems += 0.75;
    } else {
      ems += 0.65;
    }
    i += character.length;
  }
  return text.empty() ? 0 : ems * kEm + 1;
}

double SheetRowCount(const WorkbookSheet& sheet) {
  return std::max(static_cast<double>(sheet.rows.size()), sheet.rowCount);
}

size_t SheetRowCapacity(const WorkbookSheet& sheet) { return LXW_ROW_MAX - HeadRows(sheet); }

WorkbookSheet CurveTableSheet(const CurveTable& table, const TextOfWarning& warningText) {
  WorkbookSheet sheet{"曲线要素表", CurveTableHeader(), {}, {}, 0, TableError(table)};
  // The point, the curve's elements, the stations of its main points and
  // the straight toward the next point, as a printed curve table groups
  // them; 备注 in none.
  sheet.groups = {{"交点", 0, 4}, {"曲线要素", 4, 11}, {"主点桩号", 15, 5}, {"直线", 20, 3}};
  sheet.paper = SheetPaper::A3Landscape;
  sheet.rowCount = static_cast<double>(table.rows.size());
  sheet.stream = [&table, warningText](const SheetRowSink& sink) {
    for (const CurveRow& row : table.rows) {
      if (!sink(CurveTableCells(row, warningText, table.numbering))) return;
    }
  };
  return sheet;
}

WorkbookSheet StationTableSheet(const CurveTable& table, double step, const CProfile* profile) {
  const bool heights = profile != nullptr;
  WorkbookSheet sheet{"逐桩坐标表", StationTableHeader(table.numbering, heights), {}, {}, 0, TableError(table)};
  sheet.paper = SheetPaper::A4Portrait;
  if (sheet.error) return sheet;
  // Counted before any row is made, so that a table too long for a sheet
  // is refused at once however small the step or long the line.
  sheet.rowCount = StationRowCount(table, step, profile);
  sheet.stream = [&table, step, profile, heights](const SheetRowSink& sink) {
    const auto add = [&](const StationRow& row) { return sink(StationTableCells(row, table.numbering, heights)); };
    ForEachStation(table, step, add, profile);
  };
  return sheet;
}

WorkbookSheet EquationTableSheet(const CurveTable& table) {
  return {"断链表", EquationTableHeader(), EquationTableRows(table.numbering), {}, 0, TableError(table)};
}

std::optional<Error> WorkbookBytes(const WorkbookInputs& inputs, std::string& bytes) {
  if (std::optional<Error> error = SheetsError(inputs.sheets)) return error;

  const CScratchFolder scratchFolder("workbook.xlsx");
  if (scratchFolder.Path().empty()) return Error{Message::WorkbookNoScratch, 0, 0, {}, {}};
  const std::filesystem::path& scratch = scratchFolder.File();
  const std::string scratchText = PathText(scratch);
  const std::string folder = PathText(scratchFolder.Path());
  lxw_workbook_options options{LXW_FALSE, const_cast<char*>(folder.c_str()), LXW_FALSE};
  lxw_workbook* book = workbook_new_opt(scratchText.c_str(), &options);
  if (!book) return Failed(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED));

  // The name as the file system gave it may be no valid text at all.
  const std::string name = ValidText(inputs.inputName);
  lxw_doc_properties properties{};
  properties.title = const_cast<char*>(name.c_str());
  // The library reads a creation time of 0 as none and writes the clock's
  // instead: the workbook is made a second later, and its properties are
  // given back the time itself below.
  properties.created = static_cast<time_t>(inputs.timeStamp == 0 ? 1 : inputs.timeStamp);
  workbook_set_properties(book, &properties);
  const Formats formats = MakeFormats(book);
  lxw_error error = LXW_NO_ERROR;
  for (const WorkbookSheet& sheet : inputs.sheets) {
    if (error == LXW_NO_ERROR) error = WriteSheet(book, formats, sheet, name);
  }
  const lxw_error closed = workbook_close(book);
  if (error == LXW_NO_ERROR) error = closed;
  if (error != LXW_NO_ERROR) return Failed(lxw_strerror(error));

  std::error_code ignored;
  std::ifstream in(scratch, std::ios::binary);
  if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const auto size = std::filesystem::file_size(scratch, ignored);
  const bool read = in && !ignored && bytes.size() == size;
  if (!read) return Error{Message::WorkbookUnreadable, 0, 0, {}, {scratchText}};
  if (inputs.timeStamp == 0 && !EditZipMember(bytes, "docProps/core.xml", AtTheEpoch))
    return Failed(lxw_strerror(LXW_ERROR_ZIP_FILE_OPERATION));
  return std::nullopt;
}
