// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/file_dialog.h"

#include <commdlg.h>

namespace kit {

// Explorer style, sizing, hook, no read-only box, overwrite prompt.
static_assert(CFileDialog::kFlags == 0x880026);

namespace {

// The dialog's hook leaves every message to the default processing.
UINT_PTR CALLBACK FileDialogHook(HWND, UINT, WPARAM, LPARAM) { return 0; }

}  // namespace

bool CFileDialog::DoModal(HWND owner) {
  wchar_t file[MAX_PATH] = L"";
  wchar_t title[256] = L"";
  OPENFILENAMEW request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = owner;
  request.lpstrFile = file;
  request.nMaxFile = MAX_PATH;
  request.lpstrFileTitle = title;
  request.nMaxFileTitle = 256;
  request.Flags = kFlags;
  request.lpfnHook = FileDialogHook;
  if (!GetOpenFileNameW(&request)) return false;
  path = file;
  return true;
}

}  // namespace kit
