// SPDX-License-Identifier: GPL-3.0-or-later
// A static control turned into a link: an underlined label in the link
// colour, a tooltip with the address, its own cursor, and a click that
// opens the address with the shell and marks the link visited.
#ifndef VELMARO_KIT_HYPERLINK_H
#define VELMARO_KIT_HYPERLINK_H

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace kit {

// A colour as the browser settings write it: three decimal numbers from 0
// to 255 for red, green and blue, separated by commas, white space allowed
// around each number. Anything else gives nothing.
std::optional<COLORREF> ParseColorSetting(std::wstring_view text);

class CHyperLink {
 public:
  static constexpr COLORREF kLinkColor = RGB(0, 0, 255);
  static constexpr COLORREF kVisitedColor = RGB(128, 0, 128);

  CHyperLink() = default;
  ~CHyperLink();
  CHyperLink(const CHyperLink&) = delete;
  CHyperLink& operator=(const CHyperLink&) = delete;

  void SetHyperLink(std::wstring_view address) { this->address = address; }
  // What the control draws in place of the static control's own text.
  void SetLabel(std::wstring_view label) { this->label = label; }
  // Takes over the static control: reads the link colours from the user's
  // browser settings, sets the hand cursor and adds the tooltip.
  bool SubclassWindow(HWND control);
  // Replaces the cursor shown over the label.
  void SetLinkCursor(HCURSOR cursor) { this->cursor = cursor; }

  // Opens the address with the shell's "open"; marks the link visited when
  // that worked.
  bool Navigate();

  bool IsVisited() const { return visited; }
  COLORREF GetLinkColor() const { return linkColor; }
  COLORREF GetVisitedColor() const { return visitedColor; }

 private:
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR data);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  void ReadColors();
  void MakeFont();
  void Paint(HDC dc);
  RECT LabelRect();
  bool OverLabel(POINT client);
  const std::wstring& DrawnText();

  HWND control = nullptr;
  HWND tooltip = nullptr;
  HFONT font = nullptr;
  HCURSOR cursor = nullptr;
  std::wstring address, label, controlText;
  COLORREF linkColor = kLinkColor, visitedColor = kVisitedColor;
  bool visited = false, pressed = false;
};

}  // namespace kit

#endif
