// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/workbook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_support.h"

TEST(ColumnWidth, WideCharactersCountTwo) {
  struct Case {
    const char* text;
    double width;
  } cases[] = {
      {"", 0},
      {"K0+499.027", 10},
      {"交点号", 6},
      {"X(N)", 4},
      {"单位：m", 7},         // the full-width colon is wide
      {"15°03′08″", 9},      // degree, prime and double prime are not
      {"HZ/ZH", 5},
  };
  for (const Case& c : cases) EXPECT_EQ(ColumnWidth(c.text), c.width) << c.text;
}

TEST(WorkbookBytes, Errors) {
  std::string bytes = "kept";
  WorkbookInputs none;
  EXPECT_TRUE(IsError(WorkbookBytes(none, bytes), Message::NoElements, {}));

  CurveTable mismatched;
  mismatched.chain.lines.push_back(nullptr);
  mismatched.error = Error{Message::TableMismatch, 0, 0, {}, {}};
  WorkbookInputs inputs;
  inputs.curves = &mismatched;
  EXPECT_TRUE(IsError(WorkbookBytes(inputs, bytes), Message::WorkbookMismatch, {}));
  EXPECT_EQ(bytes, "kept");
}

#ifndef _WIN32
// The library writes a scratch file first: without a folder for it there
// is no workbook, and the reason says why.
TEST(WorkbookBytes, NoFolderForTheScratchFile) {
  CurveTable table;
  table.chain.lines.push_back(nullptr);
  WorkbookInputs inputs;
  inputs.curves = &table;
  std::string bytes = "kept";
  const std::optional<Error> error = [&] {
    const EnvironmentOverride temp("TMPDIR", "/nonexistent/velmaro");
    return WorkbookBytes(inputs, bytes);
  }();
  EXPECT_TRUE(IsError(error, Message::WorkbookNoScratch, {}));
  EXPECT_EQ(bytes, "kept");
}
#endif

// A station table longer than a sheet holds (a short step over a long
// line) is an error, not a workbook cut short.
TEST(WorkbookBytes, StationTableLongerThanASheet) {
  CurveTable table;
  table.chain.lines.push_back(nullptr);
  const std::vector<StationRow> stations(1048575);
  WorkbookInputs inputs;
  inputs.curves = &table;
  inputs.stations = &stations;
  std::string bytes;
  EXPECT_TRUE(IsError(WorkbookBytes(inputs, bytes), Message::WorkbookTooManyRows, {"1048575", "1048574"}));
}

// The rows beyond a sheet are only counted by the caller: the count, not
// the rows kept, decides and is what the error names.
TEST(WorkbookBytes, StationRowsCountedBeyondThoseKept) {
  CurveTable table;
  table.chain.lines.push_back(nullptr);
  const std::vector<StationRow> kept(10);
  WorkbookInputs inputs;
  inputs.curves = &table;
  inputs.stations = &kept;
  inputs.stationCount = 10000001;
  std::string bytes;
  EXPECT_TRUE(IsError(WorkbookBytes(inputs, bytes), Message::WorkbookTooManyRows, {"10000001", "1048574"}));
}
