// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/generation.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/alignment.h"
#include "base/files.h"
#include "base/run_files.h"
#include "output/time_stamp.h"
#include "plan/plan.h"
#include "tables/side_stakes.h"

GenerationInputs GenerationInputs::Beside(const std::filesystem::path& pointFile) {
  GenerationInputs inputs;
  inputs.Input(InputId::Points) = pointFile;
  for (const OutputKind& kind : Outputs()) inputs.Output(kind.id).path = OutputPath(kind.id, pointFile);
  return inputs;
}

std::optional<std::int64_t> PlanScaleFromText(std::string_view text) { return ParsePlanScale(text); }

std::string HalfWidthText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    // U+FF01 to U+FF5E are EF BC 81 to EF BD 9E: the ASCII characters
    // from U+0021 to U+007E less 0xFEE0. U+3000 is E3 80 80.
    if (i + 2 < text.size() && byte(0) == 0xEF && (byte(1) == 0xBC || byte(1) == 0xBD)) {
      const unsigned code = 0xFF00u + ((byte(1) & 0x03u) << 6) + (byte(2) & 0x3Fu);
      if (code >= 0xFF01 && code <= 0xFF5E) {
        out += static_cast<char>(code - 0xFEE0);
        i += 2;
        continue;
      }
    }
    if (i + 2 < text.size() && byte(0) == 0xE3 && byte(1) == 0x80 && byte(2) == 0x80) {
      out += ' ';
      i += 2;
      continue;
    }
    out += text[i];
  }
  return out;
}

std::optional<Error> StationStepFromText(const std::string& typed, double& step) {
  const std::string text = HalfWidthText(typed);
  // from_chars reads no plus sign; one is allowed before the digits alone.
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  double value = 0;
  const auto result = std::from_chars(first, last, value);
  if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value) || !(value >= 0.001))
    return Error{Message::BadStationStep, 0, 0, {}, {typed}};
  step = value;
  return std::nullopt;
}

std::optional<Error> SideOffsetsFromText(const std::string& text, std::vector<double>& offsets) {
  if (!OffsetsFromText(HalfWidthText(text), offsets)) return std::nullopt;
  return Error{Message::BadOffsets, 0, 0, {}, {text}};
}

std::string StationStepText(double step) {
  // Three decimals, as the tables show stations, without trailing zeros.
  std::string text = FixedText(step, 3);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

bool OutputExists(const std::filesystem::path& path) { return PathExists(path); }

std::string ArgumentText(const std::filesystem::path& path) { return PathText(path); }

std::optional<Error> SourceDateEpochError() {
  const char* value = std::getenv("SOURCE_DATE_EPOCH");
  if (!value || !*value || ParseSourceDateEpoch(value)) return std::nullopt;
  return Error{Message::BadSourceDateEpoch, 0, 0, {}, {Format("%lld", {static_cast<long long>(kLastStampSecond)}), value}};
}

namespace {

bool AnyWanted(const GenerationInputs& inputs, bool OutputKind::*property) {
  for (const OutputKind& kind : Outputs())
    if (kind.*property && inputs.Output(kind.id).wanted) return true;
  return false;
}

std::vector<std::filesystem::path> WantedOutputs(const GenerationInputs& inputs) {
  std::vector<std::filesystem::path> paths;
  for (const OutputRequest& output : inputs.outputs)
    if (output.wanted) paths.push_back(output.path);
  return paths;
}

// The inputs that are given.
std::vector<std::filesystem::path> GivenInputs(const GenerationInputs& inputs) {
  std::vector<std::filesystem::path> paths;
  for (const std::filesystem::path& path : inputs.inputs)
    if (!path.empty()) paths.push_back(path);
  return paths;
}

bool AnyWantedUse(const GenerationInputs& inputs, ProfileUse use) {
  for (const OutputKind& kind : Outputs())
    if (kind.profile == use && inputs.Output(kind.id).wanted) return true;
  return false;
}

// Whether the run reads the profile file: one is given and a wanted
// output makes use of it.
bool ReadsProfile(const GenerationInputs& inputs) {
  return !inputs.Input(InputId::Profile).empty() &&
         (AnyWantedUse(inputs, ProfileUse::Uses) || AnyWantedUse(inputs, ProfileUse::Needs));
}

// Reads every input that is given and builds the line from the points;
// false once one fails, after its box. The profile is read on the line,
// and its warnings look at the plan's spirals in the records as read.
bool ReadInputs(const GenerationInputs& inputs, CAlignment& document) {
  const bool profiled = ReadsProfile(inputs);
  if (!document.Load(inputs.Input(InputId::Points), profiled || AnyWanted(inputs, &OutputKind::needsTables)) ||
      !document.FitCurves() || !document.BuildElements())
    return false;
  return !profiled || document.LoadProfile(inputs.Input(InputId::Profile));
}

}  // namespace

GenerationResult RunGeneration(const GenerationInputs& inputs, CMainWindow& window) {
  GenerationResult result;
  CAlignment document(window);
  if (!ReadInputs(inputs, document)) return result;
  document.SetOut(inputs.sideOffsets, inputs.Input(InputId::Survey));
  // No output replaces an input of the run (or of its batch), nor is
  // written through a link to another output.
  std::optional<CInputFiles> alone;
  if (!inputs.batch) alone.emplace(GivenInputs(inputs));
  const CRunFiles files(inputs.batch ? *inputs.batch : *alone, WantedOutputs(inputs), inputs.replaceAppeared);
  result.inputOk = true;
  std::string successList, failureList;
  bool warned = false, profileWarned = false;
  for (const OutputKind& kind : Outputs()) {
    const OutputRequest& output = inputs.Output(kind.id);
    if (!output.wanted) continue;
    // The tables' warnings are told once, before the first file that
    // carries them.
    if (kind.carriesWarnings && !warned) {
      document.ReportWarnings();
      warned = true;
    }
    if (kind.carriesWarnings && kind.profile != ProfileUse::Ignores && !profileWarned) {
      document.ReportProfileWarnings();
      profileWarned = true;
    }
    const bool written =
        document.Output(output.path, [&] { return kind.write(document, output.path, inputs); });
    std::string& list = written ? successList : failureList;
    list += "\n>";
    list += ShownPath(output.path);
    ++(written ? result.successCount : result.failureCount);
  }
  const std::string text = Format(window.LoadText(Message::Summary),
                                  {result.successCount, successList, result.failureCount, failureList});
  window.ShowBox(BoxKind::Information, text, window.GetTitle());
  return result;
}
