// SPDX-License-Identifier: GPL-3.0-or-later
// The generation run: read the inputs, build the alignment, write the
// outputs that are wanted and report them in one summary box.
#ifndef VELMARO_APP_GENERATION_H
#define VELMARO_APP_GENERATION_H

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/messages.h"
#include "app/outputs.h"
#include "base/run_files.h"

// The input files of a run. The point file is always given; a further
// input is optional: it is read, with its own reader, errors and line
// numbers, only when its path is given and an output needs it. Survey is
// the file of surveyed points that the located table locates (and the
// workbook's sheet of it); a fault in it fails those alone. The profile
// file gives the line's grade change points (model/profile_file.h).
enum class InputId : std::size_t { Points, Survey, Profile };
inline constexpr std::size_t kInputCount = 3;

// The station table's step, in metres, when none is given.
inline constexpr double kDefaultStationStep = 20;

// One output of a run: where it goes and whether it is written.
struct OutputRequest {
  std::filesystem::path path;
  bool wanted = false;
};

struct GenerationInputs {
  // Indexed by InputId; an empty path is an input not given.
  std::array<std::filesystem::path, kInputCount> inputs;
  // Indexed by OutputId, in the order of the table of outputs.
  std::array<OutputRequest, kOutputCount> outputs;
  // Every input of the batch this run is one of (the console's files),
  // which no output of this run may replace; none: this run's inputs
  // alone.
  const CInputFiles* batch = nullptr;
  // Whether a new output whose name another program takes while the run
  // writes it replaces that file (the console's --overwrite), or fails.
  bool replaceAppeared = false;
  // The settings of the outputs: the step of the station table (and the
  // workbook's), the plan's scale 1:planScale and the profile sheet's
  // horizontal scale 1:profileScale (0: the largest round scale that
  // fits).
  double stationStep = kDefaultStationStep;
  std::int64_t planScale = 0;
  std::int64_t profileScale = 0;
  // The offsets of the side stakes, left negative (OffsetsFromText), when
  // the side stake table is asked for: the workbook then carries its sheet
  // and the curves their design warnings of stakes beyond a centre.
  std::vector<double> sideOffsets;

  const std::filesystem::path& Input(InputId id) const { return inputs[static_cast<std::size_t>(id)]; }
  std::filesystem::path& Input(InputId id) { return inputs[static_cast<std::size_t>(id)]; }
  const OutputRequest& Output(OutputId id) const { return outputs[static_cast<std::size_t>(id)]; }
  OutputRequest& Output(OutputId id) { return outputs[static_cast<std::size_t>(id)]; }
  // The point file, and every output at its path beside it, none wanted.
  static GenerationInputs Beside(const std::filesystem::path& pointFile);
};

struct GenerationResult {
  bool inputOk = false;  // false: an input could not be read, or FitCurves or BuildElements failed
  int successCount = 0;
  int failureCount = 0;
};

// Runs one generation; every box goes through window.
GenerationResult RunGeneration(const GenerationInputs& inputs, CMainWindow& window);

// What the front ends need from the layers below.
// The N of a plan scale typed as 1:N, a whole number from 1 to 2147483647.
std::optional<std::int64_t> PlanScaleFromText(std::string_view text);
// The text with the full-width forms that Chinese input methods type
// (２０, ０．５, ＋, －, the full-width comma, the ideographic space) as
// their ASCII characters; everything else as it is.
std::string HalfWidthText(const std::string& text);
// The station step typed in text: a finite number of metres, at least
// 0.001 (the tables show three decimals), with or without a plus sign,
// in ASCII or full-width characters (HalfWidthText). The error is
// Message::BadStationStep with the text as typed.
std::optional<Error> StationStepFromText(const std::string& text, double& step);
// The offsets of the side stakes typed as a comma-separated list of
// metres, in ASCII or full-width characters; the error is
// Message::BadOffsets with the text as typed.
std::optional<Error> SideOffsetsFromText(const std::string& text, std::vector<double>& offsets);
// The offsets the dialog shows before any is typed.
inline constexpr const char* kDefaultSideOffsets = "-5,5";
// The station step as the dialog and --help show it: 20 as "20", 0.5 as
// "0.5", to the millimetre.
std::string StationStepText(double step);
// Whether the output at path exists already, as a file of any kind or a
// link, even one that leads nowhere.
bool OutputExists(const std::filesystem::path& path);
// A path as the UTF-8 text the console program works with; on Windows a
// lone surrogate, which no UTF-8 text can hold, becomes U+FFFD.
std::string ArgumentText(const std::filesystem::path& path);
// Message::BadSourceDateEpoch with the value of SOURCE_DATE_EPOCH when it
// is set but is not a time that the outputs can be stamped with (whole
// seconds since 1970, up to the end of the year 9999); nothing when it is
// unset, empty or valid.
std::optional<Error> SourceDateEpochError();

#endif
