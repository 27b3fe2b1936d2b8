// SPDX-License-Identifier: GPL-3.0-or-later
// Entry point of velmaro.exe.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "app/main_dlg.h"
#include "kit/module.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  CoInitialize(nullptr);
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_BAR_CLASSES;
  InitCommonControlsEx(&controls);
  kit::appModule.Init(instance);

  INT_PTR result;
  {
    CMainDlg dialog;
    result = dialog.DoModal(GetActiveWindow());
  }

  kit::appModule.Term();
  CoUninitialize();
  return static_cast<int>(result);
}
