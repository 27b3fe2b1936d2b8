// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/summary_dlg.h"

#include <algorithm>
#include <utility>

#include "res/resource.h"

namespace {

RECT WorkAreaOf(HWND window) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
  return info.rcWork;
}

// The width and height of the text's lines in the font, with tabs
// expanded and "&" as itself.
SIZE TextSize(HFONT font, const std::wstring& text, int& lineHeight) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  lineHeight = metrics.tmHeight + metrics.tmExternalLeading;
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

}  // namespace

bool FitsMessageBox(HWND owner, const std::wstring& text) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return true;
  HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
  int line = 0;
  const SIZE size = TextSize(font, text, line);
  DeleteObject(font);
  const RECT work = WorkAreaOf(owner);
  // Around the text: the frame, the icon and a margin of two lines on
  // each side; the title, the margins above and below and the button row
  // of five lines in all.
  const int frameX = 2 * GetSystemMetrics(SM_CXFIXEDFRAME), frameY = 2 * GetSystemMetrics(SM_CYFIXEDFRAME);
  const int width = size.cx + frameX + GetSystemMetrics(SM_CXICON) + 4 * line;
  const int height = size.cy + frameY + GetSystemMetrics(SM_CYCAPTION) + 5 * line;
  return width <= work.right - work.left && height <= work.bottom - work.top;
}

CSummaryDlg::CSummaryDlg(std::wstring caption, std::wstring text)
    : kit::CDialogImpl(IDD_SUMMARY), caption(std::move(caption)), text(std::move(text)) {}

bool CSummaryDlg::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog();
      // The focus is set: on the button, so that Enter closes the box.
      result = FALSE;
      return true;
    case WM_SIZE:
      Layout(LOWORD(lParam), HIWORD(lParam));
      return true;
    case WM_COMMAND:
      if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) return false;
      EndDialog(IDOK);
      return true;
  }
  return false;
}

void CSummaryDlg::OnInitDialog() {
  SetWindowTextW(window, caption.c_str());
  // The edit breaks lines at CR LF.
  std::wstring shown;
  for (wchar_t c : text) {
    if (c == L'\n') shown += L'\r';
    shown += c;
  }
  HWND edit = GetDlgItem(IDC_SUMMARY_TEXT);
  SetWindowTextW(edit, shown.c_str());

  // As wide as the longest line and as tall as the work area, within it.
  int line = 0;
  const SIZE size = TextSize(reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)), text, line);
  RECT margins{7, 7, 0, 0};
  MapDialogRect(window, &margins);
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
  RECT button{0, 0, 50, 14};
  MapDialogRect(window, &button);
  const RECT work = WorkAreaOf(GetWindow(window, GW_OWNER) ? GetWindow(window, GW_OWNER) : window);
  const int workWidth = work.right - work.left, workHeight = work.bottom - work.top;
  const int wanted = size.cx + 2 * line + GetSystemMetrics(SM_CXVSCROLL) + 2 * margins.left +
                     (frame.right - frame.left);
  const int width = std::min(workWidth, std::max(wanted, static_cast<int>(4 * button.right)));
  SetWindowPos(window, nullptr, work.left + (workWidth - width) / 2, work.top, width, workHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client;
  GetClientRect(window, &client);
  Layout(client.right, client.bottom);
  // The caret at the start, nothing selected: the box opens at its top.
  SendMessageW(edit, EM_SETSEL, 0, 0);
  SetFocus(GetDlgItem(IDOK));
}

void CSummaryDlg::Layout(int width, int height) {
  RECT units{7, 7, 50, 14};
  MapDialogRect(window, &units);
  const int margin = units.left, buttonWidth = units.right, buttonHeight = units.bottom;
  HWND button = GetDlgItem(IDOK);
  const int buttonTop = height - margin - buttonHeight;
  MoveWindow(GetDlgItem(IDC_SUMMARY_TEXT), margin, margin, std::max(0, width - 2 * margin),
             std::max(0, buttonTop - 2 * margin), TRUE);
  MoveWindow(button, (width - buttonWidth) / 2, buttonTop, buttonWidth, buttonHeight, TRUE);
}
