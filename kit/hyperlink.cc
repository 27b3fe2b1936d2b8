// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/hyperlink.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cwchar>

#include "kit/window.h"

namespace kit {
namespace {

// The procedure and this id together name the subclass, so removal must pass the same pair as
// SetWindowSubclass.
constexpr UINT_PTR kSubclassId = 1;

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t'; }

// Reads one setting of the browser's key as a colour; anything missing,
// of another type or malformed leaves `color` as it is.
void ReadColorSetting(HKEY key, const wchar_t* name, COLORREF& color) {
  wchar_t buffer[64] = L"";
  DWORD type = 0;
  // One character short of the buffer: the value need not end in a NUL.
  DWORD size = sizeof buffer - sizeof(wchar_t);
  // A value too long for the buffer fails here as well, and the colour stays.
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
      ERROR_SUCCESS)
    return;
  if (type != REG_SZ) return;
  // size now holds the bytes read. "0,0,255" stored with its NUL is 16 bytes, so at most 8
  // characters are searched and 7 are kept.
  size_t length = wcsnlen(buffer, size / sizeof(wchar_t));
  if (auto parsed = ParseColorSetting(std::wstring_view(buffer, length))) color = *parsed;
}

}  // namespace

// Accepts exactly three decimal numbers from 0 to 255 with commas between them and spaces or tabs
// around them: " 0, 102,204 " gives RGB(0, 102, 204), while "1,2" and "0,0,256" give nothing.
std::optional<COLORREF> ParseColorSetting(std::wstring_view text) {
  int parts[3];
  size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    int value = 0, digits = 0;
    while (pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9') {
      value = value * 10 + (text[pos] - L'0');
      // Stopping at the fourth digit keeps value far from overflow; it also refuses "0255",
      // leading zero or not.
      if (++digits > 3) return std::nullopt;
      ++pos;
    }
    if (digits == 0 || value > 255) return std::nullopt;
    parts[i] = value;
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    if (i < 2) {
      if (pos == text.size() || text[pos] != L',') return std::nullopt;
      ++pos;
    }
  }
  if (pos != text.size()) return std::nullopt;
  return RGB(parts[0], parts[1], parts[2]);
}

CHyperLink::~CHyperLink() {
  // The subclass holds a pointer to this object, so it must go before the object does. After
  // WM_NCDESTROY control is null and there is nothing to remove.
  if (control) RemoveWindowSubclass(control, SubclassProc, kSubclassId);
  if (font) DeleteObject(font);
}

bool CHyperLink::SubclassWindow(HWND control) {
  // One object serves one control at a time; a null control or a second attachment is refused.
  if (!control || this->control) return false;
  if (!SetWindowSubclass(control, SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this)))
    return false;
  // Set before anything below sends the control a message: the subclass is already active, and
  // Handle and MakeFont work on this member.
  this->control = control;
  controlText = GetWindowTextWhole(control);
  ReadColors();
  cursor = LoadCursorW(nullptr, IDC_HAND);
  // The static control reports mouse input to itself only with SS_NOTIFY.
  SetWindowLongPtrW(control, GWL_STYLE, GetWindowLongPtrW(control, GWL_STYLE) | SS_NOTIFY);
  MakeFont();

  tooltip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, GetParent(control),
                            nullptr, nullptr, nullptr);
  if (tooltip) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // uId is a window handle, and the tooltip watches that window's mouse messages itself, so none
    // need relaying.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = address.data();
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  InvalidateRect(control, nullptr, TRUE);
  return true;
}

void CHyperLink::ReadColors() {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Internet Explorer\\Settings", 0,
                    KEY_READ, &key) != ERROR_SUCCESS)
    return;
  // The two values are read independently; one that is absent or malformed leaves its own colour
  // unchanged.
  ReadColorSetting(key, L"Anchor Color", linkColor);
  ReadColorSetting(key, L"Anchor Color Visited", visitedColor);
  RegCloseKey(key);
}

void CHyperLink::MakeFont() {
  if (font) DeleteObject(font);
  font = nullptr;
  // The control's font is not owned here and is only copied, with an underline added. No font set
  // means the stock GUI font; if no copy can be made, font stays null and drawing falls back to
  // that stock font.
  HFONT base = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  if (!base) base = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  LOGFONTW description;
  if (GetObjectW(base, sizeof description, &description) == sizeof description) {
    description.lfUnderline = TRUE;
    font = CreateFontIndirectW(&description);
  }
}

// The label wins over the control's own text, and the address is the last resort. Measuring and
// painting both ask here, so the clickable area matches what is drawn.
const std::wstring& CHyperLink::DrawnText() {
  if (!label.empty()) return label;
  if (!controlText.empty()) return controlText;
  return address;
}

// DrawText flags for the static control's alignment.
static UINT TextFormat(HWND control) {
  const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE) & SS_TYPEMASK;
  // DT_NOPREFIX draws an ampersand, common in web addresses, as itself instead of as an underline
  // mark.
  UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_TOP;
  if (style == SS_CENTER) format |= DT_CENTER;
  else if (style == SS_RIGHT) format |= DT_RIGHT;
  return format;
}

RECT CHyperLink::LabelRect() {
  RECT client;
  GetClientRect(control, &client);
  RECT text = client;
  HDC dc = GetDC(control);
  // The text must be measured in the font Paint uses, or the clickable area would not fit it.
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  const std::wstring& shown = DrawnText();
  DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &text,
            TextFormat(control) | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  // DT_CALCRECT keeps the left edge: shift the rectangle as drawn.
  const LONG width = text.right - text.left;
  const UINT format = TextFormat(control);
  // In a client area 200 wide, a text 80 wide spans 60 to 140 when centred and 120 to 200 when
  // right-aligned.
  if (format & DT_CENTER) text.left = client.left + (client.right - client.left - width) / 2;
  else if (format & DT_RIGHT) text.left = client.right - width;
  text.right = text.left + width;
  return text;
}

bool CHyperLink::OverLabel(POINT client) {
  RECT text = LabelRect();
  return PtInRect(&text, client) != FALSE;
}

void CHyperLink::Paint(HDC dc) {
  RECT client;
  GetClientRect(control, &client);
  HWND parent = GetParent(control);
  // The parent supplies the background as for an ordinary static control. It may also change the
  // colours of the device context, so the text colour and background mode are set afterwards. The
  // brush stays the parent's and is not deleted.
  HBRUSH background = reinterpret_cast<HBRUSH>(
      SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                   reinterpret_cast<LPARAM>(control)));
  FillRect(dc, &client, background ? background : GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, visited ? visitedColor : linkColor);
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  const std::wstring& shown = DrawnText();
  DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &client, TextFormat(control));
  SelectObject(dc, old);
}

bool CHyperLink::Navigate() {
  HINSTANCE result = ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr,
                                   SW_SHOWNORMAL);
  // ShellExecute reports success by a value above 32. On failure the link keeps its unvisited or
  // visited state.
  if (reinterpret_cast<INT_PTR>(result) <= 32) return false;
  visited = true;
  if (control) InvalidateRect(control, nullptr, TRUE);
  return true;
}

LRESULT CHyperLink::Handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  // A case that returns keeps handled true and ends the message; one that breaks reaches the
  // bottom, where handled turns false and the control's own processing follows.
  handled = true;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(control, &paint);
      Paint(dc);
      EndPaint(control, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client area, so erasing first would just cause flicker.
      return 1;
    case WM_SETFONT:
      // The control must take the new font first, because MakeFont asks it for the current one.
      DefSubclassProc(control, message, wParam, lParam);
      MakeFont();
      return 0;
    case WM_SETTEXT:
      // The copy is kept for drawing and the message still goes on to the control; a null text
      // counts as empty.
      controlText = reinterpret_cast<const wchar_t*>(lParam) ? reinterpret_cast<const wchar_t*>(lParam) : L"";
      break;
    case WM_SETCURSOR: {
      POINT at;
      GetCursorPos(&at);
      ScreenToClient(control, &at);
      if (cursor && OverLabel(at)) {
        SetCursor(cursor);
        return TRUE;
      }
      break;
    }
    case WM_LBUTTONDOWN: {
      // The casts keep the sign: with the mouse captured, a point left of the control has x = -5,
      // which would otherwise read as 65531.
      POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (OverLabel(at)) {
        // Capture brings the button's release here even outside the control; releasing off the
        // text then cancels the click.
        SetCapture(control);
        pressed = true;
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (pressed) {
        pressed = false;
        ReleaseCapture();
        if (OverLabel(at)) Navigate();
      }
      return 0;
    }
    case WM_NCDESTROY:
      // The subclass must be removed before the window is gone. Clearing control keeps the
      // destructor from touching a dead handle.
      RemoveWindowSubclass(control, SubclassProc, kSubclassId);
      control = nullptr;
      tooltip = nullptr;
      break;
  }
  handled = false;
  return 0;
}

LRESULT CALLBACK CHyperLink::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR, DWORD_PTR data) {
  CHyperLink* self = reinterpret_cast<CHyperLink*>(data);
  bool handled = false;
  LRESULT result = self->Handle(message, wParam, lParam, handled);
  if (handled) return result;
  // Passes window rather than self->control, which is already null after WM_NCDESTROY.
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace kit
