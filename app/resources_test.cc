// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the program's resources, linked into this test program from the
// same .rc as velmaro.exe, and of the About box's message handling.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <cwctype>
#include <set>
#include <string>
#include <vector>

#include "app/about_dlg.h"
#include "app/main_dlg.h"
#include "app/messages.h"
#include "app/win_window.h"
#include "kit/text.h"
#include "kit/window.h"
#include "res/resource.h"

namespace {

// Reads resources back out of the running test program and compares them with the values written
// here. Dialog templates go from Resource through CTemplateReader into a Dialog, which
// ExpectControls compares control by control. The two dialogs are also run for real: a probe
// subclass lets the dialog handle WM_INITDIALOG, records what it finds while the window still
// exists, then posts the command that ends it. The test looks at the records once DoModal has
// returned. The main dialog's probe reads the template a second time, to compare the controls as
// created with the controls as written.
const LANGID kChinesePrc = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);

// The string table holds exactly the catalogue of app/messages.inc.
TEST(Resources, StringTableIsTheCatalogue) {
  // No dialog is needed behind this window: LoadText goes only through the module's resource
  // instance.
  CWinMainWindow window;
  int count = 0;
  for (const CatalogueEntry* entry = CatalogueBegin(); entry != CatalogueEnd(); ++entry, ++count)
    EXPECT_EQ(window.LoadText(entry->id), entry->text) << entry->id;
  // With an empty catalogue the loop would pass without comparing anything.
  EXPECT_GT(count, 0);
  // LoadStringW returns 0 for an id that has no string, and LoadText turns that into an empty
  // text.
  EXPECT_EQ(window.LoadText(100), "");
  EXPECT_EQ(window.LoadText(150), "");
  EXPECT_EQ(window.LoadText(299), "");
  // Spot checks of the spaces that are easy to lose.
  EXPECT_EQ(window.LoadText(Message::NoPoints).back(), ' ');
  EXPECT_NE(window.LoadText(Message::Summary).find("：%s\n【"), std::string::npos);
  // A text written over several lines is one text, its quotes kept.
  EXPECT_NE(window.LoadText(Message::UsageHead).find("\n\"//\" starts a comment."), std::string::npos);
}

// Reads a resource's bytes.
std::vector<unsigned char> Resource(const wchar_t* type, int id, LANGID* language = nullptr) {
  // A null module means the program file of the process, here the test program. A resource that
  // isn't found gives an empty vector, so callers check the size before they index into it.
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), type);
  if (!found) return {};
  if (language) {
    *language = 0;
    // The callback returns TRUE to go on, so with several languages the last one listed would stay
    // in *language. With none it stays 0.
    EnumResourceLanguagesW(
        nullptr, type, MAKEINTRESOURCEW(id),
        [](HMODULE, LPCWSTR, LPCWSTR, WORD lang, LONG_PTR out) {
          *reinterpret_cast<LANGID*>(out) = lang;
          return TRUE;
        },
        reinterpret_cast<LONG_PTR>(language));
  }
  // The locked pointer leads into the loaded module and needs no release; the copy gives callers a
  // vector of their own.
  const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, found)));
  return std::vector<unsigned char>(data, data + SizeofResource(nullptr, found));
}

// A reader of an extended dialog template.
class CTemplateReader {
 public:
  // Only a reference is kept, so the bytes must outlive the reader.
  explicit CTemplateReader(const std::vector<unsigned char>& bytes) : bytes(bytes) {}
  // Past the end this gives 0 but still moves on, so a template cut short reads as zeros and shows
  // up as failed comparisons, not as a read outside the vector.
  WORD Word() {
    WORD value = 0;
    if (pos + 2 <= bytes.size()) std::memcpy(&value, &bytes[pos], 2);
    pos += 2;
    return value;
  }
  // The low word comes first: 0x5678 then 0x1234 give 0x12345678. The two reads stand in separate
  // statements because within one expression their order would not be fixed.
  DWORD Dword() {
    DWORD value = Word();
    return value | static_cast<DWORD>(Word()) << 16;
  }
  // Positions are signed: 0xFFFF reads as -1.
  short Short() { return static_cast<short>(Word()); }
  // A text, or "#n" for a number.
  std::string TextOrNumber() {
    // The first word decides the form. 0xFFFF announces a number in the next word, so 0xFFFF
    // 0x0080 gives "#128"; 0 is an empty text; anything else is already the first character of a
    // text that ends with a zero word.
    WORD first = Word();
    if (first == 0xFFFF) return "#" + std::to_string(Word());
    std::wstring text;
    // The check of pos ends the loop when the closing zero is missing.
    for (WORD c = first; c != 0 && pos < bytes.size(); c = Word()) text += static_cast<wchar_t>(c);
    return kit::Narrow(text);
  }
  // Rounds up to a multiple of four, counted from the start of the template: 26 becomes 28, and 28
  // stays.
  void AlignDword() { pos = (pos + 3) & ~size_t(3); }
  void Skip(size_t n) { pos += n; }

 private:
  const std::vector<unsigned char>& bytes;
  size_t pos = 0;
};

// One control as the template stores it, in dialog units. The order of the fields matters, since
// the expected tables fill them by position. The id has 32 bits, as in an extended template, and
// text may be "#n" where the control names a resource by number.
struct Control {
  DWORD id;
  std::string windowClass, text;
  short x, y, cx, cy;
  DWORD style, exStyle;
};

// The header of a template and its controls in template order, which is also their tab order.
struct Dialog {
  DWORD style, exStyle;
  short x, y, cx, cy;
  std::string title, font;
  WORD pointSize;
  std::vector<Control> controls;
};

// A predefined control class, named or by its number: the dialog manager
// takes both alike.
std::string ClassNumber(std::string name) {
  // Class names are compared without regard to case. A name outside the three comes back in
  // capitals, which is why the progress bar is expected as "MSCTLS_PROGRESS32"; a number such as
  // "#128" passes through unchanged.
  for (char& c : name) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  if (name == "BUTTON") return "#128";
  if (name == "EDIT") return "#129";
  if (name == "STATIC") return "#130";
  return name;
}

// Walks the template from front to back. Each read moves the position, so even values nobody needs
// must be read, and no two reads may change places. The checks inside are EXPECT because ASSERT
// can't be used in a function that returns a value.
Dialog ReadDialog(int id, LANGID* language) {
  const std::vector<unsigned char> bytes = Resource(RT_DIALOG, id, language);
  Dialog dialog{};
  // A missing resource gives a dialog of zeros with no controls, which the callers' comparisons
  // then report.
  if (bytes.empty()) return dialog;
  CTemplateReader in(bytes);
  EXPECT_EQ(in.Word(), 1);       // version
  EXPECT_EQ(in.Word(), 0xFFFF);  // extended template
  in.Dword();                    // help id
  // An extended template stores the extended style ahead of the style, both here and in its
  // controls.
  dialog.exStyle = in.Dword();
  dialog.style = in.Dword();
  const WORD count = in.Word();
  dialog.x = in.Short();
  dialog.y = in.Short();
  dialog.cx = in.Short();
  dialog.cy = in.Short();
  EXPECT_EQ(in.TextOrNumber(), "");  // no menu
  EXPECT_EQ(in.TextOrNumber(), "");  // the dialog class
  dialog.title = in.TextOrNumber();
  // The fields from here to the font name are present only in a template with a font style such as
  // DS_SETFONT. Both dialogs have it; without it, everything after this would be read from the
  // wrong place.
  dialog.pointSize = in.Word();
  in.Word();  // weight
  in.Skip(2); // italic, character set
  dialog.font = in.TextOrNumber();
  for (WORD i = 0; i < count; ++i) {
    // Each control starts on a four-byte boundary, while the text or data before it may end two
    // bytes short of one.
    in.AlignDword();
    Control control{};
    in.Dword();  // help id
    control.exStyle = in.Dword();
    control.style = in.Dword();
    control.x = in.Short();
    control.y = in.Short();
    control.cx = in.Short();
    control.cy = in.Short();
    control.id = in.Dword();
    control.windowClass = ClassNumber(in.TextOrNumber());
    control.text = in.TextOrNumber();
    // The inner read takes the length and steps over it, then Skip passes that many bytes.
    in.Skip(in.Word());  // creation data
    dialog.controls.push_back(control);
  }
  return dialog;
}

// Nearly every control has these two styles; the progress bar is hidden and so is listed with
// WS_CHILD alone.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// The id -1 of controls that the program doesn't address, as 32 bits.
constexpr DWORD kNoId = 0xFFFFFFFF;
const char* const kButton = "#128";
const char* const kEdit = "#129";
const char* const kStatic = "#130";

// Compares by position, so a control that has moved in the tab order fails even if nothing else
// about it changed. The ASSERT leaves only this function: the calling test goes on.
void ExpectControls(const Dialog& dialog, const std::vector<Control>& expected) {
  ASSERT_EQ(dialog.controls.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const Control &got = dialog.controls[i], &want = expected[i];
    SCOPED_TRACE("control " + std::to_string(i) + " \"" + want.text + "\"");
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.windowClass, want.windowClass);
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.cx, want.cx);
    EXPECT_EQ(got.cy, want.cy);
    EXPECT_EQ(got.style, want.style) << std::hex << got.style << " " << want.style;
    EXPECT_EQ(got.exStyle, want.exStyle) << std::hex << got.exStyle << " " << want.exStyle;
  }
}

TEST(Resources, MainDialogTemplate) {
  LANGID language = 0;
  const Dialog dialog = ReadDialog(IDD_MAINDLG, &language);
  EXPECT_EQ(language, kChinesePrc);
  EXPECT_EQ(dialog.style, static_cast<DWORD>(DS_SETFONT | DS_FIXEDSYS | DS_MODALFRAME | WS_CAPTION |
                                             WS_SYSMENU | WS_MINIMIZEBOX));
  EXPECT_EQ(dialog.exStyle, static_cast<DWORD>(WS_EX_STATICEDGE));
  // The same width as ever; taller by the further outputs' group.
  EXPECT_EQ(dialog.cx, 279);
  // The lowest control starts at 342 and is 16 high, which with a margin of 7 makes 365. Likewise
  // the width: 222 + 50 + 7 = 279.
  EXPECT_EQ(dialog.cy, 365);
  EXPECT_EQ(dialog.title, "Velmaro");
  EXPECT_EQ(dialog.font, "MS Shell Dlg");
  EXPECT_EQ(dialog.pointSize, 8);
  const DWORD defButton = kChild | BS_DEFPUSHBUTTON | WS_TABSTOP;
  const DWORD button = kChild | BS_PUSHBUTTON | WS_TABSTOP;
  // WS_GROUP starts a new group and so ends the one before. The first of the further boxes carries
  // it, and the step's label after the last box carries it again, which keeps the arrow keys among
  // those boxes.
  const DWORD label = kChild | SS_LEFT | WS_GROUP;
  const DWORD edit = kChild | ES_LEFT | ES_AUTOHSCROLL | ES_READONLY | WS_TABSTOP;
  const DWORD editEx = WS_EX_STATICEDGE | WS_EX_TRANSPARENT;
  const DWORD check = kChild | BS_AUTOCHECKBOX | WS_TABSTOP;
  // Unlike the path edits these are typed into, so ES_READONLY is absent.
  const DWORD stepEdit = kChild | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
  // The first 13 in their places as they were, then the further outputs'
  // boxes one after the other (the arrow keys move among them alone), the
  // step and the offsets, the hidden progress bar, and the lines of the
  // file of surveyed points and the profile file. Each control after the
  // 13 with a text has an access key.
  // The outputs' boxes and the step edit have no text of their own: the
  // dialog gives them theirs.
  ExpectControls(dialog, {
      {IDOK, kButton, "生成", 222, 53, 50, 14, defButton, 0},
      {IDCANCEL, kButton, "关闭", 222, 81, 50, 14, button, 0},
      {ID_APP_ABOUT, kButton, "关于", 222, 114, 50, 14, button, 0},
      {kNoId, kStatic, "交点坐标数据文件：", 7, 7, 88, 12, label, 0},
      {IDC_INPUT_PATH, kEdit, "", 7, 22, 200, 16, edit, editEx},
      {kNoId, kButton, "成果文件：", 7, 45, 201, 83, kChild | BS_GROUPBOX, 0},
      {kNoId, kStatic, "Quorvane", 23, 56, 88, 12, label, 0},
      {IDC_AXES_PATH, kEdit, "", 23, 69, 173, 16, edit, editEx},
      {IDC_OUTPUT_BOX + 0, kButton, "", 7, 55, 12, 13, check, 0},
      {kNoId, kStatic, "Geopak", 21, 91, 88, 12, label, 0},
      {IDC_GEO_PATH, kEdit, "", 21, 104, 173, 16, edit, editEx},
      {IDC_OUTPUT_BOX + 1, kButton, "", 7, 89, 12, 13, check, 0},
      {IDC_BROWSE, kButton, "浏览 ", 222, 23, 50, 14, defButton, 0},
      {kNoId, kButton, "更多成果(&F)：", 7, 133, 265, 153, kChild | BS_GROUPBOX, 0},
      {IDC_OUTPUT_BOX + 2, kButton, "", 15, 146, 140, 10, check | WS_GROUP, 0},
      {IDC_OUTPUT_BOX + 3, kButton, "", 15, 160, 140, 10, check, 0},
      {IDC_OUTPUT_BOX + 4, kButton, "", 15, 174, 140, 10, check, 0},
      {IDC_OUTPUT_BOX + 5, kButton, "", 15, 188, 140, 10, check, 0},
      {IDC_OUTPUT_BOX + 6, kButton, "", 15, 202, 140, 10, check, 0},
      {IDC_OUTPUT_BOX + 7, kButton, "", 15, 216, 140, 10, check, 0},
      {IDC_OUTPUT_BOX + 8, kButton, "", 15, 230, 140, 10, check, 0},
      {IDC_OUTPUT_BOX + 9, kButton, "", 15, 244, 140, 10, check, 0},
      {IDC_OUTPUT_BOX + 10, kButton, "", 15, 258, 140, 10, check, 0},
      {IDC_OUTPUT_BOX + 11, kButton, "", 15, 272, 140, 10, check, 0},
      {kNoId, kStatic, "桩距(&m)：", 158, 161, 50, 10, label, 0},
      {IDC_STEP, kEdit, "", 210, 158, 40, 14, stepEdit, 0},
      {kNoId, kStatic, "边距(m)(&T)：", 158, 175, 50, 10, label, 0},
      {IDC_OFFSETS, kEdit, "", 210, 172, 58, 14, stepEdit, 0},
      {IDC_PROGRESS, "MSCTLS_PROGRESS32", "", 158, 272, 110, 10, WS_CHILD | WS_GROUP, 0},
      {kNoId, kStatic, "纵断面文件(&R)：", 7, 292, 88, 12, label, 0},
      {IDC_PROFILE_PATH, kEdit, "", 7, 307, 200, 16, edit, editEx},
      {IDC_PROFILE_BROWSE, kButton, "浏览(&W) ", 222, 308, 50, 14, button, 0},
      {kNoId, kStatic, "测量点文件(&U)：", 7, 327, 88, 12, label, 0},
      {IDC_SURVEY_PATH, kEdit, "", 7, 342, 200, 16, edit, editEx},
      {IDC_SURVEY_BROWSE, kButton, "浏览(&B) ", 222, 343, 50, 14, button, 0},
  });
}

TEST(Resources, AboutBoxTemplate) {
  LANGID language = 0;
  const Dialog dialog = ReadDialog(IDD_ABOUTBOX, &language);
  EXPECT_EQ(language, kChinesePrc);
  EXPECT_EQ(dialog.style, static_cast<DWORD>(DS_SETFONT | DS_FIXEDSYS | DS_MODALFRAME | WS_POPUP |
                                             WS_CAPTION | WS_SYSMENU));
  EXPECT_EQ(dialog.exStyle, 0u);
  EXPECT_EQ(dialog.cx, 189);
  EXPECT_EQ(dialog.cy, 101);
  EXPECT_EQ(dialog.title, "关于此程序");
  EXPECT_EQ(dialog.font, "MS Shell Dlg");
  EXPECT_EQ(dialog.pointSize, 8);
  // Stops the test here if the count differs, since the next line takes control 1 by its index.
  ASSERT_EQ(dialog.controls.size(), 5u);
  const std::string version = dialog.controls[1].text;
  // The prefix is 14 characters long: 12 for the name and version and two line breaks. The two
  // checks below start from that 14: no further line break after it, and at least one character
  // more.
  EXPECT_EQ(version.rfind("Velmaro v1.0\n\n", 0), 0u) << version;
  EXPECT_EQ(version.find('\n', 14), std::string::npos) << "three lines";
  EXPECT_GT(version.size(), 14u) << "the maker's notice";
  // The version text is compared with itself here, its content having been checked above. "#209"
  // is an icon given by number.
  ExpectControls(dialog, {
      {IDOK, kButton, "关闭", 129, 79, 50, 14, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0},
      {kNoId, kStatic, version, 25, 41, 78, 30, kChild | SS_CENTER | WS_GROUP, 0},
      {kNoId, kStatic, "#209", 55, 17, 20, 20, kChild | SS_ICON, 0},
      {kNoId, kButton, "", 7, 0, 115, 93, kChild | BS_GROUPBOX, 0},
      {IDC_LINK, kStatic, "Quorvane site", 25, 75, 78, 8, kChild | SS_CENTER | WS_GROUP, 0},
  });
}

#pragma pack(push, 2)
// One entry of an icon group as stored, 14 bytes long. With the usual alignment the structure
// would grow to 16 bytes, and the entries after the first would be read from the wrong offsets.
struct GroupEntry {
  BYTE width, height, colors, reserved;
  WORD planesOrHotX, bitsOrHotY;  // for cursors: width and height in words
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST(Resources, IconImages) {
  const std::vector<unsigned char> group = Resource(RT_GROUP_ICON, IDI_VELMARO);
  // The group's header is three words, the last of them the count at offset 4.
  ASSERT_GE(group.size(), 6u);
  WORD count;
  std::memcpy(&count, &group[4], 2);
  ASSERT_EQ(count, 3);
  std::vector<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    GroupEntry entry;
    // Entries follow the header directly, at offsets 6, 20 and 34.
    std::memcpy(&entry, &group[6 + i * sizeof entry], sizeof entry);
    // The width is a single byte, which holds these sizes as they are.
    sizes.push_back(entry.width);
    EXPECT_EQ(entry.height, entry.width);
    EXPECT_EQ(entry.bitsOrHotY, 32) << "bits per pixel";
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 32, 64}));
  for (int size : {16, 32, 64}) {
    HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr),
                                               MAKEINTRESOURCEW(IDI_VELMARO), IMAGE_ICON, size,
                                               size, 0));
    EXPECT_TRUE(icon) << size;
    // Loaded without LR_SHARED, the icon belongs to the caller.
    if (icon) DestroyIcon(icon);
  }
}

TEST(Resources, LinkCursor) {
  // The image has a number of its own; IDR_LINK_CURSOR names the group, through which LoadCursorW
  // finds the image.
  const std::vector<unsigned char> image = Resource(RT_CURSOR, 1);
  // Two words with the hot spot stand before the bitmap header.
  ASSERT_GE(image.size(), 4u + sizeof(BITMAPINFOHEADER));
  WORD hotX, hotY;
  std::memcpy(&hotX, &image[0], 2);
  std::memcpy(&hotY, &image[2], 2);
  EXPECT_EQ(hotX, 12);
  EXPECT_EQ(hotY, 0);
  BITMAPINFOHEADER header;
  std::memcpy(&header, &image[4], sizeof header);
  EXPECT_EQ(header.biWidth, 32);
  EXPECT_EQ(header.biHeight, 64);  // image and mask
  EXPECT_EQ(header.biBitCount, 4);  // 16 colours

  // LoadCursorW hands out a shared cursor, which must not be destroyed here.
  HCURSOR cursor = LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_LINK_CURSOR));
  ASSERT_TRUE(cursor);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(cursor, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 12u);
  EXPECT_EQ(info.yHotspot, 0u);
  // GetIconInfo makes new bitmaps that the caller must delete. The colour one is null for a black
  // and white cursor.
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
}

TEST(Resources, ManifestAsksForCommonControls6) {
  // Number 1 is the manifest Windows uses when it starts a program.
  const std::vector<unsigned char> bytes = Resource(RT_MANIFEST, 1);
  const std::string manifest(bytes.begin(), bytes.end());
  EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
            std::string::npos);
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
  // This program carries the same manifest: its common controls come from
  // the side-by-side folder, not the system's version 5.
  wchar_t path[MAX_PATH] = L"";
  // If comctl32.dll weren't loaded, the handle would be null and the path that of the test
  // program, so the check for the side-by-side folder would fail as well.
  GetModuleFileNameW(GetModuleHandleW(L"comctl32.dll"), path, MAX_PATH);
  std::wstring lower(path);
  // The folder's name is usually written in mixed case.
  for (wchar_t& c : lower) c = static_cast<wchar_t>(towlower(c));
  EXPECT_NE(lower.find(L"winsxs"), std::wstring::npos) << kit::Narrow(path);
}

TEST(Resources, BoxStyles) {
  // The values are Windows' own: 0x10 is the error icon with an OK button, which adds 0; 0x40 is
  // the information icon; 0x24 is the question icon 0x20 plus Yes and No, 4.
  EXPECT_EQ(BoxStyle(BoxKind::Error), 0x10u);
  EXPECT_EQ(BoxStyle(BoxKind::Information), 0x40u);
  EXPECT_EQ(BoxStyle(BoxKind::Question), 0x24u);
}

// The About box, driven from inside: its link is set up on WM_INITDIALOG,
// and commands 1 and 2 end it with their number whatever the
// notification code.
class CAboutProbe : public CAboutDlg {
 public:
  // The command is a whole WPARAM: the id in the low word, the notification code in the high one.
  explicit CAboutProbe(WPARAM command) : command(command) {}
  bool linkNotifies = false;
  bool linkCursorShown = false;
  // The box's rectangle on the screen, kept because the window is gone once DoModal returns.
  RECT placed{};

 protected:
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam,
                            LRESULT& result) override {
    // The dialog goes first, so that the link is already set up when the probe looks at it.
    bool handled = CAboutDlg::ProcessWindowMessage(message, wParam, lParam, result);
    if (message == WM_INITDIALOG) {
      HWND link = GetDlgItem(IDC_LINK);
      // Without SS_NOTIFY a static control lets the mouse through to its parent and reports no
      // clicks.
      linkNotifies = (GetWindowLongPtrW(link, GWL_STYLE) & SS_NOTIFY) != 0;
      GetWindowRect(window, &placed);
      // Over the middle of the label the cursor is resource 205.
      RECT label;
      GetWindowRect(link, &label);
      // WM_SETCURSOR carries no coordinates, so the real pointer is moved to the label for any
      // code that asks where it is.
      SetCursorPos((label.left + label.right) / 2, (label.top + label.bottom) / 2);
      SendMessageW(link, WM_SETCURSOR, reinterpret_cast<WPARAM>(link),
                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
      // Loading the same shared cursor again gives the same handle, so comparing handles is
      // enough.
      linkCursorShown =
          GetCursor() == LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_LINK_CURSOR));
      EXPECT_TRUE(handled);
      EXPECT_EQ(result, TRUE);
      // Posted, not sent: it waits in the queue until the initialisation is over and the modal
      // loop runs.
      PostMessageW(window, WM_COMMAND, command, 0);
    }
    return handled;
  }

 private:
  WPARAM command;
};

// The third case, 0x12340001 as a whole, shows that only the low word decides.
TEST(AboutBox, CommandsEndItWithTheirNumber) {
  const struct {
    WPARAM command;
    INT_PTR result;
  } cases[] = {{MAKEWPARAM(IDOK, BN_CLICKED), 1},
               {MAKEWPARAM(IDCANCEL, BN_CLICKED), 2},
               {MAKEWPARAM(IDOK, 0x1234), 1}};
  for (const auto& c : cases) {
    // A new probe for each case, so that no flag is left over from the one before.
    CAboutProbe about(c.command);
    EXPECT_EQ(about.DoModal(nullptr), c.result);
    EXPECT_TRUE(about.linkNotifies);
    EXPECT_TRUE(about.linkCursorShown);
    // Without an owner it is centred on the work area.
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Halving drops fractions, hence the tolerance of 1. A box 101 wide in a work area of 1000
    // lies from 449 to 550, its middle comes out as 499, and that of the work area as 500.
    EXPECT_NEAR((about.placed.left + about.placed.right) / 2, (work.left + work.right) / 2, 1);
    EXPECT_NEAR((about.placed.top + about.placed.bottom) / 2, (work.top + work.bottom) / 2, 1);
  }
}

}  // namespace

namespace {

// The main dialog, driven from inside: the state OnInitDialog leaves, and
// command 2 ending it with 2.
class CMainProbe : public CMainDlg {
 public:
  HICON bigIcon = nullptr, smallIcon = nullptr;
  std::string title;
  // These start as the opposite of what the test expects, so a probe that never saw WM_INITDIALOG
  // can't pass.
  bool generateEnabled = true, axesEnabled = true, geoEnabled = true, stepEnabled = true;
  std::vector<int> furtherEnabledOrChecked;  // ids of further boxes not off and disabled
  std::vector<std::string> boxTexts;         // the further boxes' texts as shown
  std::string step, offsets;
  bool offsetsEnabled = true;
  // Each control's id and place in the dialog's client area: as made, and
  // as the template's dialog units give it.
  struct Placed {
    DWORD id;
    RECT rect;
    std::string text;
  };
  // Both lists run in template order, so entries with the same index are the same control.
  std::vector<Placed> placed, templated;

 protected:
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam,
                            LRESULT& result) override {
    bool handled = CMainDlg::ProcessWindowMessage(message, wParam, lParam, result);
    if (message == WM_INITDIALOG) {
      bigIcon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0));
      smallIcon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
      title = Reporting().GetTitle();
      generateEnabled = IsWindowEnabled(GetDlgItem(IDOK));
      axesEnabled = IsWindowEnabled(GetDlgItem(IDC_OUTPUT_BOX + 0));
      geoEnabled = IsWindowEnabled(GetDlgItem(IDC_OUTPUT_BOX + 1));
      stepEnabled = IsWindowEnabled(GetDlgItem(IDC_STEP));
      // Starts at 2 because the boxes of the first two outputs were read above.
      for (int id = IDC_OUTPUT_BOX + 2; id < IDC_OUTPUT_BOX + static_cast<int>(kOutputCount); ++id) {
        HWND check = GetDlgItem(id);
        boxTexts.push_back(kit::Narrow(kit::GetWindowTextWhole(check)));
        // A box that doesn't exist is recorded too, and so fails the test.
        if (!check || IsWindowEnabled(check) || SendMessageW(check, BM_GETCHECK, 0, 0) != BST_UNCHECKED)
          furtherEnabledOrChecked.push_back(id);
      }
      step = kit::Narrow(kit::GetWindowTextWhole(GetDlgItem(IDC_STEP)));
      offsets = kit::Narrow(kit::GetWindowTextWhole(GetDlgItem(IDC_OFFSETS)));
      offsetsEnabled = IsWindowEnabled(GetDlgItem(IDC_OFFSETS));
      // The controls as made, in tab order, against the template.
      for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(child, &r);
        // The rectangle is handed over as two points and turned from screen into client
        // coordinates.
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        placed.push_back({static_cast<DWORD>(GetDlgCtrlID(child)), r, kit::Narrow(kit::GetWindowTextWhole(child))});
      }
      for (const Control& control : ReadDialog(IDD_MAINDLG, nullptr).controls) {
        // The dialog manager maps the position and the size each on its own.
        RECT r{control.x, control.y, control.cx, control.cy};
        // At this point right and bottom hold a width and a height, and become edges only below.
        // Mapping the edges instead could differ by a pixel: at 7 pixels to 4 units, x 222 gives
        // 389 and width 50 gives 88, together 477, while the edge 272 gives 476.
        MapDialogRect(window, &r);
        r.right += r.left;
        r.bottom += r.top;
        // Ids are compared by their low word, so the template's 0xFFFFFFFF counts as 0xFFFF.
        templated.push_back({control.id & 0xFFFF, r, control.text});
      }
      PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    return handled;
  }
};

TEST(MainDialog, InitialisationAndClose) {
  {
    CMainProbe dialog;
    EXPECT_EQ(dialog.DoModal(nullptr), IDCANCEL);
    EXPECT_TRUE(dialog.bigIcon);
    EXPECT_TRUE(dialog.smallIcon);
    EXPECT_EQ(dialog.title, "Velmaro");
    EXPECT_FALSE(dialog.generateEnabled);
    EXPECT_FALSE(dialog.axesEnabled);
    EXPECT_FALSE(dialog.geoEnabled);
    EXPECT_FALSE(dialog.stepEnabled);
    EXPECT_EQ(dialog.furtherEnabledOrChecked, std::vector<int>{});
    EXPECT_EQ(dialog.step, "20");
    // The texts come from the table of outputs.
    EXPECT_EQ(dialog.boxTexts,
              (std::vector<std::string>{"曲线要素表 (.&curves.csv)", "逐桩坐标表 (.&stations.csv)",
                                        "中边桩坐标表 (.s&ides.csv)", "竖曲线要素表 (.&vcurves.csv)",
                                        "坐标反算表 (.l&ocated.csv)", "&Excel 工作簿 (.xlsx)", "&LandXML (.xml)",
                                        "CAD 图 (.&dxf)", "平面图 (.sv&g)", "纵断面图 (.&profile.svg)"}));
    EXPECT_EQ(dialog.offsets, "-5,5");
    EXPECT_FALSE(dialog.offsetsEnabled);
    // Both counts must hold before the loops below pair the lists by index.
    ASSERT_EQ(dialog.placed.size(), 35u);
    ASSERT_EQ(dialog.templated.size(), 35u);
    // The access keys as the dialog shows them: one in each text after the
    // template's first 13 controls (but the edits' numbers), none used
    // twice.
    std::set<wchar_t> keys;
    for (size_t i = 0; i < dialog.placed.size(); ++i) {
      const std::wstring text = kit::Widen(dialog.placed[i].text);
      const size_t amp = text.find(L'&');
      SCOPED_TRACE(dialog.placed[i].text);
      const DWORD id = dialog.placed[i].id & 0xFFFF;
      // Besides the first 13, controls without a text are left out, and the two edits whose text
      // is a value to be changed by the user.
      if (i < 13 || text.empty() || id == IDC_STEP || id == IDC_OFFSETS) {
        EXPECT_EQ(amp, std::wstring::npos);
        continue;
      }
      ASSERT_NE(amp, std::wstring::npos);
      // A character must follow the "&", since the checks below read it.
      ASSERT_LT(amp + 1, text.size());
      EXPECT_EQ(text.find(L'&', amp + 1), std::wstring::npos);
      // iswalpha alone would also accept letters outside ASCII, such as Chinese characters.
      EXPECT_TRUE(iswalpha(text[amp + 1]) && text[amp + 1] < 0x80);
      // Access keys ignore case, so "&m" and "&M" would clash.
      EXPECT_TRUE(keys.insert(towlower(text[amp + 1])).second) << "used twice";
    }
    // One for the group's title, ten for the boxes, two for the labels of step and offsets, and
    // two each for the profile and survey rows: 17.
    EXPECT_EQ(keys.size(), 17u);
    for (size_t i = 0; i < dialog.placed.size(); ++i) {
      SCOPED_TRACE("control " + std::to_string(i));
      // Compared in pixels, so a control that was moved or resized during initialisation fails
      // here even when the template is right.
      const RECT &got = dialog.placed[i].rect, &want = dialog.templated[i].rect;
      EXPECT_EQ(dialog.placed[i].id & 0xFFFF, dialog.templated[i].id);
      EXPECT_EQ(got.left, want.left);
      EXPECT_EQ(got.top, want.top);
      EXPECT_EQ(got.right, want.right);
      EXPECT_EQ(got.bottom, want.bottom);
    }
  }
}

}  // namespace
