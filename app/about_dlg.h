// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: icon, name and version, the link to the product site and
// a close button.
#ifndef VELMARO_APP_ABOUT_DLG_H
#define VELMARO_APP_ABOUT_DLG_H

#include "kit/dialog.h"
#include "kit/hyperlink.h"

class CAboutDlg : public kit::CDialogImpl {
 public:
  static constexpr const wchar_t* kSiteAddress = L"https://velmaro.example/";
  static constexpr const wchar_t* kMakerName = L"Velmaro developers";

  CAboutDlg();

 protected:
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam,
                            LRESULT& result) override;

 private:
  kit::CHyperLink link;
};

#endif
