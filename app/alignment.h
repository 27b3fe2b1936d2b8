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
#include <string>
#include <vector>

#include "app/messages.h"
#include "model/records.h"

struct CurveTable;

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
  bool BuildElements();
  bool WriteAxes(const std::filesystem::path& path) const;
  bool WriteGeopak(const std::filesystem::path& path) const;
  // The outputs engineers hand on, from the same elements and the records
  // as read.
  bool WriteCurves(const std::filesystem::path& path);
  bool WriteStations(const std::filesystem::path& path, double step);
  // Both tables in one workbook, the stations at every step metres.
  bool WriteWorkbook(const std::filesystem::path& path, double step);
  bool WriteLandXml(const std::filesystem::path& path) const;
  // The alignment as a CAD drawing in survey coordinates.
  bool WriteDrawing(const std::filesystem::path& path);
  bool WritePlan(const std::filesystem::path& path, std::int64_t scale);
  // Tells the window each design warning of the curve element table.
  void ReportWarnings();

  // Runs write, one of the Write operations above, for the output at path
  // and tells whether it was written. An error that the operation reports
  // through Failed, or memory running out in it (message 113), fails that
  // output alone.
  bool Output(const std::filesystem::path& path, const std::function<bool()>& write);
  // Tells the window why the output that Output runs could not be written
  // (the console: "velmaro: FILE: text" on standard error; the dialog: one
  // error box) and returns false, for "return Failed(error);".
  bool Failed(const Error& error) const;

  // Members are destroyed in reverse order: the table, which points into
  // the elements, goes before them.
  std::int64_t lineCount = 0;
  std::vector<IntersectionPoint> loaded;  // the records as read
  std::vector<IntersectionPoint> points;  // fitted by FitCurves
  ElementList elements;

 private:
  // The curve element table, worked out once when first wanted.
  const CurveTable& Table();

  CMainWindow& window;
  std::filesystem::path loadedFrom;
  std::string writing;  // the output that Output runs, as ShownPath gives it
  std::unique_ptr<CurveTable> table;
};

#endif
