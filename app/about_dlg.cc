// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/about_dlg.h"

#include "kit/module.h"
#include "kit/window.h"
#include "res/resource.h"

// Fills in the box's link when the dialog starts and ends the dialog on OK or Cancel; for other
// messages it returns false.
CAboutDlg::CAboutDlg() : kit::CDialogImpl(IDD_ABOUTBOX) {}

bool CAboutDlg::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  switch (message) {
    case WM_INITDIALOG:
      kit::CenterWindow(window, GetParent(window));
      link.SetHyperLink(kSiteAddress);
      link.SetLabel(kMakerName);
      link.SubclassWindow(GetDlgItem(IDC_LINK));
      // After SubclassWindow, which sets the system's hand cursor.
      link.SetLinkCursor(LoadCursorW(kit::appModule.GetResourceInstance(),
                                     MAKEINTRESOURCEW(IDR_LINK_CURSOR)));
      // TRUE leaves it to the system to set the first keyboard focus.
      result = TRUE;
      return true;
    case WM_COMMAND:
      // The notification code is not looked at.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        // Esc arrives as IDCANCEL, so it ends the box too.
        EndDialog(LOWORD(wParam));
        result = 0;
        return true;
      }
      return false;
  }
  return false;
}
