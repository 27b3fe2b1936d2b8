// SPDX-License-Identifier: GPL-3.0-or-later
// The table of outputs: every file a generation run can write, named once
// with all that the front ends and the run need to know of it. The
// console's options and --help, the dialog's check boxes, the outputs of a
// run and the order of its summary are all made from this table.
#ifndef VELMARO_APP_OUTPUTS_H
#define VELMARO_APP_OUTPUTS_H

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "base/error.h"

class CAlignment;
struct GenerationInputs;

// The outputs, in the order of the table.
enum class OutputId : std::size_t {
  Axes,
  Geopak,
  Curves,
  Stations,
  Sides,
  VerticalCurves,
  Located,
  Workbook,
  LandXml,
  Drawing,
  Plan,
  ProfileSheet
};
inline constexpr std::size_t kOutputCount = 12;

enum class ProfileUse { Ignores, Uses, Needs };

struct OutputKind {
  OutputId id;
  // Appended to the whole path of the point file: "a.txt" gives "a.txt.axes".
  const char* suffix;
  // The console's option: it switches the output off when the output is on
  // by default ("--no-axes"), on otherwise ("--curves").
  const char* option;
  // On by default: the console writes it unless told not to, and the
  // dialog ticks its box after a Browse unless its file exists. The other
  // outputs are off until asked for, and in the dialog keep their box as
  // the user left it unless their file exists.
  bool onByDefault;
  // The catalogue text of the option's lines in --help.
  int usage;
  // The text of its check box in the main dialog (empty where a label
  // beside the box names it). The box is the dialog's control numbered
  // IDC_OUTPUT_BOX and the output's place in the table (res/resource.h).
  const char* boxText;
  // Made from the curve element table, which needs the records as read.
  bool needsTables;
  // Carries the tables' design warnings, which are told once, before the
  // first output of the run that carries them.
  bool carriesWarnings;
  // Carries the run's time stamp, so that a malformed SOURCE_DATE_EPOCH
  // is an error of the run when it is wanted.
  bool stamped;
  // What it makes of the profile file: Ignores it; Uses it when one is
  // given (heights in the station table, the Profile of LandXML); or
  // Needs it, and is not made without one. The profile is read only when
  // a wanted output uses or needs it; its warnings are told before the
  // first output that carries warnings and makes use of it.
  ProfileUse profile;
  // Writes the output to path from the document that the run built.
  std::optional<Error> (*write)(CAlignment& document, const std::filesystem::path& path,
                                const GenerationInputs& inputs);
};

// The table, indexed by OutputId. Its order is the order in which a run
// writes the outputs and its summary lists them, the order of the options
// in --help and of the check boxes in the dialog.
const OutputKind (&Outputs())[kOutputCount];
const OutputKind& OutputOf(OutputId id);

// The text of the output's check box as the dialog sets it: boxText with
// the box's access key marked by "&" ("曲线要素表 (.&curves.csv)"), one
// letter of its own for each box; empty for the boxes without a text.
std::string BoxLabel(const OutputKind& kind);

// The path of the output beside the point file: its whole path and the
// output's suffix.
std::filesystem::path OutputPath(OutputId id, const std::filesystem::path& pointFile);

#endif
