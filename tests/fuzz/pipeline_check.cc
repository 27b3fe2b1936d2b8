// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fuzz/pipeline_check.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <cstdio>
#include <vector>

#include "app/generation.h"
#include "app/messages.h"
#include "geometry/elements.h"
#include "app/alignment.h"
#include "plan/drawing.h"
#include "base/files.h"
#include "tests/fuzz/output_checks.h"
#include "tests/recording_window.h"
#include "tests/test_support.h"

namespace {

const char kPlaceholder[] = "placeholder: must survive every failed run\r\n";

// The number standing at text[pos...] followed by suffix, when text is
// exactly prefix, digits, suffix.
bool MatchNumbered(const std::string& text, const std::string& prefix, const std::string& suffix,
                   long long& number) {
  if (text.size() <= prefix.size() + suffix.size()) return false;
  if (text.compare(0, prefix.size(), prefix) != 0) return false;
  if (text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
  const std::string digits = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
  if (digits.empty() || digits.size() > 12) return false;
  number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  return true;
}

// Splits a pattern with one %d into the text before and after it.
void SplitAtNumber(const std::string& pattern, std::string& before, std::string& after) {
  const size_t at = pattern.find("%d");
  before = pattern.substr(0, at);
  after = pattern.substr(at + 2);
}

// Whether text is an error box the document could have shown for this
// input: the open failure, a faulty line within the file (the line where
// Load stopped), or a fitting or tangent failure at a number that exists.
std::string CheckErrorText(const std::string& text, const CAlignment& document,
                           const std::filesystem::path& inputPath, long long physicalLines) {
  if (text == CatalogueText(Message::OpenFailed) + "：" + PathText(inputPath)) return "";
  if (text == CatalogueText(Message::NoPoints) || text == CatalogueText(Message::SinglePoint)) return "";
  std::string before, after;
  long long number = 0;
  SplitAtNumber(CatalogueText(Message::FaultyLine), before, after);
  const size_t cut = before.find("%s");
  for (int cause : {Message::BadKeyword, Message::NoData, Message::BadCoordinates, Message::SurplusData,
                    Message::BadStation, Message::EquationOutsideLine, Message::EquationOutOfOrder,
                    Message::EquationAmbiguous, Message::EquationBeforeStart, Message::StationPrefixMismatch,
                    Message::BadEquation}) {
    const std::string prefix = before.substr(0, cut) + CatalogueText(cause) + before.substr(cut + 2);
    if (MatchNumbered(text, prefix, after, number)) {
      if (number < 1 || number > physicalLines) return "line number outside the file: " + text;
      // An equation beyond the end of the line is refused once the
      // elements, and with them the line's length, are built.
      const bool afterBuild = cause == Message::EquationOutsideLine && !document.elements.empty();
      if (!afterBuild && number != document.lineCount)
        return "line number is not where Load stopped: " + text;
      return "";
    }
  }
  const long long points = static_cast<long long>(document.points.size());
  SplitAtNumber(CatalogueText(Message::CornerWithoutSolution), before, after);
  if (MatchNumbered(text, before, after, number)) {
    if (number < 1 || number > points - 2) return "no such intersection point: " + text;
    return "";
  }
  SplitAtNumber(CatalogueText(Message::TangentWithoutSolution), before, after);
  if (MatchNumbered(text, before, after, number)) {
    if (number < 1 || number > points - 1) return "no such tangent: " + text;
    return "";
  }
  return "error box in no known form: " + text;
}

// Splits bytes into lines at CR LF after checking that every character is
// printable ASCII, that CR and LF only come as a pair and that the text
// ends with one. Returns the first fault, or "".
std::string SplitCrLf(const std::string& bytes, std::vector<std::string>& lines) {
  if (bytes.empty()) return "file is empty";
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r') {
      if (i + 1 == bytes.size() || bytes[i + 1] != '\n')
        return "CR without LF at byte " + std::to_string(i);
      lines.push_back(bytes.substr(start, i - start));
      start = i + 2;
      ++i;
    } else if (c == '\n') {
      return "LF without CR at byte " + std::to_string(i);
    } else if (c < 0x20 || c > 0x7E) {
      return "byte " + std::to_string(c) + " at " + std::to_string(i) + " is not printable ASCII";
    }
  }
  if (start != bytes.size()) return "last line has no CR LF";
  std::string lower = bytes;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower.find("nan") != std::string::npos) return "holds \"nan\"";
  if (lower.find("inf") != std::string::npos) return "holds \"inf\"";
  return "";
}

std::string CheckAxes(const std::string& bytes, size_t elementCount) {
  std::vector<std::string> lines;
  std::string fault = SplitCrLf(bytes, lines);
  if (!fault.empty()) return fault;
  if (lines[0] != "1 " + std::to_string(elementCount))
    return "line 1 is \"" + lines[0] + "\" for " + std::to_string(elementCount) + " elements";
  if (lines.size() != elementCount + 2)
    return std::to_string(lines.size()) + " lines for " + std::to_string(elementCount) +
           " elements";
  return "";
}

std::string CheckGeopak(const std::string& bytes, size_t pieceCount) {
  std::vector<std::string> lines;
  std::string fault = SplitCrLf(bytes, lines);
  if (!fault.empty()) return fault;
  if (lines.size() != 2 * pieceCount + 1)
    return std::to_string(lines.size()) + " lines for " + std::to_string(pieceCount) + " pieces";
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const char* tag = i % 2 == 0 ? "HP" : "EL";
    if (lines[i].compare(0, 2, tag) != 0 || lines[i].compare(0, 3, "LHP") == 0)
      return "line " + std::to_string(i + 1) + " is not a " + tag + " record";
  }
  if (lines.back().compare(0, 3, "LHP") != 0) return "last line is not the LHP record";
  return "";
}

// Pieces of the Geopak file: every line, every arc and every spiral.
size_t PieceCount(const CAlignment& document) {
  size_t pieces = 0;
  for (const auto& element : document.elements) {
    if (element->GetType() == UnitType::Line) {
      ++pieces;
    } else if (element->GetType() == UnitType::Curve) {
      const CUnitCurve& curve = static_cast<const CUnitCurve&>(*element);
      pieces += 1 + (SpiralIsWritten(curve.lengthIn) ? 1 : 0) + (SpiralIsWritten(curve.lengthOut) ? 1 : 0);
    }
  }
  return pieces;
}

// The outputs of a run in the summary's order, with whether each was
// written; the ones that may fail for a line that is built are named.
struct Output {
  std::filesystem::path path;
  bool mayFail;  // the plan: a line too large for any scale, say
};

// The texts an output's error box may hold: the out-of-memory text, or a
// catalogue text of the plan with its args filled in, up to its first
// argument.
bool IsOutputErrorText(const std::string& text) {
  if (text == CatalogueText(Message::OutOfMemory)) return true;
  for (int id : {Message::PlanNotFinite, Message::PlanTooLarge, Message::PlanNoScaleFits}) {
    const std::string pattern = CatalogueText(id);
    const std::string start = pattern.substr(0, pattern.find("%s"));
    if (text.compare(0, start.size(), start) == 0) return true;
  }
  return false;
}

// The station table of a file that numbers its stations has the columns
// 备注 and 累距 (the distance from the start) after 点名; its station
// equations are rows named 断链, their 桩号 BACK=AHEAD.
constexpr size_t kNumberedColumns = 8, kName = 5, kDistance = 7;
bool Numbered(const CsvRows& stations) { return !stations.empty() && stations[0].size() == kNumberedColumns; }
bool HasEquations(const CsvRows& stations) {
  return Numbered(stations) &&
         std::any_of(stations.begin(), stations.end(), [](const auto& row) { return row[kName] == "断链"; });
}

// The distance from the start of a numbered table's row.
bool RowDistance(const std::vector<std::string>& row, double& distance) {
  const std::string& text = row[kDistance];
  const auto read = std::from_chars(text.data(), text.data() + text.size(), distance);
  return read.ec == std::errc() && read.ptr == text.data() + text.size();
}

// Stations that fall along the line: within each row of the curve table
// the main points in order (unless an equation, which may lie on a curve,
// renumbers the line); in the station table the distances from the start
// rise and each station text reads as one. Returns the fault or "".
std::string CheckStations(const CsvRows& curves, const CsvRows& stations) {
  if (Numbered(stations)) {
    double last = -HUGE_VAL, at = 0;
    for (const auto& row : stations) {
      if (row[kName] != "断链" && !StationMetres(row[0], at)) return "station table: station \"" + row[0] + "\"";
      if (!RowDistance(row, at)) return "station table: 累距 \"" + row[kDistance] + "\"";
      if (at < last) return "station table: " + row[0] + " after a later station";
      last = at;
    }
    if (HasEquations(stations)) return "";
  }
  // ZH, HY, YH, HZ, and QZ (half the curve's length after ZH, so within
  // the entry spiral when that is the longer one) between ZH and HZ.
  constexpr size_t kZh = 15, kHy = 16, kQz = 17, kYh = 18, kHz = 19;
  for (const auto& row : curves) {
    if (row.size() <= kHz || row[kZh].empty()) continue;
    double at[kHz + 1] = {};
    for (size_t column = kZh; column <= kHz; ++column)
      if (!StationMetres(row[column], at[column])) return "curve table: station \"" + row[column] + "\"";
    // The texts' rounding, or at stations far beyond any railway (a
    // tangent of 1e18 m that the rules build between two nearly
    // parallel circles) the doubles' own spacing there.
    const double slack = std::max(0.0005, std::fabs(at[kHz]) * 1e-14);
    if (at[kHy] < at[kZh] - slack || at[kYh] < at[kHy] - slack || at[kHz] < at[kYh] - slack ||
        at[kQz] < at[kZh] - slack || at[kQz] > at[kHz] + slack)
      return "curve table: " + row[0] + "'s main points out of order";
  }
  if (Numbered(stations)) return "";
  double last = -HUGE_VAL, at = 0;
  for (const auto& row : stations) {
    if (!StationMetres(row[0], at)) return "station table: station \"" + row[0] + "\"";
    if (at < last) return "station table: " + row[0] + " after a later station";
    last = at;
  }
  return "";
}

// The total length agrees between the axes file, the two tables and
// LandXML, each within its rounding.
std::string CheckLengths(double axes, size_t elements, const CsvRows& curves, const CsvRows& stations,
                         double landXml) {
  double curvesEnd = 0, stationsEnd = 0;
  if (curves.empty() || !StationMetres(curves.back()[3], curvesEnd)) return "curve table: no ZD station";
  if (stations.empty() || !StationMetres(stations.back()[0], stationsEnd)) return "station table: no end";
  // A numbered line's length is the last row's distance from the start;
  // both tables name its end with the same station.
  if (Numbered(stations)) {
    if (curves.back()[3] != stations.back()[0])
      return "curve table ends at " + curves.back()[3] + ", the station table at " + stations.back()[0];
    if (!RowDistance(stations.back(), stationsEnd)) return "station table: no end";
    curvesEnd = stationsEnd;
  }
  const double tolerance = 0.001 + 0.0001 * static_cast<double>(elements) + std::fabs(landXml) * 1e-9;
  for (auto [name, length] : {std::pair{"curve table", curvesEnd}, {"station table", stationsEnd},
                              {"LandXML", landXml}}) {
    if (!(std::fabs(length - axes) <= tolerance))
      return std::string(name) + " ends at " + std::to_string(length) + ", the axes file at " +
             std::to_string(axes);
  }
  return "";
}

// LandXML's text without the one INF it writes on purpose: the radius of a
// spiral's end on a straight.
std::string WithoutInfiniteRadii(std::string text) {
  for (const char* attribute : {"radiusStart=\"INF\"", "radiusEnd=\"INF\""}) {
    const std::string name(attribute);
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at)) text.erase(at, name.size());
  }
  return text;
}

// The drawing's layers as its bytes name them.
std::vector<std::string> DrawingLayers() {
  std::vector<std::string> names;
  for (const DrawingLayer& layer : kDrawingLayers) names.emplace_back(layer.gbk);
  return names;
}

// The workbook and the drawing, each on its own.
std::string CheckWorkbookAndDrawing(const GenerationInputs& inputs, const std::set<std::filesystem::path>& written) {
  std::string fault;
  if (written.count(inputs.Output(OutputId::Workbook).path) &&
      !(fault = CheckWorkbook(ReadBytes(inputs.Output(OutputId::Workbook).path))).empty())
    return "workbook: " + fault;
  if (written.count(inputs.Output(OutputId::Drawing).path) &&
      !(fault = CheckDrawing(ReadBytes(inputs.Output(OutputId::Drawing).path), DrawingLayers())).empty())
    return "drawing: " + fault;
  return "";
}

// The further outputs' bytes, each on its own and against each other.
std::string CheckFurtherOutputs(const GenerationInputs& inputs, const std::set<std::filesystem::path>& written,
                                size_t elements) {
  CsvRows curves, stations;
  std::string fault;
  const bool curvesWritten = written.count(inputs.Output(OutputId::Curves).path),
             stationsWritten = written.count(inputs.Output(OutputId::Stations).path);
  const bool landXmlWritten = written.count(inputs.Output(OutputId::LandXml).path);
  if (curvesWritten && !(fault = CheckCsv(ReadBytes(inputs.Output(OutputId::Curves).path), curves)).empty())
    return "curve table: " + fault;
  if (stationsWritten && !(fault = CheckCsv(ReadBytes(inputs.Output(OutputId::Stations).path), stations)).empty())
    return "station table: " + fault;
  const std::string landXml = landXmlWritten ? ReadBytes(inputs.Output(OutputId::LandXml).path) : std::string();
  if (landXmlWritten) {
    if (!(fault = CheckFinite(WithoutInfiniteRadii(landXml))).empty() || !(fault = CheckXml(landXml, true)).empty())
      return "LandXML: " + fault;
  }
  if (written.count(inputs.Output(OutputId::Plan).path)) {
    const std::string svg = ReadBytes(inputs.Output(OutputId::Plan).path);
    if (!(fault = CheckFinite(svg)).empty() || !(fault = CheckXml(svg, false)).empty()) return "plan: " + fault;
  }
  if (!(fault = CheckWorkbookAndDrawing(inputs, written)).empty()) return fault;
  if (!(fault = CheckStations(curves, stations)).empty()) return fault;
  if (!curvesWritten || !stationsWritten || !landXmlWritten) return "";
  return CheckLengths(AxesLength(ReadBytes(inputs.Output(OutputId::Axes).path)), elements, curves, stations,
                      LandXmlLength(landXml));
}

}  // namespace

std::string CheckPipeline(const std::string& input, const std::filesystem::path& workDir) {
  GenerationInputs inputs = GenerationInputs::Beside(workDir / "input.txt");
  const std::filesystem::path& inputPath = inputs.Input(InputId::Points);
  for (OutputId id : {OutputId::Axes, OutputId::Geopak, OutputId::Curves, OutputId::Stations, OutputId::LandXml,
                      OutputId::Plan})
    inputs.Output(id).wanted = true;
  // In the order of the run; the workbook and the drawing are wanted for
  // small lines alone (below), as the sanitizers make them slow.
  const std::vector<Output> all = {
      {inputs.Output(OutputId::Axes).path, false},     {inputs.Output(OutputId::Geopak).path, false},
      {inputs.Output(OutputId::Curves).path, false},   {inputs.Output(OutputId::Stations).path, false},
      {inputs.Output(OutputId::Workbook).path, false}, {inputs.Output(OutputId::LandXml).path, false},
      {inputs.Output(OutputId::Drawing).path, false},  {inputs.Output(OutputId::Plan).path, true}};
  if (!WriteFile(inputPath, input)) return "cannot prepare the files in " + workDir.string();
  for (const Output& output : all)
    if (!WriteFile(output.path, kPlaceholder)) return "cannot prepare the files in " + workDir.string();
  long long physicalLines = 1;
  for (char c : input)
    if (c == '\n') ++physicalLines;

  // The document stages alone, to learn the element list the files must
  // match.
  CRecordingWindow stages;
  stages.answer = kIdNo;
  CAlignment document(stages);
  const bool built = document.Load(inputPath) && document.FitCurves() && document.BuildElements();
  const std::vector<RecordedBox> stageBoxes = stages.boxes;
  if (built != stageBoxes.empty())
    return built ? "a stage that succeeded showed a box" : "a stage failed without a box";
  if (stageBoxes.size() > 1) return "the stages showed more than one box";
  if (built) {
    // About 500 stations whatever the line's length, so that a long line
    // stays quick.
    const std::filesystem::path probe = workDir / "length.axes";
    if (document.WriteAxes(probe)) return "the axes file of the stages cannot be written";
    const double length = AxesLength(ReadBytes(probe));
    inputs.stationStep = std::max(20.0, length / 500);
    // Small: a few hundred stations and ticks, a few thousand points on
    // the spirals.
    const bool small = length <= 20000 && document.elements.size() <= 60;
    inputs.Output(OutputId::Workbook).wanted = inputs.Output(OutputId::Drawing).wanted = small;
  }
  std::vector<Output> outputs;
  for (const Output& output : all) {
    const bool further =
        output.path == inputs.Output(OutputId::Workbook).path || output.path == inputs.Output(OutputId::Drawing).path;
    if (!further || inputs.Output(OutputId::Workbook).wanted) outputs.push_back(output);
  }

  // The generation run itself.
  CRecordingWindow recorder;
  recorder.answer = kIdNo;
  const GenerationResult result = RunGeneration(inputs, recorder);
  if (recorder.boxes.empty()) return "the run showed no box";
  const RecordedBox& box = recorder.boxes.back();

  if (!built) {
    if (recorder.boxes.size() != 1) return "the run showed " + std::to_string(recorder.boxes.size()) + " boxes";
    if (box.kind != BoxKind::Error) return "input failed but the run showed no error box";
    if (box.text != stageBoxes.front().text) return "the run and the stages disagree: " + box.text;
    if (result.inputOk) return "the run reports its input as read after an error box";
    std::string fault = CheckErrorText(box.text, document, inputPath, physicalLines);
    if (!fault.empty()) return fault;
    for (const Output& output : all)
      if (ReadBytes(output.path) != kPlaceholder) return PathText(output.path) + " changed after an error";
    return "";
  }

  // One error box or none for each output, before the summary; a failed
  // output keeps its file as it was.
  if (box.kind != BoxKind::Information) return "input was built but the run showed: " + box.text;
  std::set<std::filesystem::path> written;
  std::string writtenList, failedList;
  int failures = 0;
  for (const Output& output : all) {
    const bool wanted =
        std::any_of(outputs.begin(), outputs.end(), [&](const Output& o) { return o.path == output.path; });
    if (!wanted && ReadBytes(output.path) != kPlaceholder) return PathText(output.path) + " written unasked";
  }
  for (const Output& output : outputs) {
    const bool ok = ReadBytes(output.path) != kPlaceholder;
    if (!ok && !output.mayFail) return PathText(output.path) + " was not written";
    if (ok) written.insert(output.path);
    (ok ? writtenList : failedList) += "\n>" + PathText(output.path);
    failures += ok ? 0 : 1;
  }
  if (recorder.boxes.size() - 1 > static_cast<size_t>(failures))
    return std::to_string(recorder.boxes.size() - 1) + " error boxes for " + std::to_string(failures) +
           " failed outputs";
  for (size_t i = 0; i + 1 < recorder.boxes.size(); ++i)
    if (recorder.boxes[i].kind != BoxKind::Error || !IsOutputErrorText(recorder.boxes[i].text))
      return "an output's box in no known form: " + recorder.boxes[i].text;
  const std::string summary = Format(CatalogueText(Message::Summary), {static_cast<int>(outputs.size()) - failures, writtenList,
                                                          failures, failedList});
  if (box.text != summary) return "unexpected summary: " + box.text;
  std::string fault = CheckAxes(ReadBytes(inputs.Output(OutputId::Axes).path), document.elements.size());
  if (!fault.empty()) return "axes file: " + fault;
  fault = CheckGeopak(ReadBytes(inputs.Output(OutputId::Geopak).path), PieceCount(document));
  if (!fault.empty()) return "Geopak file: " + fault;
  return CheckFurtherOutputs(inputs, written, document.elements.size());
}
