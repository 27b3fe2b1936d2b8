// SPDX-License-Identifier: GPL-3.0-or-later
// The reporting operations of the Windows program: texts from the string
// table, the title of the main dialog, message boxes it owns, and the
// design warnings and failed outputs of a run.
#ifndef VELMARO_APP_WIN_WINDOW_H
#define VELMARO_APP_WIN_WINDOW_H

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app/messages.h"

class CWinMainWindow : public CMainWindow {
 public:
  void Attach(HWND dialog) { this->dialog = dialog; }

  std::string LoadText(int id) const override;
  std::string GetTitle() const override;
  // A box with OK alone whose message box would not fit the screen (a
  // summary with long paths) shows its text in a box that scrolls.
  int ShowBox(BoxKind kind, const std::string& text, const std::string& caption) override;
  // The design warnings are kept until the run has shown its summary.
  void Warn(const std::string& text) override { warnings.push_back(text); }
  // So are the reasons of the outputs that could not be written, each as
  // "FILE: text".
  void OutputFailed(const std::string& file, const std::string& text) override;

  void Progress(double done) override {
    if (onProgress) onProgress(done);
  }
  // What the dialog does with a run's progress, and before each box.
  std::function<void(double)> onProgress;
  std::function<void()> beforeBox;

  // The warnings told since the last call, in the order told.
  std::vector<std::string> TakeWarnings();
  // The same for the reasons of the failed outputs.
  std::vector<std::string> TakeFailures();

 private:
  HWND dialog = nullptr;
  std::vector<std::string> warnings;
  std::vector<std::string> failures;
};

// The style flags of each kind of box.
UINT BoxStyle(BoxKind kind);

#endif
