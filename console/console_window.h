// The main window of the console program: boxes become lines on the
// terminal, led by the program's name.
#ifndef VELMARO_CONSOLE_CONSOLE_WINDOW_H
#define VELMARO_CONSOLE_CONSOLE_WINDOW_H

#include <cstdio>

#include "app/messages.h"

class CConsoleWindow : public CMainWindow {
 public:
  // Error boxes go to errors, the summary to output; a question is asked
  // on errors and answered from answers.
  CConsoleWindow(std::FILE* output, std::FILE* errors, std::FILE* answers)
      : output(output), errors(errors), answers(answers) {}

  std::string GetTitle() const override;
  int ShowBox(BoxKind kind, const std::string& text, const std::string& caption) override;

 private:
  std::FILE* output;
  std::FILE* errors;
  std::FILE* answers;
};

#endif
