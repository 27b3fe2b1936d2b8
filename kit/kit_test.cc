// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the window kit, run under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include "kit/dialog.h"
#include "kit/hyperlink.h"
#include "kit/text.h"
#include "kit/window.h"
#include "res/resource.h"

namespace {

TEST(Text, Utf8AndUtf16RoundTrip) {
  const std::string samples[] = {"", "Velmaro", "线路\\方案一.txt", "【2个文件】成功生成：",
                                 "\xF0\x9F\x9A\x86 train"};
  for (const std::string& sample : samples) EXPECT_EQ(kit::Narrow(kit::Widen(sample)), sample);
  EXPECT_EQ(kit::Widen("线路"), L"\u7EBF\u8DEF");
  EXPECT_EQ(kit::Widen("\xF0\x9F\x9A\x86").size(), 2u);  // a surrogate pair
  EXPECT_EQ(kit::Widen("a\xFF" "b"), L"a\uFFFDb");       // broken input is replaced
}

TEST(HyperLink, ColorSettingParsing) {
  const struct {
    const wchar_t* text;
    bool valid;
    COLORREF color;
  } cases[] = {
      {L"0,0,255", true, RGB(0, 0, 255)},
      {L"128,0,128", true, RGB(128, 0, 128)},
      {L" 10 , 20 ,30 ", true, RGB(10, 20, 30)},
      {L"255,255,255", true, RGB(255, 255, 255)},
      {L"007,0,0", true, RGB(7, 0, 0)},
      {L"", false, 0},
      {L"1,2", false, 0},
      {L"1,2,3,4", false, 0},
      {L"256,0,0", false, 0},
      {L"1000,0,0", false, 0},
      {L"-1,0,0", false, 0},
      {L"+1,0,0", false, 0},
      {L"1,,3", false, 0},
      {L"1,2,3,", false, 0},
      {L"1;2;3", false, 0},
      {L"0x10,0,0", false, 0},
      {L"1 2,3,4", false, 0},
      {L"99999999999999999999,0,0", false, 0},
  };
  for (const auto& c : cases) {
    auto parsed = kit::ParseColorSetting(c.text);
    ASSERT_EQ(parsed.has_value(), c.valid) << kit::Narrow(c.text);
    if (c.valid) {
      EXPECT_EQ(*parsed, c.color) << kit::Narrow(c.text);
    }
  }
}

// The browser's colours are read when the link is attached; malformed or
// mistyped settings leave the defaults.
TEST(HyperLink, ColorsFromTheBrowserSettings) {
  const wchar_t* keyName = L"Software\\Microsoft\\Internet Explorer\\Settings";
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, keyName, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  auto setText = [&](const wchar_t* name, const wchar_t* value) {
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
  };
  const struct {
    const wchar_t* link;     // null: value absent
    const wchar_t* visited;  // null: value absent
    COLORREF linkColor, visitedColor;
  } cases[] = {
      {nullptr, nullptr, RGB(0, 0, 255), RGB(128, 0, 128)},
      {L"10,20,30", L"40, 50, 60", RGB(10, 20, 30), RGB(40, 50, 60)},
      {L"red", L"1,2,300", RGB(0, 0, 255), RGB(128, 0, 128)},
  };
  for (const auto& c : cases) {
    RegDeleteValueW(key, L"Anchor Color");
    RegDeleteValueW(key, L"Anchor Color Visited");
    if (c.link) setText(L"Anchor Color", c.link);
    if (c.visited) setText(L"Anchor Color Visited", c.visited);
    HWND control = CreateWindowExW(0, L"STATIC", L"label", WS_POPUP | SS_CENTER, 0, 0, 100, 20,
                                   nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(control);
    {
      kit::CHyperLink link;
      link.SetHyperLink(L"https://velmaro.example/");
      ASSERT_TRUE(link.SubclassWindow(control));
      EXPECT_EQ(link.GetLinkColor(), c.linkColor);
      EXPECT_EQ(link.GetVisitedColor(), c.visitedColor);
      EXPECT_FALSE(link.IsVisited());
      // The static control now reports clicks to itself.
      EXPECT_TRUE(GetWindowLongPtrW(control, GWL_STYLE) & SS_NOTIFY);
    }
    DestroyWindow(control);
  }
  // A value of another type is ignored.
  DWORD number = 0x00FF00;
  RegSetValueExW(key, L"Anchor Color", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                 sizeof number);
  HWND control = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
  {
    kit::CHyperLink link;
    link.SubclassWindow(control);
    EXPECT_EQ(link.GetLinkColor(), RGB(0, 0, 255));
  }
  DestroyWindow(control);
  RegDeleteValueW(key, L"Anchor Color");
  RegDeleteValueW(key, L"Anchor Color Visited");
  RegCloseKey(key);
}

// A click on the label opens the address with the shell; only a
// successful open marks the link visited. (A program of Wine's own stands
// in for a web address, which would need a browser.)
TEST(HyperLink, ClickOpensTheAddress) {
  const struct {
    const wchar_t* address;
    bool opens;
  } cases[] = {{L"C:\\windows\\system32\\hostname.exe", true},
               {L"C:\\no such folder\\nothing.velmaro", false}};
  for (const auto& c : cases) {
    HWND control = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE | SS_CENTER, 0, 0,
                                   200, 30, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(control);
    kit::CHyperLink link;
    link.SetHyperLink(c.address);
    link.SetLabel(L"Velmaro developers");
    ASSERT_TRUE(link.SubclassWindow(control));
    // A click beside the centred label does nothing.
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 5));
    SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(2, 5));
    EXPECT_FALSE(link.IsVisited());
    // One in its middle opens the address.
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 5));
    SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(100, 5));
    EXPECT_EQ(link.IsVisited(), c.opens) << kit::Narrow(c.address);
    DestroyWindow(control);
  }
}

TEST(Window, CenteredPosition) {
  const RECT work{0, 0, 1000, 800};
  const struct {
    RECT self, target;
    LONG x, y;
  } cases[] = {
      {{0, 0, 200, 100}, work, 400, 350},                   // on the work area
      {{0, 0, 200, 100}, {100, 100, 500, 300}, 200, 150},   // over an owner
      {{0, 0, 200, 100}, {900, 700, 1100, 900}, 800, 700},  // owner off the edge: pushed back
      {{0, 0, 200, 100}, {-300, -200, 0, 0}, 0, 0},
      {{0, 0, 1200, 900}, work, 0, 0},                      // larger than the work area
  };
  for (const auto& c : cases) {
    POINT at = kit::CenteredPosition(c.self, c.target, work);
    EXPECT_EQ(at.x, c.x);
    EXPECT_EQ(at.y, c.y);
  }
}

// A dialog of the kit whose message map handles WM_INITDIALOG and one
// command, and leaves the rest to the default processing.
class CTestDialog : public kit::CDialogImpl {
 public:
  CTestDialog(int templateId, WPARAM command) : kit::CDialogImpl(templateId), command(command) {}
  int initCount = 0;

 protected:
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) override {
    if (message == WM_INITDIALOG) {
      ++initCount;
      PostMessageW(window, WM_COMMAND, command, 0);
      result = TRUE;
      return true;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == 1) {
      EndDialog(41);
      result = 0;
      return true;
    }
    return false;
  }

 private:
  WPARAM command;
};

TEST(Dialog, MessageMapAndModalResult) {
  // A handled command ends the dialog with its value.
  CTestDialog handled(IDD_ABOUTBOX, MAKEWPARAM(1, BN_CLICKED));
  EXPECT_EQ(handled.DoModal(nullptr), 41);
  EXPECT_EQ(handled.initCount, 1);
  EXPECT_EQ(handled.window, nullptr);
  // A template that does not exist.
  CTestDialog missing(12345, 0);
  EXPECT_EQ(missing.DoModal(nullptr), -1);
}

}  // namespace
