// The generation run: read the input, build the alignment, write the
// outputs that are wanted and report them in one summary box.
#ifndef VELMARO_APP_GENERATION_H
#define VELMARO_APP_GENERATION_H

#include <filesystem>

#include "app/messages.h"

struct GenerationInputs {
  std::filesystem::path inputPath;
  std::filesystem::path axesPath;
  bool axesWanted = false;
  std::filesystem::path geoPath;
  bool geoWanted = false;
};

struct GenerationResult {
  bool inputOk = false;  // false: Load, FitCurves or BuildElements failed
  int successCount = 0;
  int failureCount = 0;
};

// Runs one generation; every box goes through window.
GenerationResult RunGeneration(const GenerationInputs& inputs, CMainWindow& window);

// The two output paths of an input: its whole path with a suffix.
std::filesystem::path AxesPathFor(const std::filesystem::path& input);
std::filesystem::path GeoPathFor(const std::filesystem::path& input);

// Whether anything is at the output's path (a file of any kind or mode, a
// folder, a link); nothing is opened to find out.
bool FileExists(const std::filesystem::path& path);

#endif
