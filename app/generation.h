// SPDX-License-Identifier: GPL-3.0-or-later
// The generation run: read the input, build the alignment, write the
// outputs that are wanted and report them in one summary box.
#ifndef VELMARO_APP_GENERATION_H
#define VELMARO_APP_GENERATION_H

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/messages.h"

struct GenerationInputs {
  std::filesystem::path inputPath;
  std::filesystem::path axesPath;
  bool axesWanted = false;
  std::filesystem::path geoPath;
  bool geoWanted = false;
  // The further outputs, written after those two in this order: the curve
  // element table, the station coordinate table at every stationStep
  // metres, the workbook with both tables, the LandXML file, the CAD
  // drawing and the plan drawing at 1:planScale (0: the largest round
  // scale that fits).
  std::filesystem::path curvesPath;
  bool curvesWanted = false;
  std::filesystem::path stationsPath;
  bool stationsWanted = false;
  double stationStep = 20;
  std::filesystem::path workbookPath;
  bool workbookWanted = false;
  std::filesystem::path landXmlPath;
  bool landXmlWanted = false;
  std::filesystem::path drawingPath;
  bool drawingWanted = false;
  std::filesystem::path planPath;
  bool planWanted = false;
  std::int64_t planScale = 0;
};

struct GenerationResult {
  bool inputOk = false;  // false: Load, FitCurves or BuildElements failed
  int successCount = 0;
  int failureCount = 0;
};

// Runs one generation; every box goes through window.
GenerationResult RunGeneration(const GenerationInputs& inputs, CMainWindow& window);

// What the front ends need from the layers below.
// The N of a plan scale typed as 1:N, a whole number from 1 to 2147483647.
std::optional<std::int64_t> PlanScaleFromText(std::string_view text);
// The station step typed in text: a finite number of metres, at least
// 0.001 (the tables show three decimals), with or without a plus sign.
// The error is message 124 with the text.
std::optional<Error> StationStepFromText(const std::string& text, double& step);
// Whether the output at path exists already, as a file of any kind or a
// link, even one that leads nowhere.
bool OutputExists(const std::filesystem::path& path);
// A path as the UTF-8 text the console program works with; on Windows a
// lone surrogate, which no UTF-8 text can hold, becomes U+FFFD.
std::string ArgumentText(const std::filesystem::path& path);
// The value of SOURCE_DATE_EPOCH when it is set but is not a time that the
// outputs can be stamped with (whole seconds since 1970, up to the end of
// the year 9999); nothing when it is unset, empty or valid.
std::optional<std::string> MalformedSourceDateEpoch();

// The output paths of an input: its whole path with a suffix.
std::filesystem::path AxesPathFor(const std::filesystem::path& input);
std::filesystem::path GeoPathFor(const std::filesystem::path& input);
std::filesystem::path CurvesPathFor(const std::filesystem::path& input);
std::filesystem::path StationsPathFor(const std::filesystem::path& input);
std::filesystem::path WorkbookPathFor(const std::filesystem::path& input);
std::filesystem::path LandXmlPathFor(const std::filesystem::path& input);
std::filesystem::path DrawingPathFor(const std::filesystem::path& input);
std::filesystem::path PlanPathFor(const std::filesystem::path& input);

#endif
