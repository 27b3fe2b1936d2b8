// SPDX-License-Identifier: GPL-3.0-or-later
// The main dialog: the input file, a check box for each output of the
// table of outputs (the first two with their paths), the station step, the
// profile file, and the generate, close and About buttons. The input file
// may also come from the command line or be dropped onto the dialog.
#ifndef VELMARO_APP_MAIN_DLG_H
#define VELMARO_APP_MAIN_DLG_H

#include <windows.h>
#include <shellapi.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/generation.h"
#include "app/outputs.h"
#include "app/win_window.h"
#include "kit/dialog.h"

class CMainDlg : public kit::CDialogImpl {
 public:
  CMainDlg();
  ~CMainDlg() override;
  // The file the dialog opens once it is shown, as if chosen with Browse
  // (the file given on the command line); none when empty.
  void OpenAtStart(std::wstring path) { startFile = std::move(path); }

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
  // The input file chosen: its outputs' paths and boxes set, the generate
  // button the default one with the focus.
  void TakeInput(const std::wstring& path);
  // A file given on the command line or dropped: taken as the input when
  // it can be read, otherwise the box that a run would show for it.
  void OpenGiven(const std::wstring& path);
  void OnDropFiles(HDROP drop);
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
  // Enables the generate button when a box is ticked, and the step edit
  // when a ticked output uses the step.
  void UpdateGenerateButton();
  bool StepUsed() const;
  // While a run takes longer than kBusyAfterMs: the busy cursor, every
  // control but the progress bar disabled, the bar at done (0 to 1), and
  // the dialog's messages handled between the blocks of rows.
  void OnProgress(double done);
  void ShowBusy();
  // Back to the dialog as it was before the run, before its first box.
  void EndBusy();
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
  HWND progressBar = nullptr;
  // A run is on; it has shown it is busy; when it began (GetTickCount64);
  // the controls it disabled and the one that had the focus.
  bool running = false, busy = false;
  std::uint64_t runStart = 0;
  std::vector<HWND> disabledForRun;
  HWND focusBeforeRun = nullptr;
  std::wstring startFile;
  HWND offsetsEdit = nullptr;
  std::wstring inputPath;
  std::wstring surveyPath;
  std::wstring profilePath;
  CWinMainWindow reporting;
};

#endif
