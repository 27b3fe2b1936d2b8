// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/generation.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "app/alignment.h"
#include "base/files.h"
#include "output/landxml.h"
#include "plan/plan.h"

namespace {

std::filesystem::path WithSuffix(const std::filesystem::path& input, const char* suffix) {
  std::filesystem::path result = input;
  result += suffix;
  return result;
}

}  // namespace

std::optional<std::int64_t> PlanScaleFromText(std::string_view text) { return ParsePlanScale(text); }

std::optional<Error> StationStepFromText(const std::string& text, double& step) {
  // from_chars reads no plus sign; one is allowed before the digits alone.
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  double value = 0;
  const auto result = std::from_chars(first, last, value);
  if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value) || !(value >= 0.001))
    return Error{Message::BadStationStep, 0, 0, {}, {text}};
  step = value;
  return std::nullopt;
}

bool OutputExists(const std::filesystem::path& path) { return PathExists(path); }

std::string ArgumentText(const std::filesystem::path& path) { return PathText(path); }

std::optional<std::string> MalformedSourceDateEpoch() {
  const char* value = std::getenv("SOURCE_DATE_EPOCH");
  if (!value || !*value || ParseSourceDateEpoch(value)) return std::nullopt;
  return std::string(value);
}

std::filesystem::path AxesPathFor(const std::filesystem::path& input) {
  return WithSuffix(input, ".axes");
}

std::filesystem::path GeoPathFor(const std::filesystem::path& input) {
  return WithSuffix(input, ".geo");
}

std::filesystem::path CurvesPathFor(const std::filesystem::path& input) {
  return WithSuffix(input, ".curves.csv");
}

std::filesystem::path StationsPathFor(const std::filesystem::path& input) {
  return WithSuffix(input, ".stations.csv");
}

std::filesystem::path WorkbookPathFor(const std::filesystem::path& input) {
  return WithSuffix(input, ".xlsx");
}

std::filesystem::path LandXmlPathFor(const std::filesystem::path& input) {
  return WithSuffix(input, ".xml");
}

std::filesystem::path DrawingPathFor(const std::filesystem::path& input) {
  return WithSuffix(input, ".dxf");
}

std::filesystem::path PlanPathFor(const std::filesystem::path& input) {
  return WithSuffix(input, ".svg");
}

namespace {

std::vector<std::filesystem::path> WantedOutputs(const GenerationInputs& inputs) {
  std::vector<std::filesystem::path> paths;
  const std::pair<bool, const std::filesystem::path*> outputs[] = {
      {inputs.axesWanted, &inputs.axesPath},         {inputs.geoWanted, &inputs.geoPath},
      {inputs.curvesWanted, &inputs.curvesPath},     {inputs.stationsWanted, &inputs.stationsPath},
      {inputs.workbookWanted, &inputs.workbookPath}, {inputs.landXmlWanted, &inputs.landXmlPath},
      {inputs.drawingWanted, &inputs.drawingPath},   {inputs.planWanted, &inputs.planPath}};
  for (const auto& [wanted, path] : outputs)
    if (wanted) paths.push_back(*path);
  return paths;
}

}  // namespace

GenerationResult RunGeneration(const GenerationInputs& inputs, CMainWindow& window) {
  GenerationResult result;
  CAlignment document(window);
  const bool tablesWanted = inputs.curvesWanted || inputs.stationsWanted || inputs.workbookWanted ||
                            inputs.drawingWanted || inputs.planWanted;
  if (!document.Load(inputs.inputPath, tablesWanted) || !document.FitCurves() || !document.BuildElements())
    return result;
  // No output is written through a link to the input or to another output.
  const CRunFiles files(inputs.inputPath, WantedOutputs(inputs));
  result.inputOk = true;
  std::string successList, failureList;
  auto record = [&](bool written, const std::filesystem::path& path) {
    std::string& list = written ? successList : failureList;
    list += "\n>";
    list += ShownPath(path);
    ++(written ? result.successCount : result.failureCount);
  };
  auto output = [&](bool wanted, const std::filesystem::path& path, const std::function<bool()>& write) {
    if (wanted) record(document.Output(path, write), path);
  };
  output(inputs.axesWanted, inputs.axesPath, [&] { return document.WriteAxes(inputs.axesPath); });
  output(inputs.geoWanted, inputs.geoPath, [&] { return document.WriteGeopak(inputs.geoPath); });
  // The tables' warnings are told once, before the files that carry them.
  if (inputs.curvesWanted || inputs.stationsWanted || inputs.workbookWanted) document.ReportWarnings();
  output(inputs.curvesWanted, inputs.curvesPath, [&] { return document.WriteCurves(inputs.curvesPath); });
  output(inputs.stationsWanted, inputs.stationsPath,
         [&] { return document.WriteStations(inputs.stationsPath, inputs.stationStep); });
  output(inputs.workbookWanted, inputs.workbookPath,
         [&] { return document.WriteWorkbook(inputs.workbookPath, inputs.stationStep); });
  output(inputs.landXmlWanted, inputs.landXmlPath, [&] { return document.WriteLandXml(inputs.landXmlPath); });
  output(inputs.drawingWanted, inputs.drawingPath, [&] { return document.WriteDrawing(inputs.drawingPath); });
  output(inputs.planWanted, inputs.planPath,
         [&] { return document.WritePlan(inputs.planPath, inputs.planScale); });
  const std::string text = Format(window.LoadText(Message::Summary),
                                      {result.successCount, successList, result.failureCount, failureList});
  window.ShowBox(BoxKind::Information, text, window.GetTitle());
  return result;
}
