// SPDX-License-Identifier: GPL-3.0-or-later
// velmaro: the command-line build, on Linux and as velmaro-cli.exe on
// Windows. One generation run per input file.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

#include "app/generation.h"
#include "app/messages.h"
#include "app/version.h"
#include "console/console_window.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

const char kUsage[] =
    "Usage: velmaro [options] FILE...\n"
    "Builds the horizontal alignment of a railway line from a file of\n"
    "intersection points and writes FILE.axes and FILE.geo beside it.\n"
    "\n"
    "Input: one point per line, items separated by white space or commas,\n"
    "\"//\" starts a comment. Keywords (any case):\n"
    "  QD|ZD|SE  x y                start or end point\n"
    "  JD|IP     x y [R [L1 [L2]]]  corner with radius R (positive: right-hand)\n"
    "                               and entry/exit spiral lengths L1, L2\n"
    "  JDA|IPA   x y [R [A1 [A2]]]  the same with clothoid parameters A\n"
    "  CE        x y [R [L1 [L2]]]  the point is the curve's centre\n"
    "  CEA       x y [R [A1 [A2]]]  the centre, with clothoid parameters\n"
    "Everything in brackets may be left out: no R, no curve; no L1, no\n"
    "spiral; no L2, the same as L1. A spiral length may not be negative.\n"
    "\n"
    "Options:\n"
    "  --overwrite        write an output even when its file exists\n"
    "  --no-axes          do not write FILE.axes\n"
    "  --no-geo           do not write FILE.geo\n"
    "  --curves           also write FILE.curves.csv, the curve element table\n"
    "                     (one row per point: deflection, radius, spirals,\n"
    "                     tangents, curve lengths, external distance, the\n"
    "                     stations of the main points, warnings)\n"
    "  --stations[=STEP]  also write FILE.stations.csv, the station coordinate\n"
    "                     table at every STEP metres (default 20, at least\n"
    "                     0.001) and at every main point\n"
    "  --xlsx             also write FILE.xlsx, an Excel workbook with both tables\n"
    "                     (the station table at the --stations STEP)\n"
    "  --landxml          also write FILE.xml, the alignment as LandXML 1.2\n"
    "  --dxf              also write FILE.dxf, the alignment as a CAD drawing in\n"
    "                     survey coordinates\n"
    "  --plan             also write FILE.svg, a plan drawing on an A3 sheet\n"
    "  --plan-scale=1:N   draw the plan at 1:N, with --plan (default: the\n"
    "                     largest round scale that fits)\n"
    "  --help             show this text\n"
    "  --version          show the program's version\n"
    "\n"
    "An existing output is left alone unless --overwrite is given or, on a\n"
    "terminal, the question whether to overwrite it is answered y. Every\n"
    "output replaces its file whole or not at all. The tables' design\n"
    "warnings go to standard error as \"velmaro: FILE: JDn: text\", the\n"
    "reason an output could not be written as \"velmaro: FILE: text\".\n"
    "Exit status: 0 all selected outputs written, 1 an input error,\n"
    "2 a usage error, 3 an output could not be written.\n";

struct Options {
  bool overwrite = false;
  bool axes = true;
  bool geo = true;
  bool curves = false;
  bool stations = false;
  double stationStep = 20;
  bool workbook = false;
  bool landXml = false;
  bool drawing = false;
  bool plan = false;
  std::int64_t planScale = 0;
  bool planScaleGiven = false;
  std::vector<std::string> files;
};

int UsageError(const std::string& text) {
  std::fprintf(stderr, "velmaro: %s\nTry 'velmaro --help'.\n", text.c_str());
  return 2;
}

// Whether the output at path is to be written.
bool Wanted(const std::filesystem::path& path, const Options& options, bool interactive,
            CMainWindow& window) {
  if (!OutputExists(path)) return true;
  if (options.overwrite) return true;
  if (interactive) {
    std::string text = Format(window.LoadText(Message::Overwrite), {ShownPath(path)});
    return window.ShowBox(BoxKind::Question, text, window.GetTitle()) == kIdYes;
  }
  std::fprintf(stderr, "Velmaro: %s exists and is left alone (--overwrite writes it)\n",
               ShownPath(path).c_str());
  return false;
}

// The program's arguments as UTF-8 texts, after the program's name.
int Main(const std::vector<std::string>& args) {
  CConsoleWindow window(stdout, stderr, stdin);
  Options options;
  bool endOfOptions = false;
  for (const std::string& argument : args) {
    const char* arg = argument.c_str();
    if (!endOfOptions && arg[0] == '-' && arg[1] == '-') {
      if (std::strcmp(arg, "--") == 0) {
        endOfOptions = true;
      } else if (std::strcmp(arg, "--overwrite") == 0) {
        options.overwrite = true;
      } else if (std::strcmp(arg, "--no-axes") == 0) {
        options.axes = false;
      } else if (std::strcmp(arg, "--no-geo") == 0) {
        options.geo = false;
      } else if (std::strcmp(arg, "--curves") == 0) {
        options.curves = true;
      } else if (std::strcmp(arg, "--stations") == 0) {
        options.stations = true;
      } else if (std::strncmp(arg, "--stations=", 11) == 0) {
        if (const std::optional<Error> error = StationStepFromText(arg + 11, options.stationStep))
          return UsageError(ErrorText(window, *error));
        options.stations = true;
      } else if (std::strcmp(arg, "--xlsx") == 0) {
        options.workbook = true;
      } else if (std::strcmp(arg, "--landxml") == 0) {
        options.landXml = true;
      } else if (std::strcmp(arg, "--dxf") == 0) {
        options.drawing = true;
      } else if (std::strcmp(arg, "--plan") == 0) {
        options.plan = true;
      } else if (std::strncmp(arg, "--plan-scale=", 13) == 0) {
        const std::optional<std::int64_t> scale = PlanScaleFromText(arg + 13);
        if (!scale) return UsageError("the plan scale must be 1:N with N a positive whole number: " + argument);
        options.planScale = *scale;
        options.planScaleGiven = true;
      } else if (std::strcmp(arg, "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
      } else if (std::strcmp(arg, "--version") == 0) {
        std::puts(VELMARO_NAME_AND_VERSION);
        return 0;
      } else {
        std::fprintf(stderr, "velmaro: unknown option %s\nTry 'velmaro --help'.\n", arg);
        return 2;
      }
    } else {
      options.files.push_back(arg);
    }
  }
  if (options.files.empty()) return UsageError("no input file given");
  if (options.planScaleGiven && !options.plan) return UsageError("--plan-scale needs --plan");
  if (options.landXml || options.workbook || options.drawing) {
    if (const std::optional<std::string> epoch = MalformedSourceDateEpoch())
      return UsageError("SOURCE_DATE_EPOCH must be a whole number of seconds since 1970 (at most "
                        "253402300799): " + *epoch);
  }

#ifdef _WIN32
  const bool interactive = _isatty(_fileno(stdin)) != 0;
#else
  // An exceeded file-size limit is a failed write of that output, not the
  // end of the program.
  std::signal(SIGXFSZ, SIG_IGN);
  const bool interactive = isatty(STDIN_FILENO) != 0;
#endif
  bool inputFailed = false, outputFailed = false;
  for (const std::string& file : options.files) {
    GenerationInputs inputs;
    inputs.inputPath = std::filesystem::u8path(file);
    inputs.axesPath = AxesPathFor(inputs.inputPath);
    inputs.geoPath = GeoPathFor(inputs.inputPath);
    inputs.axesWanted = options.axes && Wanted(inputs.axesPath, options, interactive, window);
    inputs.geoWanted = options.geo && Wanted(inputs.geoPath, options, interactive, window);
    inputs.curvesPath = CurvesPathFor(inputs.inputPath);
    inputs.curvesWanted = options.curves && Wanted(inputs.curvesPath, options, interactive, window);
    inputs.stationsPath = StationsPathFor(inputs.inputPath);
    inputs.stationsWanted = options.stations && Wanted(inputs.stationsPath, options, interactive, window);
    inputs.stationStep = options.stationStep;
    inputs.workbookPath = WorkbookPathFor(inputs.inputPath);
    inputs.workbookWanted = options.workbook && Wanted(inputs.workbookPath, options, interactive, window);
    inputs.landXmlPath = LandXmlPathFor(inputs.inputPath);
    inputs.landXmlWanted = options.landXml && Wanted(inputs.landXmlPath, options, interactive, window);
    inputs.drawingPath = DrawingPathFor(inputs.inputPath);
    inputs.drawingWanted = options.drawing && Wanted(inputs.drawingPath, options, interactive, window);
    inputs.planPath = PlanPathFor(inputs.inputPath);
    inputs.planWanted = options.plan && Wanted(inputs.planPath, options, interactive, window);
    inputs.planScale = options.planScale;
    window.SetInput(ShownPath(inputs.inputPath));
    GenerationResult result = RunGeneration(inputs, window);
    if (!result.inputOk) inputFailed = true;
    if (result.failureCount > 0) outputFailed = true;
  }
  // The summary and the error texts are part of the result.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) || std::ferror(stderr) || window.Failed())
    outputFailed = true;
  if (inputFailed) return 1;
  if (outputFailed) return 3;
  return 0;
}

}  // namespace

#ifdef _WIN32
// Windows hands the arguments over in UTF-16; the texts go out in UTF-8,
// with the same bytes as on Linux, and the console is told so. A lone
// surrogate in a name becomes U+FFFD: a file that cannot be opened.
int wmain(int argc, wchar_t** argv) {
  SetConsoleOutputCP(CP_UTF8);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(ArgumentText(std::filesystem::path(argv[i])));
  return Main(args);
}
#else
int main(int argc, char** argv) { return Main(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
