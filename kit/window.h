// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers over a window handle.
#ifndef VELMARO_KIT_WINDOW_H
#define VELMARO_KIT_WINDOW_H

#include <windows.h>

#include <string>

namespace kit {

// The window's title, whole.
std::wstring GetWindowTextWhole(HWND window);

// Where a window of the size of `self` goes when centred over `target`,
// moved back inside `work` where it would stick out (its top left corner
// stays inside when it is larger than the work area).
POINT CenteredPosition(const RECT& self, const RECT& target, const RECT& work);

// Centres `window` over `owner` when the owner is visible and not
// minimised, otherwise over the work area of the window's own monitor;
// either way inside the work area of that monitor.
void CenterWindow(HWND window, HWND owner);

}  // namespace kit

#endif
