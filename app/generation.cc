#include "app/generation.h"

#include "app/alignment.h"
#include "base/files.h"

namespace {

std::filesystem::path WithSuffix(const std::filesystem::path& input, const char* suffix) {
  std::filesystem::path result = input;
  result += suffix;
  return result;
}

}  // namespace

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
    list += PathText(path);
    ++(written ? result.successCount : result.failureCount);
  };
  if (inputs.axesWanted) record(document.WriteAxes(inputs.axesPath), inputs.axesPath);
  if (inputs.geoWanted) record(document.WriteGeopak(inputs.geoPath), inputs.geoPath);
  // The tables' warnings are told once, before the files that carry them.
  if (inputs.curvesWanted || inputs.stationsWanted || inputs.workbookWanted) document.ReportWarnings();
  if (inputs.curvesWanted) record(document.WriteCurves(inputs.curvesPath), inputs.curvesPath);
  if (inputs.stationsWanted)
    record(document.WriteStations(inputs.stationsPath, inputs.stationStep), inputs.stationsPath);
  if (inputs.workbookWanted)
    record(document.WriteWorkbook(inputs.workbookPath, inputs.stationStep), inputs.workbookPath);
  if (inputs.landXmlWanted) record(document.WriteLandXml(inputs.landXmlPath), inputs.landXmlPath);
  if (inputs.drawingWanted) record(document.WriteDrawing(inputs.drawingPath), inputs.drawingPath);
  if (inputs.planWanted) record(document.WritePlan(inputs.planPath, inputs.planScale), inputs.planPath);
  const std::string text = Format(window.LoadText(Message::Summary),
                                      {result.successCount, successList, result.failureCount, failureList});
  window.ShowBox(BoxKind::Information, text, window.GetTitle());
  return result;
}
