// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/dialog.h"

#include "kit/module.h"

namespace kit {

CAppModule appModule;

INT_PTR CDialogImpl::DoModal(HWND parent) {
  // The object travels as the creation parameter and reaches DialogProc as the lParam of
  // WM_INITDIALOG. The call returns when the dialog has ended, so the object must live until then.
  return DialogBoxParamW(appModule.GetResourceInstance(), MAKEINTRESOURCEW(templateId), parent,
                         DialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CDialogImpl::DialogProc(HWND window, UINT message, WPARAM wParam,
                                         LPARAM lParam) {
  CDialogImpl* self;
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<CDialogImpl*>(lParam);
    // Stored before the handler runs, so that messages sent while it initialises the dialog
    // already find their object.
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    self->window = window;
  } else {
    self = reinterpret_cast<CDialogImpl*>(GetWindowLongPtrW(window, DWLP_USER));
  }
  // Messages sent before WM_INITDIALOG (WM_SETFONT) have no object yet.
  if (!self) return FALSE;
  LRESULT result = 0;
  const bool handled = self->ProcessWindowMessage(message, wParam, lParam, result);
  // Cleared after the handler, which may still need the window; self is used here, so a handler
  // must not delete the object.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, DWLP_USER, 0);
    self->window = nullptr;
  }
  if (!handled) return FALSE;
  switch (message) {
    // These return their result directly from the dialog procedure.
    case WM_INITDIALOG:
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_QUERYDRAGICON:
    case WM_VKEYTOITEM:
      return static_cast<INT_PTR>(result);
    default:
      // For other messages the return value just says handled; the result goes through
      // DWLP_MSGRESULT, set last because nested messages could overwrite it.
      SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
      return TRUE;
  }
}

}  // namespace kit
