// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/outputs.h"

#include "app/alignment.h"
#include "app/generation.h"

namespace {

using Path = std::filesystem::path;

// One row per output. To add an output: its writer (in output/, tables/ or
// plan/, with an operation of CAlignment where it needs the document's
// state), one row here with its usage text in app/messages.inc, and its
// check box in res/velmaro.rc.
constexpr OutputKind kOutputs[kOutputCount] = {
    {OutputId::Axes, ".axes", "--no-axes", true, Message::UsageAxes, "", false, false, false, ProfileUse::Ignores,
     [](CAlignment& document, const Path& path, const GenerationInputs&) { return document.WriteAxes(path); }},
    {OutputId::Geopak, ".geo", "--no-geo", true, Message::UsageGeopak, "", false, false, false, ProfileUse::Ignores,
     [](CAlignment& document, const Path& path, const GenerationInputs&) { return document.WriteGeopak(path); }},
    {OutputId::Curves, ".curves.csv", "--curves", false, Message::UsageCurves, "曲线要素表 (.curves.csv)", true,
     true, false, ProfileUse::Ignores,
     [](CAlignment& document, const Path& path, const GenerationInputs&) { return document.WriteCurves(path); }},
    {OutputId::Stations, ".stations.csv", "--stations", false, Message::UsageStations,
     "逐桩坐标表 (.stations.csv)", true, true, false, ProfileUse::Uses,
     [](CAlignment& document, const Path& path, const GenerationInputs& inputs) {
       // The lambda captures nothing, which is what lets it convert to the plain function pointer
       // in OutputKind::write. Whatever changes from run to run must therefore reach it through
       // the document or inputs.
       return document.WriteStations(path, inputs.stationStep);
     }},
    {OutputId::Sides, ".sides.csv", "--sides", false, Message::UsageSides, "中边桩坐标表 (.sides.csv)", true, true,
     false, ProfileUse::Uses,
     [](CAlignment& document, const Path& path, const GenerationInputs& inputs) {
       // The same step as the station table and the workbook get, so these tables agree on it
       // within a run.
       return document.WriteSides(path, inputs.stationStep);
     }},
    {OutputId::VerticalCurves, ".vcurves.csv", "--vcurves", false, Message::UsageVerticalCurves,
     "竖曲线要素表 (.vcurves.csv)", true, true, false, ProfileUse::Needs,
     [](CAlignment& document, const Path& path, const GenerationInputs&) {
       return document.WriteVerticalCurves(path);
     }},
    {OutputId::Located, ".located.csv", "--locate", false, Message::UsageLocated, "坐标反算表 (.located.csv)", true,
     false, false, ProfileUse::Uses,
     [](CAlignment& document, const Path& path, const GenerationInputs&) { return document.WriteLocated(path); }},
    {OutputId::Workbook, ".xlsx", "--xlsx", false, Message::UsageWorkbook, "Excel 工作簿 (.xlsx)", true, true, true,
     ProfileUse::Uses,
     [](CAlignment& document, const Path& path, const GenerationInputs& inputs) {
       // The one row with needsTables, carriesWarnings and stamped all set.
       return document.WriteWorkbook(path, inputs.stationStep);
     }},
    {OutputId::LandXml, ".xml", "--landxml", false, Message::UsageLandXml, "LandXML (.xml)", false, false, true,
     ProfileUse::Uses,
     [](CAlignment& document, const Path& path, const GenerationInputs&) { return document.WriteLandXml(path); }},
    {OutputId::Drawing, ".dxf", "--dxf", false, Message::UsageDrawing, "CAD 图 (.dxf)", true, false, true,
     ProfileUse::Uses,
     [](CAlignment& document, const Path& path, const GenerationInputs&) { return document.WriteDrawing(path); }},
    {OutputId::Plan, ".svg", "--plan", false, Message::UsagePlan, "平面图 (.svg)", true, false, false,
     ProfileUse::Ignores,
     [](CAlignment& document, const Path& path, const GenerationInputs& inputs) {
       // The plan and the profile sheet each have a scale of their own in inputs, so setting one
       // leaves the other alone.
       return document.WritePlan(path, inputs.planScale);
     }},
    {OutputId::ProfileSheet, ".profile.svg", "--profile-plan", false, Message::UsageProfileSheet,
     "纵断面图 (.profile.svg)", true, false, false, ProfileUse::Needs,
     [](CAlignment& document, const Path& path, const GenerationInputs& inputs) {
       return document.WriteProfileSheet(path, inputs.profileScale);
     }},
};

// Each row stands at the place of its id.
constexpr bool InIdOrder() {
  // Also catches a forgotten row: when kOutputCount is raised without one, the last element is
  // zero-filled, its id reads as Axes (0), and that differs from its place.
  for (std::size_t i = 0; i < kOutputCount; ++i)
    if (static_cast<std::size_t>(kOutputs[i].id) != i) return false;
  return true;
}
// Checked while compiling, because OutputOf and BoxLabel index by id without looking at the row
// they reach. A row moved out of place stops the build.
static_assert(InIdOrder(), "the table of outputs is indexed by OutputId");

// The access key of each box, a letter of its text that no other control
// of the dialog uses; none for the boxes without a text.
constexpr char kBoxKeys[kOutputCount] = {0, 0, 'c', 's', 'i', 'v', 'o', 'E', 'L', 'd', 'g', 'p'};

}  // namespace

std::string BoxLabel(const OutputKind& kind) {
  std::string text = kind.boxText;
  // kBoxKeys is matched to the outputs by place alone, and the assertion above does not cover it,
  // so a change to the order of OutputId must be made there too.
  const char key = kBoxKeys[static_cast<std::size_t>(kind.id)];
  // The search minds case and takes the first match: 'd' passes over the D of "CAD 图 (.dxf)" and
  // gives "CAD 图 (.&dxf)", while 'i' gives "(.s&ides.csv)" in the label of the side table.
  const std::size_t at = key ? text.find(key) : std::string::npos;
  // A key of 0, or one that the text lacks, leaves the label unmarked; inserting at npos would
  // throw.
  if (at != std::string::npos) text.insert(at, "&");
  return text;
}

// Returning a reference to the array keeps its length in the type, so callers can use a
// range-based for over it.
const OutputKind (&Outputs())[kOutputCount] { return kOutputs; }

// There is no range check: id must be one of the enumerators.
const OutputKind& OutputOf(OutputId id) { return kOutputs[static_cast<std::size_t>(id)]; }

std::filesystem::path OutputPath(OutputId id, const std::filesystem::path& pointFile) {
  std::filesystem::path result = pointFile;
  // += joins the suffix to the file name with no separator, where /= would start a new path
  // component, and the old extension stays: "data/a.txt" gives "data/a.txt.stations.csv" for
  // Stations. Inputs that differ only in extension thus get separate outputs.
  result += OutputOf(id).suffix;
  return result;
}
