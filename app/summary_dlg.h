// SPDX-License-Identifier: GPL-3.0-or-later
// The box of a text too long for a message box on its monitor: the same
// caption, the text in a read-only edit that scrolls, and an OK button,
// the box as wide as the text's longest line and as tall as the work
// area, both at most the work area's.
#ifndef VELMARO_APP_SUMMARY_DLG_H
#define VELMARO_APP_SUMMARY_DLG_H

#include <windows.h>

#include <string>

#include "kit/dialog.h"

class CSummaryDlg : public kit::CDialogImpl {
 public:
  CSummaryDlg(std::wstring caption, std::wstring text);

 protected:
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  void OnInitDialog();
  // Puts the edit and the button in the client area of the size given.
  void Layout(int width, int height);

  std::wstring caption, text;
};

// Whether a message box of the text fits the work area of the monitor of
// owner: the text's lines in the message font, with the box's frame,
// title, icon, margins and button row around them.
bool FitsMessageBox(HWND owner, const std::wstring& text);

#endif
