// The document of one generation run: the intersection-point table read from
// the input file and the chain of alignment elements built from it, with the
// operations of a run. Each operation that fails shows its one error box
// through the window the document was given.
#ifndef VELMARO_APP_ALIGNMENT_H
#define VELMARO_APP_ALIGNMENT_H

#include <cstdint>
#include <filesystem>
#include <vector>

#include "app/messages.h"
#include "model/records.h"

class CAlignment {
 public:
  explicit CAlignment(CMainWindow& window) : window(window) {}
  CAlignment(const CAlignment&) = delete;
  CAlignment& operator=(const CAlignment&) = delete;

  bool Load(const std::filesystem::path& path);
  bool FitCurves();
  bool BuildElements();
  bool WriteAxes(const std::filesystem::path& path) const;
  bool WriteGeopak(const std::filesystem::path& path) const;

  // Members are destroyed in reverse order: the elements first, then the table.
  std::int64_t lineCount = 0;
  std::vector<IntersectionPoint> points;
  ElementList elements;

 private:
  CMainWindow& window;
};

#endif
