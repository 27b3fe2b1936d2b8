// The main dialog: the input file, the two outputs with their check boxes,
// and the generate, close and About buttons.
#ifndef VELMARO_APP_MAIN_DLG_H
#define VELMARO_APP_MAIN_DLG_H

#include <windows.h>

#include <string>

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
  LRESULT OnAxesCheck();
  LRESULT OnGeoCheck();

  // After a click on an output's box: asks before an existing file may be
  // overwritten, then sets the generate button.
  void OnOutputCheck(HWND check, const std::wstring& path);
  void UpdateGenerateButton();

  HWND axesCheck = nullptr;
  HWND geoCheck = nullptr;
  HWND generateButton = nullptr;
  std::wstring inputPath;
  std::wstring axesPath;
  std::wstring geoPath;
  CWinMainWindow reporting;
};

#endif
