// SPDX-License-Identifier: GPL-3.0-or-later
// The platform's open-file dialog.
#ifndef VELMARO_KIT_FILE_DIALOG_H
#define VELMARO_KIT_FILE_DIALOG_H

#include <windows.h>

#include <string>

namespace kit {

class CFileDialog {
 public:
  // Explorer style, resizable, no read-only box; no filter, default
  // extension or initial folder. The chosen file need not exist.
  static constexpr DWORD kFlags =
      OFN_EXPLORER | OFN_ENABLESIZING | OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;

  // Shows the dialog; true when the user chose a file, which is then in
  // `path`. False when cancelled or failed (a path longer than the buffer).
  bool DoModal(HWND owner);

  std::wstring path;
};

}  // namespace kit

#endif
