#include "tests/fuzz/pipeline_check.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/generation.h"
#include "app/messages.h"
#include "geometry/elements.h"
#include "app/alignment.h"
#include "base/files.h"

namespace {

const char kPlaceholder[] = "placeholder: must survive every failed run\r\n";

struct Box {
  BoxKind kind;
  std::string text;
};

// Stands in for the main window and records every box.
class BoxRecorder : public CMainWindow {
 public:
  BoxRecorder() = default;
  BoxRecorder(const BoxRecorder&) = delete;
  BoxRecorder& operator=(const BoxRecorder&) = delete;

  std::string GetTitle() const override { return "Velmaro"; }
  int ShowBox(BoxKind kind, const std::string& text, const std::string&) override {
    boxes.push_back({kind, text});
    return kind == BoxKind::Question ? kIdNo : kIdOk;
  }

  std::vector<Box> boxes;
};

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
  if (text == CatalogueText(106) + "：" + PathText(inputPath)) return "";
  if (text == CatalogueText(104) || text == CatalogueText(108)) return "";
  std::string before, after;
  long long number = 0;
  SplitAtNumber(CatalogueText(107), before, after);
  const size_t cut = before.find("%s");
  for (int cause : {101, 102, 103, 105}) {
    const std::string prefix = before.substr(0, cut) + CatalogueText(cause) + before.substr(cut + 2);
    if (MatchNumbered(text, prefix, after, number)) {
      if (number < 1 || number > physicalLines) return "line number outside the file: " + text;
      if (number != document.lineCount) return "line number is not where Load stopped: " + text;
      return "";
    }
  }
  const long long points = static_cast<long long>(document.points.size());
  SplitAtNumber(CatalogueText(109), before, after);
  if (MatchNumbered(text, before, after, number)) {
    if (number < 1 || number > points - 2) return "no such intersection point: " + text;
    return "";
  }
  SplitAtNumber(CatalogueText(110), before, after);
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
      pieces += 1 + (curve.lengthIn > 1e-6 ? 1 : 0) + (curve.lengthOut > 1e-6 ? 1 : 0);
    }
  }
  return pieces;
}

}  // namespace

std::string CheckPipeline(const std::string& input, const std::filesystem::path& workDir) {
  GenerationInputs inputs;
  inputs.inputPath = workDir / "input.txt";
  inputs.axesPath = AxesPathFor(inputs.inputPath);
  inputs.geoPath = GeoPathFor(inputs.inputPath);
  inputs.axesWanted = true;
  inputs.geoWanted = true;
  if (!WriteFile(inputs.inputPath, input) || !WriteFile(inputs.axesPath, kPlaceholder) ||
      !WriteFile(inputs.geoPath, kPlaceholder))
    return "cannot prepare the files in " + workDir.string();
  long long physicalLines = 1;
  for (char c : input)
    if (c == '\n') ++physicalLines;

  // The document stages alone, to learn the element list the files must
  // match.
  BoxRecorder stages;
  CAlignment document(stages);
  bool built = false;
  std::vector<Box> stageBoxes;
  {
    built = document.Load(inputs.inputPath) && document.FitCurves() && document.BuildElements();
    stageBoxes = stages.boxes;
  }
  if (built != stageBoxes.empty())
    return built ? "a stage that succeeded showed a box" : "a stage failed without a box";
  if (stageBoxes.size() > 1) return "the stages showed more than one box";

  // The generation run itself.
  BoxRecorder recorder;
  const GenerationResult result = RunGeneration(inputs, recorder);
  if (recorder.boxes.size() != 1)
    return "the run showed " + std::to_string(recorder.boxes.size()) + " boxes";
  const Box& box = recorder.boxes.front();

  if (!built) {
    if (box.kind != BoxKind::Error) return "input failed but the run showed no error box";
    if (box.text != stageBoxes.front().text) return "the run and the stages disagree: " + box.text;
    if (result.inputOk) return "the run reports its input as read after an error box";
    std::string fault = CheckErrorText(box.text, document, inputs.inputPath, physicalLines);
    if (!fault.empty()) return fault;
    if (ReadFile(inputs.axesPath) != kPlaceholder) return "the axes file changed after an error";
    if (ReadFile(inputs.geoPath) != kPlaceholder) return "the Geopak file changed after an error";
    return "";
  }

  if (box.kind != BoxKind::Information) return "input was built but the run showed: " + box.text;
  const std::string summary =
      Format(CatalogueText(111), {2, "\n>" + PathText(inputs.axesPath) + "\n>" +
                                             PathText(inputs.geoPath),
                                      0, ""});
  if (box.text != summary) return "unexpected summary: " + box.text;
  std::string fault = CheckAxes(ReadFile(inputs.axesPath), document.elements.size());
  if (!fault.empty()) return "axes file: " + fault;
  fault = CheckGeopak(ReadFile(inputs.geoPath), PieceCount(document));
  if (!fault.empty()) return "Geopak file: " + fault;
  return "";
}
