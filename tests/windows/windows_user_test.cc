// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end tests of the dialog as a Windows user expects it under Wine:
// Enter generates after a Browse, a summary too long for the screen
// scrolls, a failed output says why, a long run shows its progress and
// answers, the step is read only when used and in full-width digits too,
// a file from the command line or dropped opens, and the keyboard.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/messages.h"
#include "tests/windows/driver.h"

namespace {

using namespace e2e;

// The controls of the dialog that the other tests do not name.
constexpr int kIdProgress = 1030, kIdSummaryText = 1031;
constexpr size_t kCurves = 0, kStations = 1, kSides = 2, kWorkbook = 4, kLandXml = 5, kDrawing = 6, kPlan = 7;
constexpr int kIdPlan = 1110, kIdLocated = 1106;

// The window with the keyboard focus in the program's thread.
HWND Focus(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

// Moves the focus as the dialog moves it (WM_NEXTDLGCTL) and waits for it.
bool FocusOn(CProgram& program, HWND control) {
  PostMessageW(program.main, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
  return WaitUntil([&] { return Focus(program.main) == control; }, 5000);
}

// A key pressed and the focus waited for where it should land.
bool KeyMovesFocus(CProgram& program, WORD key, HWND to) {
  PressKey(program.main, key);
  return WaitUntil([&] { return Focus(program.main) == to; }, 5000);
}

int DefaultId(HWND dialog) {
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(dialog, DM_GETDEFID, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
  return HIWORD(answer) == DC_HASDEFID ? LOWORD(answer) : 0;
}

// The summary that Enter (or a click) started, closed with OK.
std::string SummaryAfter(CProgram& program, const std::function<void()>& start) {
  start();
  Box box = program.WaitBox();
  if (!box.window) return "<no box>";
  Click(GetDlgItem(box.window, IDOK));
  EXPECT_TRUE(program.WaitGone(box.window));
  return U8(box.text);
}

// Before a Browse, Enter browses; after one the default button is
// Generate with the focus, and Enter generates from it, from a check box
// and from the step edit.
TEST(WindowsUser, EnterGeneratesAfterBrowse) {
  const std::wstring input = (CaseFolder(L"enter") / L"line.txt").wstring();
  WriteFile(input, kShortLine);
  START_PROGRAM(program);
  EXPECT_EQ(DefaultId(program.main), kIdBrowse);
  EXPECT_EQ(Focus(program.main), program.Item(kIdBrowse));
  PressKey(program.main, VK_RETURN);
  HWND files = program.WaitFileDialog();
  ASSERT_TRUE(files) << "Enter did not browse";
  Click(GetDlgItem(files, IDCANCEL));
  ASSERT_TRUE(program.WaitGone(files));

  ASSERT_TRUE(program.BrowseTo(input));
  EXPECT_TRUE(WaitUntil([&] { return DefaultId(program.main) == IDOK; }));
  EXPECT_TRUE(WaitUntil([&] { return Focus(program.main) == program.Item(IDOK); }));
  const std::string two = SummaryText(2, {input + L".axes", input + L".geo"}, 0, {});
  EXPECT_EQ(SummaryAfter(program, [&] { PressKey(program.main, VK_RETURN); }), two);
  ASSERT_TRUE(FocusOn(program, program.Item(kIdAxesCheck)));
  EXPECT_EQ(SummaryAfter(program, [&] { PressKey(program.main, VK_RETURN); }), two);
  EXPECT_TRUE(Checked(program.Item(kIdAxesCheck))) << "Enter is no click of the box";
  EXPECT_EQ(Toggle(program, program.Item(kIdFurther[kStations])), "");
  ASSERT_TRUE(FocusOn(program, program.Item(kIdStep)));
  EXPECT_EQ(SummaryAfter(program, [&] { PressKey(program.main, VK_RETURN); }),
            SummaryText(3, {input + L".axes", input + L".geo", input + L".stations.csv"}, 0, {}));
  EXPECT_EQ(DefaultId(program.main), IDOK);
}

// With a project path of 250 characters and eight outputs the summary is
// a box whose text scrolls, inside the work area, with the same caption
// and text and an OK button that Enter presses.
TEST(WindowsUser, LongPathSummaryStaysOnTheScreen) {
  fs::path folder = CaseFolder(L"long-path");
  const size_t wanted = 250 - std::wstring(L"\\line.txt").size();
  while (folder.wstring().size() < wanted) {
    const size_t room = wanted - folder.wstring().size() - 1;
    folder /= std::wstring(room < 60 ? room : 60, L'x');
  }
  fs::create_directories(folder);
  const std::wstring input = (folder / L"line.txt").wstring();
  ASSERT_EQ(input.size(), 250u);
  WriteFile(input, kShortLine);

  START_PROGRAM(program);
  ASSERT_TRUE(program.BrowseTo(input));
  TickOnly(program, true, true, {kCurves, kStations, kSides, kLandXml, kDrawing, kPlan});
  Click(program.Item(IDOK));
  HWND box = program.WaitOwned(program.main, [](HWND window) { return GetDlgItem(window, kIdSummaryText) != nullptr; });
  ASSERT_TRUE(box) << "no summary that scrolls";
  const RECT r = WindowRect(box), work = WorkArea();
  EXPECT_GE(r.left, work.left);
  EXPECT_GE(r.top, work.top);
  EXPECT_LE(r.right, work.right);
  EXPECT_LE(r.bottom, work.bottom);
  EXPECT_EQ(U8(Text(box)), "Velmaro");
  std::wstring text = Text(GetDlgItem(box, kIdSummaryText));
  for (size_t at = text.find(L"\r\n"); at != std::wstring::npos; at = text.find(L"\r\n", at)) text.erase(at, 1);
  std::vector<std::wstring> paths;
  for (const wchar_t* suffix : {L".axes", L".geo", L".curves.csv", L".stations.csv", L".sides.csv", L".xml",
                                L".dxf", L".svg"})
    paths.push_back(input + suffix);
  EXPECT_EQ(U8(text), SummaryText(8, paths, 0, {}));
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(GetDlgItem(box, kIdSummaryText), GWL_STYLE));
  EXPECT_TRUE(style & ES_READONLY);
  EXPECT_TRUE(style & WS_VSCROLL);
  ASSERT_TRUE(GetDlgItem(box, IDOK));
  Screenshot(box, L"summary-scrolls.png");
  PressKey(box, VK_RETURN);
  EXPECT_TRUE(program.WaitGone(box));
  EXPECT_EQ(program.WaitBox(500).window, nullptr);
}

// A workbook that another program holds open (a spreadsheet program, for
// reading only) is listed as failed, with its reason after the summary;
// the file stays as it was.
TEST(WindowsUser, OutputHeldOpenSaysWhy) {
  const fs::path folder = CaseFolder(L"held-open");
  const std::wstring input = (folder / L"a.txt").wstring(), workbook = input + L".xlsx";
  fs::copy_file(Work(L"examples\\windows\\alignment.txt"), input);
  WriteFile(workbook, "earlier workbook");
  HANDLE held = CreateFileW(workbook.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  START_PROGRAM(program);
  ASSERT_TRUE(program.BrowseTo(input));
  EXPECT_EQ(Toggle(program, program.Item(kIdFurther[kWorkbook])), OverwriteText(workbook));
  const Generated run = Generate(program);
  CloseHandle(held);
  ASSERT_TRUE(run.hasSummary);
  EXPECT_EQ(run.summary.text, SummaryText(2, {input + L".axes", input + L".geo"}, 1, {workbook}));
  ASSERT_EQ(run.after.size(), 1u);
  EXPECT_EQ(run.after[0].text, U8(workbook) + ": " + CatalogueText(Message::OutputInUse));
  EXPECT_NE(run.after[0].text.find("文件正被其他程序使用"), std::string::npos);
  EXPECT_EQ(run.after[0].buttons, "OK");
  EXPECT_EQ(ReadFile(workbook), "earlier workbook");
}

// A run longer than half a second: the busy cursor, every control
// disabled but the window, the progress bar moving with the rows, and the
// dialog answering; afterwards the dialog as before, and the file the
// bytes velmaro-cli.exe writes.
TEST(WindowsUser, LongRunShowsProgressAndAnswers) {
  const fs::path dialog = CaseFolder(L"long-run\\dialog"), cli = CaseFolder(L"long-run\\cli");
  for (const fs::path& folder : {dialog, cli}) fs::copy_file(Work(L"examples\\windows\\alignment.txt"), folder / L"a.txt");
  const std::wstring input = (dialog / L"a.txt").wstring();
  START_PROGRAM(program);
  ASSERT_TRUE(program.BrowseTo(input));
  TickOnly(program, false, false, {kStations});
  SetStep(program, L"0.01");
  HWND bar = program.Item(kIdProgress);
  ASSERT_TRUE(bar);
  EXPECT_FALSE(IsWindowVisible(bar));
  Click(program.Item(IDOK));
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(bar) != FALSE; }, 10000)) << "no progress bar";
  EXPECT_FALSE(IsWindowEnabled(program.Item(kIdBrowse)));
  EXPECT_FALSE(IsWindowEnabled(program.Item(IDCANCEL)));
  EXPECT_FALSE(IsWindowEnabled(program.Item(kIdStep)));
  EXPECT_TRUE(IsWindowEnabled(program.main));
  const auto asked = std::chrono::steady_clock::now();
  DWORD_PTR position = 0;
  ASSERT_TRUE(SendMessageTimeoutW(bar, PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 1000, &position));
  EXPECT_TRUE(SendMessageTimeoutW(program.main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, nullptr));
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(1000));
  EXPECT_TRUE(WaitUntil([&] {
    DWORD_PTR now = 0;
    SendMessageTimeoutW(bar, PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 1000, &now);
    return now > position;
  }, 10000)) << "the bar stayed at " << position;
  // Over the dialog the cursor is the busy one.
  const RECT r = WindowRect(program.main);
  SetCursorPos((r.left + r.right) / 2, r.top + 8);
  DWORD_PTR busy = 0;
  SendMessageTimeoutW(program.main, WM_SETCURSOR, reinterpret_cast<WPARAM>(program.main),
                      MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), SMTO_ABORTIFHUNG, 1000, &busy);
  EXPECT_TRUE(busy);
  Screenshot(program.main, L"main-dialog-progress.png");

  Box summary = program.WaitBox(180000);
  ASSERT_TRUE(summary.window) << "no summary";
  EXPECT_EQ(U8(summary.text), SummaryText(1, {input + L".stations.csv"}, 0, {}));
  EXPECT_FALSE(IsWindowVisible(bar));
  EXPECT_TRUE(IsWindowEnabled(program.Item(kIdBrowse)));
  EXPECT_TRUE(IsWindowEnabled(program.Item(IDCANCEL)));
  Click(GetDlgItem(summary.window, IDOK));
  ASSERT_TRUE(program.WaitGone(summary.window));
  EXPECT_TRUE(IsWindowEnabled(program.Item(kIdStep)));
  EXPECT_EQ(RunCli(cli, L"--no-axes --no-geo --stations=0.01 a.txt").status, 0);
  EXPECT_TRUE(ReadFile(input + L".stations.csv") == ReadFile(cli / L"a.txt.stations.csv")) << "differs from velmaro-cli.exe's";
}

// A step that is no number blocks no run that does not use it, and the
// edit is disabled then; full-width digits, signs and point, with the
// ideographic space around them, are a step, in the dialog as in
// velmaro-cli.exe's --stations, and so are its offsets in --sides.
TEST(WindowsUser, StepReadWhenUsedAndInFullWidth) {
  const fs::path dialog = CaseFolder(L"step-use\\dialog"), cli = CaseFolder(L"step-use\\cli");
  for (const fs::path& folder : {dialog, cli}) WriteFile(folder / L"line.txt", kShortLine);
  const std::wstring input = (dialog / L"line.txt").wstring();
  START_PROGRAM(program);
  ASSERT_TRUE(program.BrowseTo(input));
  SetStep(program, L"abc");
  EXPECT_FALSE(IsWindowEnabled(program.Item(kIdStep)));
  TickOnly(program, true, true, {kLandXml});
  Generated run = Generate(program);
  EXPECT_TRUE(run.hasSummary);
  EXPECT_EQ(run.before.size(), 0u);

  EXPECT_FALSE(IsWindowEnabled(program.Item(kIdOffsets)));
  for (size_t uses : {kStations, kSides, kWorkbook}) {
    TickOnly(program, false, false, {uses});
    EXPECT_TRUE(IsWindowEnabled(program.Item(kIdStep))) << uses;
    // The offsets are the side stakes' alone.
    EXPECT_EQ(IsWindowEnabled(program.Item(kIdOffsets)) != FALSE, uses == kSides) << uses;
    run = Generate(program);
    EXPECT_FALSE(run.hasSummary) << uses;
    ASSERT_EQ(run.before.size(), 1u) << uses;
    EXPECT_EQ(run.before[0].text, Format(CatalogueText(Message::BadStationStep), {"abc"}));
  }

  const struct {
    const wchar_t* typed;
    const wchar_t* ascii;
  } steps[] = {{L"２０", L"20"}, {L"\x3000＋０．５\x3000", L"0.5"}};
  TickOnly(program, false, false, {kStations, kSides});
  SetText(program, kIdOffsets, L"－５，５");
  for (const auto& step : steps) {
    SCOPED_TRACE(U8(step.typed));
    for (const wchar_t* suffix : {L".stations.csv", L".sides.csv"}) fs::remove(input + suffix);
    SetStep(program, step.typed);
    run = Generate(program);
    ASSERT_TRUE(run.hasSummary);
    EXPECT_EQ(run.before.size(), 0u);
    const CliRun ascii = RunCli(cli, L"--overwrite --no-axes --no-geo --sides=-5,5 --stations=" +
                                          std::wstring(step.ascii) + L" line.txt");
    ASSERT_EQ(ascii.status, 0) << ascii.errors;
    for (const wchar_t* suffix : {L".stations.csv", L".sides.csv"})
      EXPECT_TRUE(ReadFile(input + suffix) == ReadFile(cli / (std::wstring(L"line.txt") + suffix))) << U8(suffix);
  }
  // The console reads the same full-width text as its ASCII form.
  const std::string ascii = ReadFile(cli / L"line.txt.stations.csv");
  const CliRun wide = RunCli(cli, L"--overwrite --no-axes --no-geo --sides=－５，５ --stations=＋０．５ line.txt");
  EXPECT_EQ(wide.status, 0) << wide.errors;
  EXPECT_TRUE(ReadFile(cli / L"line.txt.stations.csv") == ascii);
}

// velmaro.exe FILE starts as if FILE had been chosen with Browse; a FILE
// that cannot be read shows the box a run would show for it; a file
// dropped onto the dialog is taken the same way.
TEST(WindowsUser, FileFromTheCommandLineOrDropped) {
  const fs::path folder = CaseFolder(L"open-with");
  const std::wstring input = (folder / L"方案 二.txt").wstring();
  WriteFile(input, kShortLine);
  {
    CProgram program(L"\"" + input + L"\"");
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(WaitUntil([&] { return Text(program.Item(kIdInput)) == input; })) << U8(Text(program.Item(kIdInput)));
    EXPECT_EQ(Text(program.Item(kIdAxesPath)), input + L".axes");
    for (int id : {kIdAxesCheck, kIdGeoCheck}) {
      EXPECT_TRUE(Checked(program.Item(id))) << id;
      EXPECT_TRUE(IsWindowEnabled(program.Item(id))) << id;
    }
    for (int id : kIdFurther) EXPECT_TRUE(IsWindowEnabled(program.Item(id))) << id;
    EXPECT_TRUE(IsWindowEnabled(program.Item(IDOK)));
    EXPECT_EQ(DefaultId(program.main), IDOK);
    EXPECT_EQ(SummaryAfter(program, [&] { PressKey(program.main, VK_RETURN); }),
              SummaryText(2, {input + L".axes", input + L".geo"}, 0, {}));
  }
  const std::wstring missing = (folder / L"缺少.txt").wstring();
  for (const std::wstring& unreadable : {missing, folder.wstring()}) {
    SCOPED_TRACE(U8(unreadable));
    CProgram program(L"\"" + unreadable + L"\"");
    ASSERT_TRUE(program.Started());
    Box box = program.WaitBox();
    ASSERT_TRUE(box.window) << "no box";
    EXPECT_EQ(U8(box.text), CatalogueText(Message::OpenFailed) + "：" + U8(unreadable));
    EXPECT_EQ(U8(box.caption), "Velmaro");
    Click(GetDlgItem(box.window, IDOK));
    ASSERT_TRUE(program.WaitGone(box.window));
    EXPECT_EQ(Text(program.Item(kIdInput)), L"");
    EXPECT_FALSE(IsWindowEnabled(program.Item(kIdAxesCheck)));
  }

  // A drop: the list of files as the shell hands it over, in the
  // program's memory.
  START_PROGRAM(program);
  std::vector<unsigned char> drop(sizeof(DROPFILES));
  DROPFILES head{};
  head.pFiles = sizeof(DROPFILES);
  head.fWide = TRUE;
  std::memcpy(drop.data(), &head, sizeof head);
  const std::wstring list = input + L'\0' + L'\0';
  const auto* bytes = reinterpret_cast<const unsigned char*>(list.data());
  drop.insert(drop.end(), bytes, bytes + list.size() * sizeof(wchar_t));
  void* remote = VirtualAllocEx(program.Process(), nullptr, drop.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  ASSERT_TRUE(remote);
  ASSERT_TRUE(WriteProcessMemory(program.Process(), remote, drop.data(), drop.size(), nullptr));
  PostMessageW(program.main, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0);
  EXPECT_TRUE(WaitUntil([&] { return Text(program.Item(kIdInput)) == input; })) << U8(Text(program.Item(kIdInput)));
  EXPECT_TRUE(IsWindowEnabled(program.Item(kIdAxesCheck)));
  EXPECT_EQ(DefaultId(program.main), IDOK);
}

// The pixels of a window on the screen.
std::vector<COLORREF> Pixels(HWND window) {
  const RECT r = WindowRect(window);
  std::vector<COLORREF> pixels;
  HDC screen = GetDC(nullptr);
  for (LONG y = r.top; y < r.bottom; ++y)
    for (LONG x = r.left; x < r.right; ++x) pixels.push_back(GetPixel(screen, x, y));
  ReleaseDC(nullptr, screen);
  return pixels;
}

// The boxes of the axes and Geopak files show the focus; the group box
// takes none; the arrow keys move among the further outputs' boxes alone,
// past the disabled ones and round; the access keys tick a box and move
// to the step.
TEST(WindowsUser, Keyboard) {
  const std::wstring input = (CaseFolder(L"keyboard") / L"line.txt").wstring();
  WriteFile(input, kShortLine);
  START_PROGRAM(program);
  ASSERT_TRUE(program.BrowseTo(input));

  HWND axes = program.Item(kIdAxesCheck), geo = program.Item(kIdGeoCheck);
  ASSERT_TRUE(FocusOn(program, program.Item(kIdGeoPath)));
  Sleep(300);
  const std::vector<COLORREF> unfocused = Pixels(axes);
  ASSERT_TRUE(FocusOn(program, program.Item(kIdAxesPath)));
  ASSERT_TRUE(KeyMovesFocus(program, VK_TAB, axes));
  Sleep(300);
  EXPECT_NE(Pixels(axes), unfocused) << "no focus rectangle on the axes box";
  Screenshot(program.main, L"main-dialog-focus.png");
  ASSERT_TRUE(KeyMovesFocus(program, VK_TAB, program.Item(kIdGeoPath)));
  Sleep(300);
  EXPECT_EQ(Pixels(axes), unfocused);
  const std::vector<COLORREF> geoUnfocused = Pixels(geo);
  ASSERT_TRUE(KeyMovesFocus(program, VK_TAB, geo));
  Sleep(300);
  EXPECT_NE(Pixels(geo), geoUnfocused) << "no focus rectangle on the Geopak box";

  // Without a profile its two boxes are disabled and skipped.
  HWND curves = program.Item(kIdFurther[kCurves]), stations = program.Item(kIdFurther[kStations]),
       sides = program.Item(kIdFurther[kSides]), located = program.Item(kIdLocated), plan = program.Item(kIdPlan);
  ASSERT_TRUE(FocusOn(program, curves));
  EXPECT_TRUE(KeyMovesFocus(program, VK_UP, plan));
  EXPECT_TRUE(KeyMovesFocus(program, VK_DOWN, curves));
  EXPECT_TRUE(KeyMovesFocus(program, VK_DOWN, stations));
  EXPECT_TRUE(KeyMovesFocus(program, VK_RIGHT, sides));
  EXPECT_TRUE(KeyMovesFocus(program, VK_DOWN, located));
  EXPECT_TRUE(KeyMovesFocus(program, VK_LEFT, sides));
  EXPECT_TRUE(KeyMovesFocus(program, VK_UP, stations));

  // Alt+S ticks the station table, Alt+M moves to its step, Alt+F to the
  // group's first box.
  const auto alt = [&](wchar_t key) { PostMessageW(Focus(program.main), WM_SYSCHAR, key, 1u << 29); };
  alt(L's');
  EXPECT_TRUE(WaitUntil([&] { return Checked(stations); }));
  alt(L'm');
  EXPECT_TRUE(WaitUntil([&] { return Focus(program.main) == program.Item(kIdStep); }));
  alt(L'f');
  EXPECT_TRUE(WaitUntil([&] { return Focus(program.main) == curves; }));
  EXPECT_FALSE(Checked(curves));
}

}  // namespace
