// SPDX-License-Identifier: GPL-3.0-or-later
// A modal dialog from a dialog resource, whose messages go to one
// procedure of the derived class.
#ifndef VELMARO_KIT_DIALOG_H
#define VELMARO_KIT_DIALOG_H

#include <windows.h>

namespace kit {

class CDialogImpl {
 public:
  explicit CDialogImpl(int templateId) : templateId(templateId) {}
  virtual ~CDialogImpl() = default;
  CDialogImpl(const CDialogImpl&) = delete;
  CDialogImpl& operator=(const CDialogImpl&) = delete;

  // Runs the dialog modally with `parent` as owner (may be null) and
  // returns the value given to EndDialog, or -1 when it could not be made.
  INT_PTR DoModal(HWND parent);
  void EndDialog(INT_PTR result) { ::EndDialog(window, result); }
  HWND GetDlgItem(int id) const { return ::GetDlgItem(window, id); }

  // The dialog's window while it exists.
  HWND window = nullptr;

 protected:
  // The message map: returns true when the message was handled, with its
  // result in `result`. For WM_INITDIALOG the result says whether the
  // system sets the focus. Unhandled messages get the default dialog
  // processing.
  virtual bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                    LRESULT& result) = 0;

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  int templateId;
};

}  // namespace kit

#endif
