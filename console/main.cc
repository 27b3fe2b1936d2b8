// velmaro: the command-line build. One generation run per input file.
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/generation.h"
#include "app/messages.h"
#include "base/files.h"
#include "console/console_window.h"

namespace {

const char kUsage[] =
    "Usage: velmaro [options] FILE...\n"
    "Builds the horizontal alignment of a railway line from a file of\n"
    "intersection points and writes FILE.axes and FILE.geo beside it.\n"
    "\n"
    "Input: one point per line, items separated by white space or commas,\n"
    "\"//\" starts a comment. Keywords (any case):\n"
    "  SE|QD|ZD x y              start or end point\n"
    "  JD|IP    x y [R [L1 [L2]]] corner with radius R (positive: right-hand)\n"
    "                            and entry/exit spiral lengths L1, L2\n"
    "  JDA|IPA  x y [R [A1 [A2]]] the same with spiral parameters A\n"
    "  CE|CEA   x y [R [..]]      the point is the curve centre\n"
    "\n"
    "Options:\n"
    "  --overwrite  write an output even when its file exists\n"
    "  --no-axes    do not write FILE.axes\n"
    "  --no-geo     do not write FILE.geo\n"
    "  --help       show this text\n"
    "  --version    show the program's version\n"
    "\n"
    "An existing output is left alone unless --overwrite is given or, on a\n"
    "terminal, the question whether to overwrite it is answered y.\n"
    "Exit status: 0 all selected outputs written, 1 an input error,\n"
    "2 a usage error, 3 an output could not be written.\n";

struct Options {
  bool overwrite = false;
  bool axes = true;
  bool geo = true;
  std::vector<std::string> files;
};

// Whether the output at path is to be written.
bool Wanted(const std::filesystem::path& path, const Options& options, bool interactive,
            CMainWindow& window) {
  if (!FileExists(path)) return true;
  if (options.overwrite) return true;
  if (interactive) {
    std::string text = FormatText(window.LoadText(Message::Overwrite), {PathText(path)});
    return window.ShowBox(BoxKind::Question, text, window.GetTitle()) == kIdYes;
  }
  std::fprintf(stderr, "Velmaro: %s exists and is left alone (--overwrite writes it)\n",
               PathText(path).c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  bool endOfOptions = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!endOfOptions && arg[0] == '-' && arg[1] == '-') {
      if (std::strcmp(arg, "--") == 0) {
        endOfOptions = true;
      } else if (std::strcmp(arg, "--overwrite") == 0) {
        options.overwrite = true;
      } else if (std::strcmp(arg, "--no-axes") == 0) {
        options.axes = false;
      } else if (std::strcmp(arg, "--no-geo") == 0) {
        options.geo = false;
      } else if (std::strcmp(arg, "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
      } else if (std::strcmp(arg, "--version") == 0) {
        std::puts("Velmaro v1.0");
        return 0;
      } else {
        std::fprintf(stderr, "velmaro: unknown option %s\nTry 'velmaro --help'.\n", arg);
        return 2;
      }
    } else {
      options.files.push_back(arg);
    }
  }
  if (options.files.empty()) {
    std::fputs("velmaro: no input file given\nTry 'velmaro --help'.\n", stderr);
    return 2;
  }

  // An exceeded file-size limit is a failed write of that output, not the
  // end of the program.
  std::signal(SIGXFSZ, SIG_IGN);
  const bool interactive = isatty(STDIN_FILENO) != 0;
  CConsoleWindow window(stdout, stderr, stdin);
  bool inputFailed = false, outputFailed = false;
  for (const std::string& file : options.files) {
    GenerationInputs inputs;
    inputs.inputPath = file;
    inputs.axesPath = AxesPathFor(inputs.inputPath);
    inputs.geoPath = GeoPathFor(inputs.inputPath);
    inputs.axesWanted = options.axes && Wanted(inputs.axesPath, options, interactive, window);
    inputs.geoWanted = options.geo && Wanted(inputs.geoPath, options, interactive, window);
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
