// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/win_window.h"

#include "app/summary_dlg.h"
#include "kit/module.h"
#include "kit/text.h"
#include "kit/window.h"

std::string CWinMainWindow::LoadText(int id) const {
  // With a zero buffer size LoadStringW hands out the text in place.
  const wchar_t* text = nullptr;
  int length = LoadStringW(kit::appModule.GetResourceInstance(), static_cast<UINT>(id),
                           reinterpret_cast<wchar_t*>(&text), 0);
  if (length <= 0 || !text) return std::string();
  return kit::Narrow(std::wstring_view(text, static_cast<size_t>(length)));
}

std::string CWinMainWindow::GetTitle() const {
  return kit::Narrow(kit::GetWindowTextWhole(dialog));
}

UINT BoxStyle(BoxKind kind) {
  switch (kind) {
    case BoxKind::Error:
      return MB_ICONERROR | MB_OK;
    case BoxKind::Information:
      return MB_ICONINFORMATION | MB_OK;
    case BoxKind::Question:
      return MB_YESNO | MB_ICONQUESTION;
  }
  return MB_OK;
}

int CWinMainWindow::ShowBox(BoxKind kind, const std::string& text, const std::string& caption) {
  std::wstring wideCaption = kit::Widen(caption);
  // The document operations read the title into a buffer of 30 UTF-16
  // characters; ErrorCaption() has cut it to 29 characters already, which
  // is the same unless the title holds characters outside the BMP.
  if (kind == BoxKind::Error && wideCaption.size() > 29) wideCaption.resize(29);
  if (beforeBox) beforeBox();
  const std::wstring wideText = kit::Widen(text);
  if (kind != BoxKind::Question && !FitsMessageBox(dialog, wideText)) {
    CSummaryDlg box(wideCaption, wideText);
    box.DoModal(dialog);
    return kIdOk;
  }
  int answer = MessageBoxW(dialog, wideText.c_str(), wideCaption.c_str(), BoxStyle(kind));
  switch (answer) {
    case IDYES:
      return kIdYes;
    case IDNO:
      return kIdNo;
    default:
      return kIdOk;
  }
}

std::vector<std::string> CWinMainWindow::TakeWarnings() {
  std::vector<std::string> told;
  told.swap(warnings);
  return told;
}

void CWinMainWindow::OutputFailed(const std::string& file, const std::string& text) {
  failures.push_back(file + ": " + text);
}

std::vector<std::string> CWinMainWindow::TakeFailures() {
  std::vector<std::string> told;
  told.swap(failures);
  return told;
}
