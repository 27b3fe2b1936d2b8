// SPDX-License-Identifier: GPL-3.0-or-later
// Entry point of velmaro.exe.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include "app/main_dlg.h"
#include "kit/module.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  CoInitialize(nullptr);
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_BAR_CLASSES | ICC_PROGRESS_CLASS;
  InitCommonControlsEx(&controls);
  kit::appModule.Init(instance);

  INT_PTR result;
  {
    CMainDlg dialog;
    // velmaro.exe FILE, as "Open with" and a file dropped on the program
    // start it, opens FILE as if chosen with Browse.
    int count = 0;
    if (LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count)) {
      if (count > 1) dialog.OpenAtStart(arguments[1]);
      LocalFree(arguments);
    }
    result = dialog.DoModal(GetActiveWindow());
  }

  kit::appModule.Term();
  CoUninitialize();
  return static_cast<int>(result);
}
