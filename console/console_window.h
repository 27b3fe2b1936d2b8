// SPDX-License-Identifier: GPL-3.0-or-later
// The main window of the console program: boxes become lines on the
// terminal, led by the program's name.
#ifndef VELMARO_CONSOLE_CONSOLE_WINDOW_H
#define VELMARO_CONSOLE_CONSOLE_WINDOW_H

#include <cstdio>
#include <string>

#include "app/messages.h"

class CConsoleWindow : public CMainWindow {
 public:
  // Error boxes go to errors, the summary to output; a question is asked
  // on errors and answered from answers.
  CConsoleWindow(std::FILE* output, std::FILE* errors, std::FILE* answers)
      : output(output), errors(errors), answers(answers) {}

  std::string GetTitle() const override;
  int ShowBox(BoxKind kind, const std::string& text, const std::string& caption) override;
  // "velmaro: FILE: text" on errors, FILE as SetInput gave it.
  void Warn(const std::string& text) override;
  // "velmaro: FILE: text" on errors, FILE the output's name.
  void OutputFailed(const std::string& file, const std::string& text) override;
  void SetInput(const std::string& name) { input = name; }

  // Whether a box could not be written whole to its stream.
  bool Failed() const { return failed; }

 private:
  std::FILE* output;
  std::FILE* errors;
  std::FILE* answers;
  std::string input;
  bool failed = false;
};

// Whether an answer line (without its line end) means yes: y or yes in any
// case, with blanks around it.
bool IsYes(const std::string& answer);

#endif
