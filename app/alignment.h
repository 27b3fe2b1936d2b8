// SPDX-License-Identifier: GPL-3.0-or-later
// The document of one generation run: the intersection-point table read from
// the input file and the chain of alignment elements built from it, with the
// operations of a run. Each operation that fails shows its one error box
// through the window the document was given.
#ifndef VELMARO_APP_ALIGNMENT_H
#define VELMARO_APP_ALIGNMENT_H

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/messages.h"
#include "model/records.h"
#include "model/stationing.h"
#include "tables/cells.h"

class CProfile;
struct CurveTable;
struct Survey;

class CAlignment {
 public:
  explicit CAlignment(CMainWindow& window);
  ~CAlignment();
  CAlignment(const CAlignment&) = delete;
  CAlignment& operator=(const CAlignment&) = delete;

  // keepAsRead: whether the records as read are kept beside the fitted
  // ones, for the outputs that need them (the tables, workbook, drawing
  // and plan).
  bool Load(const std::filesystem::path& path, bool keepAsRead = true);
  bool FitCurves();
  // Builds the element chain and the numbering of its stations, which the
  // chain's length decides (an equation beyond the end is refused here).
  bool BuildElements();
  // The setting out a run asks for, before its first output: the offsets
  // of the side stakes (none: no side stake table; with them the curve
  // element table warns of a stake beyond a curve's centre) and the file
  // of surveyed points (empty: none), read when first wanted.
  void SetOut(std::vector<double> offsets, std::filesystem::path survey);
  // Reads the profile file at path and builds the line's profile on the
  // elements, after BuildElements; the records must have been kept as
  // read, for the plan's spirals that the profile's warnings look at.
  bool LoadProfile(const std::filesystem::path& path);
  // The profile, when one was read.
  const CProfile* Profile() const { return profile.get(); }
  // The outputs: each writes its file from the elements (and the records
  // as read) and returns why it could not, or nothing once the file is
  // whole in its place.
  std::optional<Error> WriteAxes(const std::filesystem::path& path) const;
  std::optional<Error> WriteGeopak(const std::filesystem::path& path) const;
  std::optional<Error> WriteCurves(const std::filesystem::path& path);
  std::optional<Error> WriteStations(const std::filesystem::path& path, double step);
  // The side stake table at the stations of every step metres, at the
  // offsets SetOut gave.
  std::optional<Error> WriteSides(const std::filesystem::path& path, double step);
  // The located table of the file of surveyed points SetOut gave; a fault
  // of that file fails this output (and the workbook's sheet of it) alone.
  std::optional<Error> WriteLocated(const std::filesystem::path& path);
  // The tables in one workbook, the stations (and side stakes) at every
  // step metres: the curve element and station tables, the side stake
  // table when offsets are set, the located table when a file of surveyed
  // points is set and can be read.
  std::optional<Error> WriteWorkbook(const std::filesystem::path& path, double step);
  std::optional<Error> WriteLandXml(const std::filesystem::path& path) const;
  // The alignment as a CAD drawing in survey coordinates.
  std::optional<Error> WriteDrawing(const std::filesystem::path& path);
  std::optional<Error> WritePlan(const std::filesystem::path& path, std::int64_t scale);
  // The profile's outputs: the vertical curve table and the profile sheet
  // at the horizontal scale 1:scale (0: the largest that fits).
  std::optional<Error> WriteVerticalCurves(const std::filesystem::path& path);
  std::optional<Error> WriteProfileSheet(const std::filesystem::path& path, std::int64_t scale);
  // Tells the window each design warning of the curve element table.
  void ReportWarnings();
  // Tells the window each design warning of the profile ("BPDn: text").
  void ReportProfileWarnings();

  // Runs write, one of the Write operations above, for the output at path
  // and tells whether it was written. The error it returns, or memory
  // running out in it (Message::OutOfMemory), fails that output alone:
  // the window is told why (the console: "velmaro: FILE: text" on
  // standard error; the dialog: in one error box after the summary).
  bool Output(const std::filesystem::path& path, const std::function<std::optional<Error>()>& write);

  // Members are destroyed in reverse order: the table, which points into
  // the elements, goes before them.
  std::int64_t lineCount = 0;
  std::vector<IntersectionPoint> loaded;  // the records as read
  std::vector<IntersectionPoint> points;  // fitted by FitCurves
  ElementList elements;
  // The start station and the equations as read, and the numbering that
  // BuildElements makes of them: every output numbers its stations by it.
  StationingRecords stationing;
  CStationing numbering;

 private:
  // The curve element table, worked out once when first wanted.
  const CurveTable& Table();
  // The design warnings' texts, from the window's texts.
  std::function<std::string(const Warning&)> WarningTexts() const;
  // The surveyed points and their locator, read and built once.
  const Survey& Surveyed();
  // The profile's warnings' texts, one joined by "；" for each grade
  // change point.
  std::vector<std::string> ProfileRemarks();
  // The rows of the vertical curve table, with those remarks.
  std::vector<std::vector<Cell>> VerticalCurveRows();

  CMainWindow& window;
  std::filesystem::path loadedFrom;
  std::vector<double> sideOffsets;
  std::filesystem::path surveyFrom;
  std::unique_ptr<CurveTable> table;
  // Locates on the table's walk: goes before it.
  std::unique_ptr<Survey> survey;
  // Read in the line's numbering.
  std::unique_ptr<CProfile> profile;
};

#endif
