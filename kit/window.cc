// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/window.h"

namespace kit {

std::wstring GetWindowTextWhole(HWND window) {
  int length = GetWindowTextLengthW(window);
  // One more than the length, for the null that GetWindowTextW writes.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  length = GetWindowTextW(window, text.data(), length + 1);
  // The copied count can be below the length asked first; an empty title or a failure gives 0 and
  // so an empty string.
  text.resize(static_cast<size_t>(length > 0 ? length : 0));
  return text;
}

POINT CenteredPosition(const RECT& self, const RECT& target, const RECT& work) {
  const LONG width = self.right - self.left, height = self.bottom - self.top;
  LONG x = target.left + ((target.right - target.left) - width) / 2;
  LONG y = target.top + ((target.bottom - target.top) - height) / 2;
  // The right edge goes first so that the left one wins: a width of 1200 over 0 to 1000 gives
  // -100, then -200, then 0.
  if (x + width > work.right) x = work.right - width;
  if (x < work.left) x = work.left;
  if (y + height > work.bottom) y = work.bottom - height;
  if (y < work.top) y = work.top;
  return POINT{x, y};
}

void CenterWindow(HWND window, HWND owner) {
  const bool overOwner = owner && IsWindowVisible(owner) && !IsIconic(owner);
  HMONITOR monitor = MonitorFromWindow(overOwner ? owner : window, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  // GetMonitorInfoW fails unless the size is set first.
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) return;
  RECT self, target = info.rcWork;
  GetWindowRect(window, &self);
  if (overOwner) GetWindowRect(owner, &target);
  POINT at = CenteredPosition(self, target, info.rcWork);
  // SWP_NOSIZE makes the two zeros ignored.
  SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace kit
