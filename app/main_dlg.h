// SPDX-License-Identifier: GPL-3.0-or-later
// The main dialog: the input file, the two outputs with their check boxes,
// the further outputs with theirs and the station step, and the generate,
// close and About buttons.
#ifndef VELMARO_APP_MAIN_DLG_H
#define VELMARO_APP_MAIN_DLG_H

#include <windows.h>

#include <array>
#include <string>

#include "app/win_window.h"
#include "kit/dialog.h"

class CMainDlg : public kit::CDialogImpl {
 public:
  CMainDlg();
  ~CMainDlg() override;

  // The further outputs, in the order of their boxes and of the run.
  static constexpr size_t kFurtherCount = 6;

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
  LRESULT OnAxesCheck();
  LRESULT OnGeoCheck();
  LRESULT OnFurtherCheck(size_t index);

  // After a click on an output's box: asks before an existing file may be
  // overwritten, then sets the generate button.
  void OnOutputCheck(HWND check, const std::wstring& path);
  void UpdateGenerateButton();
  // The design warnings of the last run in one box, if it told any.
  void ShowWarnings();

  HWND axesCheck = nullptr;
  HWND geoCheck = nullptr;
  HWND generateButton = nullptr;
  std::array<HWND, kFurtherCount> furtherChecks{};
  HWND stepEdit = nullptr;
  std::wstring inputPath;
  std::wstring axesPath;
  std::wstring geoPath;
  std::array<std::wstring, kFurtherCount> furtherPaths;
  CWinMainWindow reporting;
};

#endif
