#include "app/alignment.h"

#include <new>

#include "base/files.h"
#include "geometry/fitting.h"
#include "geometry/tangents.h"
#include "model/reader.h"
#include "output/writers.h"
#include "output/landxml.h"
#include "plan/plan.h"
#include "tables/tables.h"

namespace {

// Runs a core operation and shows what went wrong in one error box. When
// memory runs out, release() gives back what the operation built so far,
// and the box's text was made before, while there was memory to make it.
template <typename Operation, typename Release>
bool Report(CMainWindow& window, Operation operation, Release release) {
  const std::string caption = ErrorCaption(window);
  const std::string outOfMemory = ErrorText(window, Error{Message::OutOfMemory, 0, 0, {}, {}});
  std::optional<Error> error;
  try {
    error = operation();
  } catch (const std::bad_alloc&) {
    release();
    window.ShowBox(BoxKind::Error, outOfMemory, caption);
    return false;
  }
  if (error) ShowError(window, *error, caption);
  return !error;
}

}  // namespace

CAlignment::CAlignment(CMainWindow& window) : window(window) {}

CAlignment::~CAlignment() = default;

bool CAlignment::Load(const std::filesystem::path& path, bool keepAsRead) {
  return Report(
      window,
      [&] {
        loadedFrom = path;
        std::optional<Error> error = ReadPoints(path, points, lineCount);
        // FitCurves changes the records; the tables and the plan need them
        // as read, and only they.
        if (!error && keepAsRead) loaded = points;
        return error;
      },
      [&] {
        std::vector<IntersectionPoint>().swap(points);
        std::vector<IntersectionPoint>().swap(loaded);
      });
}

bool CAlignment::FitCurves() {
  return Report(window, [&] { return ::FitCurves(points); }, [] {});
}

bool CAlignment::BuildElements() {
  return Report(window, [&] { return ::BuildElements(points, elements); }, [&] { elements.clear(); });
}

bool CAlignment::WriteAxes(const std::filesystem::path& path) const {
  return ::WriteAxes(elements, path);
}

bool CAlignment::WriteGeopak(const std::filesystem::path& path) const {
  return ::WriteGeopak(elements, path);
}

const CurveTable& CAlignment::Table() {
  if (!table) table = std::make_unique<CurveTable>(BuildCurveTable(loaded, elements));
  return *table;
}

namespace {

// Runs a writer; running out of memory fails that output alone.
template <typename Writer>
bool Written(Writer writer) {
  try {
    return writer();
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

void CAlignment::ReportWarnings() {
  try {
    for (const std::string& line : WarningLines(Table())) window.Warn(line);
  } catch (const std::bad_alloc&) {
    // The tables that would carry them fail on their own.
  }
}

bool CAlignment::WriteCurves(const std::filesystem::path& path) {
  return Written([&] {
    const CurveTable& rows = Table();
    return rows.error.empty() && WriteBytes(path, CurvesCsv(rows));
  });
}

bool CAlignment::WriteStations(const std::filesystem::path& path, double step) {
  return Written([&] {
    const CurveTable& rows = Table();
    return rows.error.empty() && WriteBytes(path, StationsCsv(BuildStationTable(rows, step)));
  });
}

bool CAlignment::WriteLandXml(const std::filesystem::path& path) const {
  return Written([&] {
    if (elements.empty()) return false;
    const LandXmlHeader header{PathText(loadedFrom.filename()), LandXmlTimeStamp(), "1.0"};
    return WriteText(path, LandXmlText(header, elements));
  });
}

bool CAlignment::WriteWorkbook(const std::filesystem::path& /*path*/, double /*step*/) {
  return false;  // not built yet
}

bool CAlignment::WriteDrawing(const std::filesystem::path& /*path*/) const {
  return false;  // not built yet
}

bool CAlignment::WritePlan(const std::filesystem::path& path, std::int64_t scale) {
  return Written([&] {
    if (elements.empty()) return false;
    PlanOptions options;
    options.title = PathText(loadedFrom.filename());
    options.scale = scale;
    const PlanResult plan = PlanSvg(options, loaded, elements);
    return plan.error.empty() && WriteText(path, plan.svg);
  });
}
