// SPDX-License-Identifier: GPL-3.0-or-later
// The main dialog: the input file, a check box for each output of the
// table of outputs (the first two with their paths), the station step, the
// profile file, and the generate, close and About buttons.
#ifndef VELMARO_APP_MAIN_DLG_H
#define VELMARO_APP_MAIN_DLG_H

#include <windows.h>

#include <array>
#include <string>

#include "app/generation.h"
#include "app/outputs.h"
#include "app/win_window.h"
#include "kit/dialog.h"

class CMainDlg : public kit::CDialogImpl {
 public:
  CMainDlg();
  ~CMainDlg() override;

 protected:
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam,
                            LRESULT& result) override;
  // The window through which the dialog and its runs show their boxes.
  const CMainWindow& Reporting() const { return reporting; }

 private:
  BOOL OnInitDialog();
  LRESULT OnAppAbout();
  LRESULT OnGenerate();
  LRESULT OnBrowse();
  // The file of surveyed points that the located table locates.
  LRESULT OnSurveyBrowse();
  // The setting out typed and chosen into inputs; false, after its box,
  // when the side stakes are wanted and their offsets do not parse, or the
  // located table is wanted and no file of surveyed points is chosen.
  bool ReadSetOut(GenerationInputs& inputs);
  LRESULT OnProfileBrowse();
  // Enables the boxes of the outputs once the input is chosen, those that
  // need a profile once a profile file is chosen too.
  void EnableOutputs();
  // After a click on an output's box: asks before its existing file may be
  // overwritten, then sets the generate button.
  LRESULT OnOutputCheck(size_t index);
  void UpdateGenerateButton();
  // Why the outputs of the last run that failed could not be written, in
  // one error box after its summary, if any failed.
  void ShowFailures();
  // The design warnings of the last run in one box, if it told any.
  void ShowWarnings();

  HWND generateButton = nullptr;
  // Indexed by OutputId.
  std::array<HWND, kOutputCount> outputChecks{};
  std::array<std::wstring, kOutputCount> outputPaths;
  HWND stepEdit = nullptr;
  HWND offsetsEdit = nullptr;
  std::wstring inputPath;
  std::wstring surveyPath;
  std::wstring profilePath;
  CWinMainWindow reporting;
};

#endif
