// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/alignment.h"

#include <new>
#include <utility>

#include "app/version.h"
#include "base/files.h"
#include "base/replacement.h"
#include "geometry/fitting.h"
#include "geometry/profile.h"
#include "geometry/walk.h"
#include "geometry/tangents.h"
#include "model/profile_file.h"
#include "model/reader.h"
#include "output/writers.h"
#include "output/format.h"
#include "output/landxml.h"
#include "output/output_file.h"
#include "output/time_stamp.h"
#include "plan/drawing.h"
#include "plan/plan.h"
#include "plan/profile_bands.h"
#include "plan/profile_sheet.h"
#include "tables/csv.h"
#include "tables/curve_table.h"
#include "tables/located_table.h"
#include "tables/side_stakes.h"
#include "tables/station_table.h"
#include "tables/vertical_table.h"
#include "tables/workbook.h"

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

// The station text and value of a distance from the line's start in the
// table's numbering; the table is to outlive them.
StationNamer NumberedText(const CurveTable& table) {
  return [&table](double distance) { return StationText(table.numbering, distance); };
}
StationValue NumberedValue(const CurveTable& table) {
  return [&table](double distance) { return table.numbering.At(distance).value; };
}

// The design elevation along the line, none beyond the profile's ends; no
// function at all without a profile, so that the tables leave out their
// height columns.
DesignElevation ElevationOf(const CProfile* profile) {
  if (!profile) return {};
  return [profile](double s) -> std::optional<double> {
    const std::vector<GradeChange>& changes = profile->Changes();
    if (s < changes.front().point.distance || s > changes.back().point.distance) return std::nullopt;
    return profile->At(s).design;
  };
}

// The bytes a table's CSV file streams, written to path whole or not at
// all: 64 KiB at a time, so that memory does not grow with the rows.
// Running out of memory on the way leaves the replacement unfinished: its
// destructor removes the new file and the old one stays.
std::optional<Error> StreamFile(const std::filesystem::path& path,
                                const std::function<bool(const std::function<bool(std::string_view)>&)>& stream) {
  CReplacement file;
  if (std::optional<Error> error = file.Begin(path)) return error;
  std::optional<Error> failed;
  stream([&](std::string_view bytes) {
    failed = file.Write(bytes.data(), bytes.size());
    return !failed;
  });
  if (failed) return failed;
  return file.Commit();
}

constexpr std::size_t kChunk = std::size_t(1) << 16;

// The columns of the located table that come from the line.
LocatedColumns LocatedColumnsOf(const CurveTable& table, const CProfile* profile) {
  return {PieceNames(table.chain), NumberedText(table), NumberedValue(table), ElevationOf(profile)};
}

// A station step as short as it reads: 20, 0.5, 0.0015.
std::string StepText(double step) {
  std::string text = FixedText(step, 6);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

// The begin and end of every transition spiral of the plan, in rising
// order.
std::vector<std::pair<double, double>> Spirals(const CurveTable& table) {
  std::vector<std::pair<double, double>> spirals;
  for (const CurveRow& row : table.rows) {
    if (!row.mainStations) continue;
    if (row.entrySpiral) spirals.emplace_back(row.mainStations->zh, row.mainStations->hy);
    if (row.exitSpiral) spirals.emplace_back(row.mainStations->yh, row.mainStations->hz);
  }
  return spirals;
}

// The text of a warning of the profile, from the window's texts; those
// of a change of grade give its size in ‰.
std::string ProfileWarningText(const CMainWindow& window, const CProfile& profile, const ProfileWarning& warning) {
  const double change = profile.Changes()[warning.index].change;
  return WarningText(window, Warning{warning.message, {FixedText(std::fabs(change), 3)}});
}

}  // namespace

// The surveyed points as read, or why they could not be, and the locator
// of the line.
struct Survey {
  std::vector<SurveyedPoint> points;
  std::optional<Error> error;
  std::unique_ptr<CLocator> locator;
};

CAlignment::CAlignment(CMainWindow& window) : window(window) {}

CAlignment::~CAlignment() = default;

bool CAlignment::Load(const std::filesystem::path& path, bool keepAsRead) {
  return Report(
      window,
      [&] {
        loadedFrom = path;
        PointFile file;
        std::optional<Error> error = ReadPointFile(path, file);
        points = std::move(file.points);
        stationing = std::move(file.stationing);
        lineCount = file.lineCount;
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
  return Report(
      window,
      [&] {
        std::optional<Error> error = ::BuildElements(points, elements);
        if (error) return error;
        const double length = WalkPieces(elements, SpiralStations::Every, 0, [](const Piece&) {});
        return CStationing::Make(stationing, length, numbering);
      },
      [&] { elements.clear(); });
}

bool CAlignment::LoadProfile(const std::filesystem::path& path) {
  return Report(
      window,
      [&]() -> std::optional<Error> {
        CLineReader lines(path);
        if (!lines.Open()) return Error{Message::OpenFailed, 0, 0, lines.Name(), {}};
        std::vector<ProfileLine> read;
        if (std::optional<Error> error = ReadProfile(lines, read)) return error;
        const double length = WalkPieces(elements, SpiralStations::Every, 0, [](const Piece&) {});
        auto built = std::make_unique<CProfile>();
        if (std::optional<Error> error = BuildProfile(read, numbering, length, lines.Name(), *built)) return error;
        profile = std::move(built);
        return std::nullopt;
      },
      [&] { profile.reset(); });
}

std::vector<std::string> CAlignment::ProfileRemarks() {
  std::vector<std::string> remarks(profile->Changes().size());
  for (const ProfileWarning& warning : profile->Warnings(Spirals(Table()))) {
    std::string& remark = remarks[warning.index];
    if (!remark.empty()) remark += "；";
    remark += ProfileWarningText(window, *profile, warning);
  }
  return remarks;
}

void CAlignment::ReportProfileWarnings() {
  if (!profile) return;
  try {
    for (const ProfileWarning& warning : profile->Warnings(Spirals(Table())))
      window.Warn(Format("BPD%d: ", {static_cast<long long>(warning.index + 1)}) +
                  ProfileWarningText(window, *profile, warning));
  } catch (const std::bad_alloc&) {
    // The tables that would carry them fail on their own.
  }
}

std::optional<Error> CAlignment::WriteAxes(const std::filesystem::path& path) const {
  return ::WriteAxes(elements, path, numbering);
}

std::optional<Error> CAlignment::WriteGeopak(const std::filesystem::path& path) const {
  return ::WriteGeopak(elements, path, numbering);
}

const CurveTable& CAlignment::Table() {
  if (table) return *table;
  table = std::make_unique<CurveTable>(BuildCurveTable(loaded, elements, numbering));
  if (table->error) return *table;
  for (const CentreCrossing& crossing : CentreCrossings(*table, sideOffsets))
    table->rows[crossing.row].warnings.push_back(
        {Message::SideStakesCrossCentre, {OffsetName(crossing.offset), FixedText(crossing.radius, 3)}});
  return *table;
}

void CAlignment::SetOut(std::vector<double> offsets, std::filesystem::path survey) {
  sideOffsets = std::move(offsets);
  surveyFrom = std::move(survey);
}

const Survey& CAlignment::Surveyed() {
  if (survey) return *survey;
  const CurveTable& curves = Table();
  auto read = std::make_unique<Survey>();
  CLineReader lines(surveyFrom);
  read->error = ReadSurvey(lines, read->points);
  if (!read->error) read->locator = std::make_unique<CLocator>(curves.chain.walk);
  survey = std::move(read);
  return *survey;
}

bool CAlignment::Output(const std::filesystem::path& path,
                        const std::function<std::optional<Error>()>& write) {
  const std::string shown = ShownPath(path);
  // Made while there is memory to make it.
  const std::string outOfMemory = ErrorText(window, Error{Message::OutOfMemory, 0, 0, {}, {}});
  std::optional<Error> error;
  try {
    error = write();
  } catch (const std::bad_alloc&) {
    window.OutputFailed(shown, outOfMemory);
    return false;
  }
  if (error) window.OutputFailed(shown, ErrorText(window, *error));
  return !error;
}

std::function<std::string(const Warning&)> CAlignment::WarningTexts() const {
  return [this](const Warning& warning) { return WarningText(window, warning); };
}

void CAlignment::ReportWarnings() {
  try {
    for (const std::string& line : WarningLines(Table(), WarningTexts())) window.Warn(line);
  } catch (const std::bad_alloc&) {
    // The tables that would carry them fail on their own.
  }
}

// The Write operations of the outputs engineers hand on run inside Output,
// which handles memory running out.
std::optional<Error> CAlignment::WriteCurves(const std::filesystem::path& path) {
  const CurveTable& rows = Table();
  if (rows.error) return rows.error;
  return WriteBytes(path, CurvesCsv(rows, WarningTexts()));
}

// The rows go to the file as they are computed.
std::optional<Error> CAlignment::WriteStations(const std::filesystem::path& path, double step) {
  const CurveTable& rows = Table();
  if (rows.error) return rows.error;
  // A table longer than any survey needs (a mistyped coordinate, a step
  // of a millimetre over a long line) is refused before a row is made,
  // not written until the disk is full.
  const double count = StationRowCount(rows, step, profile.get());
  if (count > kMostStationsCsvRows)
    return Error{Message::StationTableTooLong, 0, 0, {},
                 {StepText(step), FixedText(count, 0), FixedText(kMostStationsCsvRows, 0)}};
  return StreamFile(path, [&](const std::function<bool(std::string_view)>& write) {
    return StreamStationsCsv(rows, step, kChunk, write, profile.get(),
                             [&](double done) { window.Progress(done / count); });
  });
}

std::optional<Error> CAlignment::WriteSides(const std::filesystem::path& path, double step) {
  const CurveTable& rows = Table();
  if (rows.error) return rows.error;
  const WorkbookSheet sheet = SideStakeSheet(rows, {sideOffsets, step, NumberedText(rows), NumberedValue(rows), ElevationOf(Profile()), Profile()});
  if (sheet.error) return sheet.error;
  if (sheet.rowCount > kMostStationsCsvRows)
    return Error{Message::SideStakeTableTooLong, 0, 0, {},
                 {StepText(step), FixedText(sheet.rowCount, 0), FixedText(kMostStationsCsvRows, 0)}};
  return StreamFile(path, [&](const std::function<bool(std::string_view)>& write) {
    return StreamSheetCsv(sheet, kChunk, write, [&](double done) { window.Progress(done / sheet.rowCount); });
  });
}

std::optional<Error> CAlignment::WriteLocated(const std::filesystem::path& path) {
  const CurveTable& rows = Table();
  if (rows.error) return rows.error;
  const Survey& points = Surveyed();
  if (points.error) return points.error;
  const WorkbookSheet sheet = LocatedSheet(points.points, *points.locator, LocatedColumnsOf(rows, Profile()));
  return StreamFile(path, [&](const std::function<bool(std::string_view)>& write) {
    return StreamSheetCsv(sheet, kChunk, write);
  });
}

std::optional<Error> CAlignment::WriteLandXml(const std::filesystem::path& path) const {
  if (elements.empty()) return Error{Message::NoElements, 0, 0, {}, {}};
  const LandXmlHeader header{PathText(loadedFrom.filename()), OutputTimeStamp(), VELMARO_VERSION};
  return WriteText(path, LandXmlText(header, elements, numbering, profile.get()));
}

std::optional<Error> CAlignment::WriteWorkbook(const std::filesystem::path& path, double step) {
  if (elements.empty()) return Error{Message::NoElements, 0, 0, {}, {}};
  const CurveTable& curves = Table();
  if (curves.error) return curves.error;
  WorkbookInputs inputs{{CurveTableSheet(curves, WarningTexts())}, PathText(loadedFrom.filename()), OutputTimeStamp()};
  if (!numbering.Equations().empty()) inputs.sheets.push_back(EquationTableSheet(curves));
  inputs.sheets.push_back(StationTableSheet(curves, step, profile.get()));
  if (!sideOffsets.empty())
    inputs.sheets.push_back(SideStakeSheet(curves, {sideOffsets, step, NumberedText(curves), NumberedValue(curves), ElevationOf(Profile()), Profile()}));
  if (profile) inputs.sheets.push_back({"竖曲线要素表", VerticalCurveHeader(), VerticalCurveRows(), {}, 0, {}});
  // A file of surveyed points that cannot be read fails the located table,
  // which tells why; the workbook goes without its sheet.
  if (!surveyFrom.empty() && !curves.error && !Surveyed().error)
    inputs.sheets.push_back(LocatedSheet(survey->points, *survey->locator, LocatedColumnsOf(curves, Profile())));
  std::string bytes;
  if (std::optional<Error> error = WorkbookBytes(inputs, bytes)) return error;
  return WriteBytes(path, bytes);
}

// The drawing goes to the file as it is made, with CR LF line ends, so
// that memory does not grow with it.
std::optional<Error> CAlignment::WriteDrawing(const std::filesystem::path& path) {
  if (elements.empty()) return Error{Message::NoElements, 0, 0, {}, {}};
  const CurveTable& table = Table();
  if (std::optional<Error> error = DrawingError(table)) return error;
  COutputFile file;
  if (std::optional<Error> error = file.Open(path)) return error;
  const auto write = [&](std::string_view text) {
    file.Write(text);
    return true;
  };
  StreamDrawingDxf(table, OutputTimeStamp(), std::size_t(1) << 16, write, profile.get());
  return file.Close();
}

std::optional<Error> CAlignment::WritePlan(const std::filesystem::path& path, std::int64_t scale) {
  if (elements.empty()) return Error{Message::NoElements, 0, 0, {}, {}};
  PlanOptions options;
  options.title = PathText(loadedFrom.filename());
  options.scale = scale;
  const PlanResult plan = PlanSvg(options, Table());
  if (plan.error) return plan.error;
  return WriteText(path, plan.svg);
}

std::optional<Error> CAlignment::WriteVerticalCurves(const std::filesystem::path& path) {
  if (!profile) return Error{Message::ProfileOutputWithoutProfile, 0, 0, {}, {"--vcurves"}};
  return WriteBytes(path, TableCsv(VerticalCurveHeader(), VerticalCurveRows()));
}

std::vector<std::vector<Cell>> CAlignment::VerticalCurveRows() {
  const std::vector<std::string> remarks = ProfileRemarks();
  std::vector<std::vector<Cell>> rows;
  for (size_t i = 0; i < remarks.size(); ++i)
    rows.push_back(VerticalCurveCells(
        *profile, i, [&](double d) { return StationText(numbering, d); },
        [&](double d) { return numbering.At(d).value; }, remarks[i]));
  return rows;
}

std::optional<Error> CAlignment::WriteProfileSheet(const std::filesystem::path& path, std::int64_t scale) {
  if (!profile) return Error{Message::ProfileOutputWithoutProfile, 0, 0, {}, {"--profile-plan"}};
  const CurveTable& plan = Table();
  if (plan.error) return plan.error;
  ProfileSheetInputs inputs;
  inputs.title = PathText(loadedFrom.filename());
  inputs.profile = profile.get();
  inputs.name = [&](double d) { return StationText(numbering, d); };
  inputs.scale = scale;
  FillProfileBands(plan, numbering, inputs);
  const ProfileSheetResult sheet = ProfileSheetSvg(inputs);
  if (sheet.error) return sheet.error;
  return WriteText(path, sheet.svg);
}
