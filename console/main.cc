// SPDX-License-Identifier: GPL-3.0-or-later
// velmaro: the command-line build, on Linux and as velmaro-cli.exe on
// Windows. One generation run per input file.
#include <array>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <filesystem>
#include <string>
#include <string_view>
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

struct Options {
  bool overwrite = false;
  // Indexed by OutputId: whether the output is asked for.
  std::array<bool, kOutputCount> outputs{};
  double stationStep = kDefaultStationStep;
  std::int64_t planScale = 0;
  bool planScaleGiven = false;
  std::vector<double> sideOffsets;
  std::string survey;  // --locate's file
  std::int64_t profileScale = 0;
  bool profileScaleGiven = false;
  // --profile=PFILE: the profile file of every input; --profile alone:
  // FILE.profile beside each.
  std::string profile;
  bool profileBeside = false;
  std::vector<std::string> files;

  Options() {
    for (const OutputKind& kind : Outputs()) outputs[static_cast<size_t>(kind.id)] = kind.onByDefault;
  }
  bool& Asked(OutputId id) { return outputs[static_cast<size_t>(id)]; }
};

std::string Text(int id, std::initializer_list<FormatArg> args = {}) { return Format(CatalogueText(id), args); }

// --help: its head, the profile file's option, the lines of each output's
// option, its tail.
std::string UsageText() {
  std::string text = Text(Message::UsageHead) + Text(Message::UsageProfile);
  // An option's text may show the default step.
  for (const OutputKind& kind : Outputs()) text += Text(kind.usage, {StationStepText(kDefaultStationStep)});
  return text + Text(Message::UsageTail);
}

int UsageError(const std::string& text) {
  std::fputs(Text(Message::UsageError, {text}).c_str(), stderr);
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
  std::fputs(Text(Message::OutputLeftAlone, {ShownPath(path)}).c_str(), stderr);
  return false;
}

// The output whose option arg is, or none.
const OutputKind* OutputOption(const char* arg) {
  for (const OutputKind& kind : Outputs())
    if (std::strcmp(arg, kind.option) == 0) return &kind;
  return nullptr;
}

// The value of an option written as name=value, or nothing when arg is
// another option.
std::optional<std::string_view> OptionValue(std::string_view arg, std::string_view name) {
  if (arg.size() <= name.size() || arg.substr(0, name.size()) != name || arg[name.size()] != '=')
    return std::nullopt;
  return arg.substr(name.size() + 1);
}

// The profile file of an input file, empty when none is given.
std::filesystem::path ProfileOf(const std::string& file, const Options& options) {
  if (options.profileBeside) return std::filesystem::u8path(file + ".profile");
  return std::filesystem::u8path(options.profile);
}

// The run of one input file of the batch with the outputs the options ask
// for.
GenerationInputs InputsFor(const std::string& file, const Options& options, const CInputFiles& batch,
                           bool interactive, CMainWindow& window) {
  GenerationInputs inputs = GenerationInputs::Beside(std::filesystem::u8path(file));
  inputs.batch = &batch;
  inputs.replaceAppeared = options.overwrite;
  for (const OutputKind& kind : Outputs()) {
    OutputRequest& output = inputs.Output(kind.id);
    output.wanted = options.outputs[static_cast<size_t>(kind.id)] &&
                    Wanted(output.path, options, interactive, window);
  }
  inputs.Input(InputId::Profile) = ProfileOf(file, options);
  inputs.stationStep = options.stationStep;
  inputs.planScale = options.planScale;
  inputs.sideOffsets = options.sideOffsets;
  if (!options.survey.empty()) inputs.Input(InputId::Survey) = std::filesystem::u8path(options.survey);
  inputs.profileScale = options.profileScale;
  return inputs;
}

bool AnyStampedAsked(const Options& options) {
  for (const OutputKind& kind : Outputs())
    if (kind.stamped && options.outputs[static_cast<size_t>(kind.id)]) return true;
  return false;
}

// The program's arguments as UTF-8 texts, after the program's name.
int Main(const std::vector<std::string>& args) {
  CConsoleWindow window(stdout, stderr, stdin);
  Options options;
  bool endOfOptions = false;
  const std::string stationsOption = OutputOf(OutputId::Stations).option;
  const std::string sidesOption = OutputOf(OutputId::Sides).option;
  const std::string locateOption = OutputOf(OutputId::Located).option;
  for (const std::string& argument : args) {
    const char* arg = argument.c_str();
    if (endOfOptions || arg[0] != '-' || arg[1] != '-') {
      options.files.push_back(arg);
    } else if (std::strcmp(arg, "--") == 0) {
      endOfOptions = true;
    } else if (std::strcmp(arg, "--overwrite") == 0) {
      options.overwrite = true;
    } else if (const OutputKind* kind = OutputOption(arg)) {
      // The outputs of the setting out are asked for with their values.
      if (kind->id == OutputId::Sides) return UsageError(Text(Message::OptionNeedsValue, {arg, "--sides=OFFSETS"}));
      if (kind->id == OutputId::Located) return UsageError(Text(Message::OptionNeedsValue, {arg, "--locate=PFILE"}));
      options.Asked(kind->id) = !kind->onByDefault;
    } else if (const std::optional<std::string_view> offsets = OptionValue(argument, sidesOption)) {
      if (const std::optional<Error> error = SideOffsetsFromText(std::string(*offsets), options.sideOffsets))
        return UsageError(ErrorText(window, *error));
      options.Asked(OutputId::Sides) = true;
    } else if (const std::optional<std::string_view> survey = OptionValue(argument, locateOption)) {
      if (survey->empty()) return UsageError(Text(Message::OptionNeedsValue, {locateOption, "--locate=PFILE"}));
      options.survey = std::string(*survey);
      options.Asked(OutputId::Located) = true;
    } else if (const std::optional<std::string_view> step = OptionValue(argument, stationsOption)) {
      if (const std::optional<Error> error = StationStepFromText(std::string(*step), options.stationStep))
        return UsageError(ErrorText(window, *error));
      options.Asked(OutputId::Stations) = true;
    } else if (const std::optional<std::string_view> scaleText = OptionValue(argument, "--plan-scale")) {
      const std::optional<std::int64_t> scale = PlanScaleFromText(*scaleText);
      if (!scale) return UsageError(Text(Message::BadPlanScaleOption, {argument}));
      options.planScale = *scale;
      options.planScaleGiven = true;
    } else if (const std::optional<std::string_view> scaleText = OptionValue(argument, "--profile-scale")) {
      const std::optional<std::int64_t> scale = PlanScaleFromText(*scaleText);
      if (!scale) return UsageError(Text(Message::BadProfileScaleOption, {argument}));
      options.profileScale = *scale;
      options.profileScaleGiven = true;
    } else if (std::strcmp(arg, "--profile") == 0) {
      options.profileBeside = true;
      options.profile.clear();
    } else if (const std::optional<std::string_view> profile = OptionValue(argument, "--profile")) {
      if (profile->empty()) return UsageError(Text(Message::UnknownOption, {argument}));
      options.profile = *profile;
      options.profileBeside = false;
    } else if (std::strcmp(arg, "--help") == 0) {
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    } else if (std::strcmp(arg, "--version") == 0) {
      std::puts(VELMARO_NAME_AND_VERSION);
      return 0;
    } else {
      return UsageError(Text(Message::UnknownOption, {argument}));
    }
  }
  if (options.files.empty()) return UsageError(Text(Message::NoInputFile));
  if (options.planScaleGiven && !options.Asked(OutputId::Plan)) return UsageError(Text(Message::PlanScaleWithoutPlan));
  if (options.profileScaleGiven && !options.Asked(OutputId::ProfileSheet))
    return UsageError(Text(Message::ProfileScaleWithoutSheet));
  if (options.profile.empty() && !options.profileBeside) {
    for (const OutputKind& kind : Outputs())
      if (kind.profile == ProfileUse::Needs && options.Asked(kind.id))
        return UsageError(Text(Message::ProfileOutputWithoutProfile, {kind.option}));
  }
  if (AnyStampedAsked(options)) {
    if (const std::optional<Error> error = SourceDateEpochError()) return UsageError(ErrorText(window, *error));
  }

#ifdef _WIN32
  const bool interactive = _isatty(_fileno(stdin)) != 0;
#else
  // An exceeded file-size limit is a failed write of that output, not the
  // end of the program.
  std::signal(SIGXFSZ, SIG_IGN);
  const bool interactive = isatty(STDIN_FILENO) != 0;
#endif
  // No output of one file replaces another file named with it (a point
  // file or a profile file), however it leads there.
  // The inputs of the batch: the point files, their profile files (one
  // beside each, or one for all) and the file of surveyed points, named
  // from the options' own lists.
  const size_t files = options.files.size();
  const size_t profiles = options.profileBeside ? files : options.profile.empty() ? 0 : 1;
  const CInputFiles batch(
      [&](size_t i) {
        if (i < files) return std::filesystem::u8path(options.files[i]);
        if (i < files + profiles)
          return options.profileBeside ? ProfileOf(options.files[i - files], options)
                                       : std::filesystem::u8path(options.profile);
        return std::filesystem::u8path(options.survey);
      },
      files + profiles + (options.survey.empty() ? 0 : 1));
  bool inputFailed = false, outputFailed = false;
  for (const std::string& file : options.files) {
    const GenerationInputs inputs = InputsFor(file, options, batch, interactive, window);
    window.SetInput(ShownPath(inputs.Input(InputId::Points)));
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
