// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/workbook.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tables/csv.h"
#include "tests/test_support.h"

TEST(ColumnWidth, FitsAChineseOrAWideLatinFont) {
  // In ems of 11 pt, each 11 * 96 / 72 / 7 digits of Calibri, and a digit
  // to spare: a Chinese or full-width character an em, a capital three
  // quarters (M, W and m a whole), anything else 0.65 (a byte that is no
  // UTF-8 too).
  struct Case {
    const char* text;
    double ems;
  } cases[] = {
      {"", 0},          {"K0+499.027", 6.6}, {"交点号", 3},     {"X(N)", 2.8},
      {"单位：m", 4},   {"15°03′08″", 5.85}, {"HZ/ZH", 3.65},  {"\xFF" "1", 1.3},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(ColumnWidth(c.text), c.ems == 0 ? 0 : c.ems * 11 * 96 / 72 / 7 + 1, 1e-9) << c.text;
}

// The sheets of the tables refuse a table without elements and one whose
// elements do not belong to the records, before any row is made.
TEST(WorkbookBytes, TableErrors) {
  CurveTable empty;
  CurveTable mismatched;
  mismatched.chain.lines.push_back(nullptr);
  mismatched.error = Error{Message::TableMismatch, 0, 0, {}, {}};
  struct Case {
    const CurveTable& table;
    int message;
  } cases[] = {{empty, Message::NoElements}, {mismatched, Message::WorkbookMismatch}};
  for (const Case& c : cases) {
    for (WorkbookSheet sheet : {CurveTableSheet(c.table, CatalogueWarningText), StationTableSheet(c.table, 20)}) {
      std::string bytes = "kept";
      WorkbookInputs inputs;
      inputs.sheets.push_back(std::move(sheet));
      EXPECT_TRUE(IsError(WorkbookBytes(inputs, bytes), c.message, {})) << inputs.sheets[0].name;
      EXPECT_EQ(bytes, "kept");
    }
  }
}

#ifndef _WIN32
// The library writes a scratch file first: without a folder for it there
// is no workbook, and the reason says why.
TEST(WorkbookBytes, NoFolderForTheScratchFile) {
  CurveTable table;
  table.chain.lines.push_back(nullptr);
  WorkbookInputs inputs;
  inputs.sheets.push_back(CurveTableSheet(table, CatalogueWarningText));
  std::string bytes = "kept";
  const std::optional<Error> error = [&] {
    const CEnvironmentOverride temp("TMPDIR", "/nonexistent/velmaro");
    return WorkbookBytes(inputs, bytes);
  }();
  EXPECT_TRUE(IsError(error, Message::WorkbookNoScratch, {}));
  EXPECT_EQ(bytes, "kept");
}
#endif

// A sheet longer than the workbook holds (a short step over a long line,
// a survey of many points) is an error naming the sheet, not a workbook
// cut short. The count, not the rows kept, decides, and a sheet behind
// the one refused makes none of its rows; a header of two rows leaves one
// row less.
TEST(WorkbookBytes, SheetLongerThanASheetHolds) {
  bool streamed = false;
  WorkbookSheet follows{"坐标反算表", {"点名"}, {}, [&](const SheetRowSink&) { streamed = true; }, 5, {}};
  struct Case {
    size_t kept;
    double count;
    std::vector<std::string> args;
    bool grouped = false;
  } cases[] = {
      {1048575, 0, {"逐桩坐标表", "1048575", "1048574"}},
      {10, 10000001, {"逐桩坐标表", "10000001", "1048574"}},
      {10, 1048575, {"逐桩坐标表", "1048575", "1048574"}},
      {10, 1048574, {"逐桩坐标表", "1048574", "1048573"}, true},
  };
  for (const Case& c : cases) {
    WorkbookSheet sheet{"逐桩坐标表", {"桩号"}, std::vector<std::vector<Cell>>(c.kept), {}, c.count, {}};
    if (c.grouped) sheet.groups = {{"桩", 0, 1}};
    const WorkbookInputs inputs{{sheet, follows}, "a.txt", 0};
    std::string bytes;
    EXPECT_TRUE(IsError(WorkbookBytes(inputs, bytes), Message::WorkbookTooManyRows, c.args));
    EXPECT_FALSE(streamed);
  }
}

#ifndef _WIN32
namespace {

// The cells of a sheet as its CSV file has them.
std::string CsvOf(const WorkbookSheet& sheet, const std::vector<std::vector<Cell>>& rows) {
  std::string csv = "\xEF\xBB\xBF";
  auto line = [&](const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) csv += (i ? "," : "") + CsvField(fields[i]);
    csv += "\r\n";
  };
  line(sheet.header);
  for (const std::vector<Cell>& row : rows) {
    std::vector<std::string> fields;
    for (const Cell& cell : row) fields.push_back(CellText(cell));
    line(fields);
  }
  return csv;
}

bool HasOpenpyxl() { return std::system("/usr/bin/python3 -c 'import openpyxl' 2>/dev/null") == 0; }

}  // namespace

// Three sheets in the order given, one with its rows handed in, one with
// nothing but its header, one with its rows made as the workbook takes
// them: openpyxl reads each back with its title row, header, cells,
// number format, column widths, print settings and frozen header. A
// remark too long for its column wraps in it.
TEST(WorkbookBytes, SheetsInTheOrderGiven) {
  if (!HasOpenpyxl()) GTEST_SKIP() << "no openpyxl for /usr/bin/python3";
  const std::vector<std::vector<Cell>> curves = {
      {Cell::Of("JD1"), Cell::Of(3112.5), Cell::Of(-0.0004), Cell::Blank(), Cell::Of("15°03′08″"), Cell::Blank()},
      {Cell::Of("JD2"), Cell::Blank(), Cell::Of(1e7 / 3), Cell::Of("左"), Cell::Of("a, \"b\""),
       Cell::Of("缓和曲线在圆曲线端点处闭合差1.234 mm，超过1 mm；半径的符号与转向相反")},
  };
  const std::vector<std::vector<Cell>> stations = {
      {Cell::Of("K0+000.000"), Cell::Of(0.0), Cell::Of("QD")},
      {Cell::Of("K0+020.000"), Cell::Of(20.0), Cell::Blank()},
      {Cell::Of("K0+033.333"), Cell::Of(33.3333), Cell::Of("HZ/ZH")},
  };
  WorkbookInputs inputs{{}, "线路 a.txt", 1700000000};
  inputs.sheets.push_back({"交点表", {"交点号", "X(N)", "Y(E)", "转向", "偏角", "备注"}, curves, {}, 0, {}});
  inputs.sheets.push_back({"断链表", {"序号", "断链前桩号", "断链后桩号", "长链/短链", "长度", "累距"}, {}, {}, 0, {}});
  inputs.sheets.push_back({"桩号表", {"桩号", "里程", "点名"}, {},
                           [&](const SheetRowSink& sink) {
                             for (const std::vector<Cell>& row : stations) {
                               if (!sink(row)) return;
                             }
                           },
                           static_cast<double>(stations.size()), {}});
  std::string bytes;
  ASSERT_FALSE(WorkbookBytes(inputs, bytes));

  const CScratchDir dir;
  const std::filesystem::path reader =
      std::filesystem::path(__FILE__).parent_path().parent_path() / "tests" / "deliverables" / "read_xlsx.py";
  std::string command = "/usr/bin/python3 '" + reader.string() + "' --sheets '" + dir.Write("a.xlsx", bytes).string() +
                        "' '" + inputs.inputName + "' 1700000000";
  const std::vector<std::vector<Cell>> none;
  for (const auto& [sheet, rows] : {std::pair{&inputs.sheets[0], &curves}, std::pair{&inputs.sheets[1], &none},
                                    std::pair{&inputs.sheets[2], &stations}})
    command += " '" + sheet->name + "=" + dir.Write(sheet->name + ".csv", CsvOf(*sheet, *rows)).string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}
#endif
