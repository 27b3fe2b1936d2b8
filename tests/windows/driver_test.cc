// End-to-end tests of velmaro.exe under Wine: each test starts the program
// and works it through its windows as a user would (buttons clicked, keys
// pressed, the real open-file dialog filled in), then asserts on what the
// windows show and on the files written.
//
// Arguments, after GoogleTest's own, all Unix paths: --exe=velmaro.exe,
// --work= the folder that tests/windows/fixture.sh prepared, --shots=
// where the screenshots go (optional), --source= the source tree.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/messages.h"
#include "kit/text.h"

namespace fs = std::filesystem;

namespace {

constexpr int kIdInput = 1000, kIdAxesPath = 1001, kIdAxesCheck = 1002, kIdGeoPath = 1003,
              kIdGeoCheck = 1004, kIdBrowse = 1005, kIdAbout = 57664;
constexpr int kIdBoxText = 0xFFFF;     // the text of a message box
constexpr int kIdFileName = 0x047C;    // the file-name box of the open-file dialog
constexpr DWORD kWaitMs = 20000;

// The driver's arguments, by name.
std::wstring exeArg, workArg, shotsArg, sourceArg;


// Wine shows the Unix root as drive Z:.
std::wstring DosPath(const std::wstring& unixPath) {
  std::wstring out = L"Z:" + unixPath;
  for (wchar_t& c : out)
    if (c == L'/') c = L'\\';
  return out;
}

std::wstring Work(const std::wstring& relative = L"") {
  std::wstring base = DosPath(workArg);
  return relative.empty() ? base : base + L"\\" + relative;
}

std::string U8(const std::wstring& text) { return kit::Narrow(text); }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A fresh folder for one test's files.
fs::path CaseFolder(const std::wstring& name) {
  fs::path folder = fs::path(Work(L"cases")) / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// Polls until `found` gives a window or the time is up (then null).
HWND WaitForWindow(const std::function<HWND()>& found, DWORD ms = kWaitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (HWND window = found()) return window;
    if (std::chrono::steady_clock::now() > end) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool WaitUntil(const std::function<bool()>& done, DWORD ms = kWaitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::wstring ClassName(HWND window) {
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  return name;
}

// The text of a window of the other process, asked for with WM_GETTEXT.
std::wstring Text(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
    return L"<no answer>";
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()),
                      SMTO_ABORTIFHUNG, 5000, &copied);
  text.resize(copied);
  return text;
}

bool Checked(HWND check) {
  DWORD_PTR state = 0;
  SendMessageTimeoutW(check, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &state);
  return state == BST_CHECKED;
}

// Clicks a button the way the mouse does, without waiting for what the
// click starts (it may be a modal box).
void Click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

// A key press, delivered to the window that has the keyboard focus in the
// thread of `window`, as the keyboard would.
void PressKey(HWND window, WORD key) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  HWND target = window;
  if (GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) && info.hwndFocus)
    target = info.hwndFocus;
  const UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
  PostMessageW(target, WM_KEYDOWN, key, 1 | scan << 16);
  PostMessageW(target, WM_KEYUP, key, 1 | scan << 16 | 0xC0000000u);
}

struct Box {
  HWND window = nullptr;
  std::wstring caption, text;
  // The buttons: "OK" for an information or error box, "YesNo" for a
  // question.
  std::string Buttons() const {
    std::string buttons;
    if (GetDlgItem(window, IDOK)) buttons += "OK";
    if (GetDlgItem(window, IDYES)) buttons += "Yes";
    if (GetDlgItem(window, IDNO)) buttons += "No";
    if (GetDlgItem(window, IDCANCEL)) buttons += "Cancel";
    return buttons;
  }
};

// The open program, its main dialog, and the windows it owns.
class Program {
 public:
  Program() {
    const std::wstring exe = DosPath(exeArg);
    std::wstring command = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
      ADD_FAILURE() << "cannot start " << U8(exe) << ": error " << GetLastError();
      return;
    }
    main = WaitForWindow([this] {
      HWND found = nullptr;
      ForEachTopWindow([&](HWND window) {
        if (ClassName(window) == L"#32770" && GetDlgItem(window, kIdBrowse)) found = window;
      });
      return found;
    });
    if (!main) ADD_FAILURE() << "the main dialog did not appear within " << kWaitMs << " ms";
  }

  ~Program() {
    if (!process.hProcess) return;
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process.hProcess, 99);
      WaitForSingleObject(process.hProcess, 5000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }

  bool Started() const { return main != nullptr; }
  HWND Item(int id) const { return GetDlgItem(main, id); }

  // The visible top-level window that `owner` owns and `accept` takes,
  // waited for.
  HWND WaitOwned(HWND owner, const std::function<bool(HWND)>& accept, DWORD ms = kWaitMs) {
    return WaitForWindow(
        [&] {
          HWND found = nullptr;
          ForEachTopWindow([&](HWND window) {
            if (GetWindow(window, GW_OWNER) == owner && accept(window)) found = window;
          });
          return found;
        },
        ms);
  }

  // A message box owned by the main dialog, with its caption and text.
  Box WaitBox(DWORD ms = kWaitMs) {
    Box box;
    box.window =
        WaitOwned(main, [](HWND window) { return GetDlgItem(window, kIdBoxText) != nullptr; }, ms);
    if (box.window) {
      box.caption = Text(box.window);
      box.text = Text(GetDlgItem(box.window, kIdBoxText));
    }
    return box;
  }

  HWND WaitFileDialog() {
    return WaitOwned(main,
                     [](HWND window) { return GetDlgItem(window, kIdFileName) != nullptr; });
  }

  bool WaitGone(HWND window) {
    return WaitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); });
  }

  // Browse, then the real open-file dialog: the path typed into its
  // file-name box and Open clicked (or Cancel). True when the dialog came
  // and went.
  bool Browse(const std::wstring& path, bool cancel = false) {
    Click(Item(kIdBrowse));
    HWND dialog = WaitFileDialog();
    if (!dialog) {
      ADD_FAILURE() << "the open-file dialog did not appear";
      return false;
    }
    HWND edit = nullptr;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM found) {
          if (GetDlgCtrlID(child) == kIdFileName && ClassName(child) == L"Edit")
            *reinterpret_cast<HWND*>(found) = child;
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&edit));
    if (!edit) edit = GetDlgItem(dialog, kIdFileName);
    SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()),
                        SMTO_ABORTIFHUNG, 5000, nullptr);
    Click(GetDlgItem(dialog, cancel ? IDCANCEL : IDOK));
    if (!WaitGone(dialog)) {
      ADD_FAILURE() << "the open-file dialog did not close";
      return false;
    }
    return true;
  }

  // Browse to a file and wait until the dialog shows it.
  bool BrowseTo(const std::wstring& path) {
    if (!Browse(path)) return false;
    if (!WaitUntil([&] { return Text(Item(kIdInput)) == path; })) {
      ADD_FAILURE() << "the input path shows \"" << U8(Text(Item(kIdInput))) << "\", not \""
                    << U8(path) << "\"";
      return false;
    }
    return true;
  }

  // Waits for the program to end; its exit code, or -1 when it did not.
  int WaitExit() {
    if (WaitForSingleObject(process.hProcess, kWaitMs) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    return static_cast<int>(code);
  }

  HWND main = nullptr;

 private:
  void ForEachTopWindow(const std::function<void(HWND)>& visit) {
    struct Search {
      DWORD pid;
      const std::function<void(HWND)>* visit;
    } search{process.dwProcessId, &visit};
    EnumWindows(
        [](HWND window, LPARAM data) {
          auto* s = reinterpret_cast<Search*>(data);
          DWORD pid = 0;
          GetWindowThreadProcessId(window, &pid);
          if (pid == s->pid && IsWindowVisible(window)) (*s->visit)(window);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
  }

  PROCESS_INFORMATION process{};
};

// Saves a PNG of a window (with a margin) into the screenshot folder.
void Screenshot(HWND window, const std::wstring& name) {
  const std::wstring folder = shotsArg;
  if (folder.empty()) return;
  fs::create_directories(DosPath(folder));
  // Let the window finish painting what the closed windows uncovered.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
  Sleep(700);
  RECT r;
  GetWindowRect(window, &r);
  const int margin = 12;
  const int left = r.left > margin ? r.left - margin : 0, top = r.top > margin ? r.top - margin : 0;
  const std::wstring geometry = std::to_wstring(r.right - r.left + 2 * margin) + L"x" +
                                std::to_wstring(r.bottom - r.top + 2 * margin) + L"+" +
                                std::to_wstring(left) + L"+" + std::to_wstring(top);
  const std::wstring unixOut = folder + L"/" + name;
  const fs::path dosOut = DosPath(unixOut);
  fs::remove(dosOut);
  // Wine starts Unix programs too; it cannot wait for them, so wait for
  // the file, which the script renames into place once written.
  const std::wstring script = sourceArg + L"/tests/windows/screenshot.sh";
  std::wstring command = L"/bin/sh " + script + L" " + unixOut + L" " + geometry;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(L"/bin/sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(dosOut); }, 15000))
      << "no screenshot " << U8(unixOut);
}

std::string SummaryText(int written, const std::vector<std::wstring>& writtenPaths, int failed,
                        const std::vector<std::wstring>& failedPaths) {
  std::string successList, failureList;
  for (const auto& path : writtenPaths) successList += "\n>" + U8(path);
  for (const auto& path : failedPaths) failureList += "\n>" + U8(path);
  return Format(CatalogueText(111), {written, successList, failed, failureList});
}

std::string OverwriteText(const std::wstring& path) {
  return Format(CatalogueText(112), {U8(path)});
}

// Centre of a rectangle.
POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

RECT WindowRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

RECT WorkArea() {
  RECT r{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

#define START_PROGRAM(program) \
  Program program;             \
  ASSERT_TRUE(program.Started())

TEST(MainDialog, StartState) {
  START_PROGRAM(program);
  EXPECT_EQ(U8(Text(program.main)), "Velmaro");
  const struct {
    int id;
    const char* text;
  } controls[] = {{IDOK, "生成"}, {IDCANCEL, "关闭"}, {kIdAbout, "关于"}, {kIdBrowse, "浏览 "},
                  {kIdInput, ""}, {kIdAxesPath, ""}, {kIdGeoPath, ""}};
  for (const auto& control : controls) {
    ASSERT_TRUE(program.Item(control.id)) << control.id;
    EXPECT_EQ(U8(Text(program.Item(control.id))), control.text) << control.id;
  }
  for (int id : {kIdAxesCheck, kIdGeoCheck}) {
    EXPECT_FALSE(Checked(program.Item(id))) << id;
    EXPECT_FALSE(IsWindowEnabled(program.Item(id))) << id;
  }
  EXPECT_FALSE(IsWindowEnabled(program.Item(IDOK)));
  EXPECT_TRUE(IsWindowEnabled(program.Item(kIdBrowse)));

  // With no owner the dialog sits in the middle of the work area. (Its
  // icons are checked in-process: Wine answers WM_GETICON from another
  // process with none.)
  const POINT dialog = Centre(WindowRect(program.main)), work = Centre(WorkArea());
  EXPECT_NEAR(dialog.x, work.x, 1);
  EXPECT_NEAR(dialog.y, work.y, 1);
}

// The main example under a Chinese folder and file name: browsed to,
// shown, read, written next to, and named in the summary exactly.
TEST(MainDialog, BrowseAndGenerateInChineseFolder) {
  START_PROGRAM(program);
  const std::wstring input = Work(L"线路\\方案一.txt");
  const std::wstring axes = input + L".axes", geo = input + L".geo";
  ASSERT_TRUE(program.BrowseTo(input));
  EXPECT_EQ(Text(program.Item(kIdAxesPath)), axes);
  EXPECT_EQ(Text(program.Item(kIdGeoPath)), geo);
  // Neither output exists: both boxes on, Generate enabled.
  for (int id : {kIdAxesCheck, kIdGeoCheck}) {
    EXPECT_TRUE(Checked(program.Item(id))) << id;
    EXPECT_TRUE(IsWindowEnabled(program.Item(id))) << id;
  }
  EXPECT_TRUE(IsWindowEnabled(program.Item(IDOK)));
  Screenshot(program.main, L"main-dialog.png");

  Click(program.Item(IDOK));
  Box summary = program.WaitBox();
  ASSERT_TRUE(summary.window) << "no summary box";
  EXPECT_EQ(U8(summary.caption), "Velmaro");
  EXPECT_EQ(U8(summary.text), SummaryText(2, {axes, geo}, 0, {}));
  EXPECT_EQ(summary.Buttons(), "OK");
  Screenshot(summary.window, L"summary-box.png");
  Click(GetDlgItem(summary.window, IDOK));
  ASSERT_TRUE(program.WaitGone(summary.window));

  // The same bytes as the console build writes from the same input.
  const fs::path console = Work(L"examples\\console");
  EXPECT_EQ(ReadFile(axes), ReadFile(console / "alignment.txt.axes"));
  EXPECT_EQ(ReadFile(geo), ReadFile(console / "alignment.txt.geo"));
  EXPECT_FALSE(ReadFile(axes).empty());

  // A run changes no path and no box.
  EXPECT_EQ(Text(program.Item(kIdInput)), input);
  EXPECT_TRUE(Checked(program.Item(kIdAxesCheck)));
  EXPECT_TRUE(Checked(program.Item(kIdGeoCheck)));

  // Browsed to again, the outputs exist now; the question names the
  // Chinese path too.
  ASSERT_TRUE(program.Browse(input));
  ASSERT_TRUE(WaitUntil([&] { return !Checked(program.Item(kIdAxesCheck)); }));
  Click(program.Item(kIdAxesCheck));
  Box question = program.WaitBox();
  ASSERT_TRUE(question.window) << "no overwrite question";
  EXPECT_EQ(U8(question.text), OverwriteText(axes));
  Click(GetDlgItem(question.window, IDYES));
  ASSERT_TRUE(program.WaitGone(question.window));
}

TEST(MainDialog, ExistingOutputsAskBeforeOverwrite) {
  const fs::path folder = CaseFolder(L"existing");
  const std::wstring input = (folder / L"data").wstring();  // no extension
  const std::wstring axes = input + L".axes", geo = input + L".geo";
  fs::copy_file(Work(L"examples\\windows\\alignment.txt"), input);
  WriteFile(axes, "earlier axes\r\n");
  WriteFile(geo, "earlier geo\r\n");

  START_PROGRAM(program);
  ASSERT_TRUE(program.BrowseTo(input));
  EXPECT_EQ(Text(program.Item(kIdAxesPath)), axes);
  EXPECT_EQ(Text(program.Item(kIdGeoPath)), geo);
  HWND axesCheck = program.Item(kIdAxesCheck), geoCheck = program.Item(kIdGeoCheck);
  // Both exist: both off but enabled, and nothing to generate.
  EXPECT_FALSE(Checked(axesCheck));
  EXPECT_FALSE(Checked(geoCheck));
  EXPECT_TRUE(IsWindowEnabled(axesCheck));
  EXPECT_TRUE(IsWindowEnabled(geoCheck));
  EXPECT_FALSE(IsWindowEnabled(program.Item(IDOK)));

  // Checking the axes box asks; No leaves it off.
  Click(axesCheck);
  Box question = program.WaitBox();
  ASSERT_TRUE(question.window) << "no overwrite question";
  EXPECT_EQ(U8(question.caption), "Velmaro");
  EXPECT_EQ(U8(question.text), OverwriteText(axes));
  EXPECT_EQ(question.Buttons(), "YesNo");
  Click(GetDlgItem(question.window, IDNO));
  ASSERT_TRUE(program.WaitGone(question.window));
  EXPECT_TRUE(WaitUntil([&] { return !Checked(axesCheck); }));
  EXPECT_FALSE(IsWindowEnabled(program.Item(IDOK)));

  // Checking the Geopak box asks about the Geopak file; Yes keeps it on.
  Click(geoCheck);
  question = program.WaitBox();
  ASSERT_TRUE(question.window) << "no overwrite question";
  EXPECT_EQ(U8(question.text), OverwriteText(geo));
  Click(GetDlgItem(question.window, IDYES));
  ASSERT_TRUE(program.WaitGone(question.window));
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(program.Item(IDOK)) != FALSE; }));
  EXPECT_TRUE(Checked(geoCheck));
  EXPECT_FALSE(Checked(axesCheck));
  // Overwritten only when generating.
  EXPECT_EQ(ReadFile(geo), "earlier geo\r\n");

  // Unchecking asks nothing; checking again asks again.
  Click(geoCheck);
  EXPECT_TRUE(WaitUntil([&] { return !Checked(geoCheck); }));
  EXPECT_FALSE(IsWindowEnabled(program.Item(IDOK)));
  Click(geoCheck);
  question = program.WaitBox();
  ASSERT_TRUE(question.window) << "no second overwrite question";
  Click(GetDlgItem(question.window, IDYES));
  ASSERT_TRUE(program.WaitGone(question.window));
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(program.Item(IDOK)) != FALSE; }));

  // A cancelled Browse keeps the paths and the boxes.
  ASSERT_TRUE(program.Browse(Work(L"线路\\方案一.txt"), /*cancel=*/true));
  EXPECT_EQ(Text(program.Item(kIdInput)), input);
  EXPECT_EQ(Text(program.Item(kIdAxesPath)), axes);
  EXPECT_FALSE(Checked(axesCheck));
  EXPECT_TRUE(Checked(geoCheck));

  // Generate writes only the Geopak file.
  Click(program.Item(IDOK));
  Box summary = program.WaitBox();
  ASSERT_TRUE(summary.window) << "no summary box";
  EXPECT_EQ(U8(summary.text), SummaryText(1, {geo}, 0, {}));
  Click(GetDlgItem(summary.window, IDOK));
  ASSERT_TRUE(program.WaitGone(summary.window));
  EXPECT_EQ(ReadFile(axes), "earlier axes\r\n");
  EXPECT_EQ(ReadFile(geo), ReadFile(Work(L"examples\\console\\alignment.txt.geo")));
}

// An input error shows one box with the message, the line number and the
// caption, and writes nothing.
TEST(MainDialog, InputErrorsShowTheirBox) {
  const fs::path folder = CaseFolder(L"errors");
  const struct {
    const wchar_t* name;
    const char* content;  // null: the file does not exist
    std::string text;     // expected box text; "{path}" stands for the path
  } cases[] = {
      {L"keyword.txt", "\r\n\r\nXX 1 2\r\n",
       Format(CatalogueText(107), {CatalogueText(101), 3})},
      {L"coordinates.txt", "// start\r\nQD 1 2\r\nJD 5 x 100\r\n",
       Format(CatalogueText(107), {CatalogueText(103), 3})},
      {L"one point.txt", "QD 1 2\r\n", CatalogueText(108)},
      {L"缺少.txt", nullptr, "{path}"},
  };
  START_PROGRAM(program);
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.name));
    const std::wstring input = (folder / c.name).wstring();
    if (c.content) WriteFile(input, c.content);
    ASSERT_TRUE(program.BrowseTo(input));
    Click(program.Item(IDOK));
    Box box = program.WaitBox();
    ASSERT_TRUE(box.window) << "no error box";
    std::string expected = c.text;
    if (expected == "{path}") expected = CatalogueText(106) + "：" + U8(input);
    EXPECT_EQ(U8(box.text), expected);
    EXPECT_EQ(U8(box.caption), "Velmaro");
    EXPECT_EQ(box.Buttons(), "OK");
    Click(GetDlgItem(box.window, IDOK));
    ASSERT_TRUE(program.WaitGone(box.window));
    // No second box follows, and nothing was written.
    EXPECT_EQ(program.WaitBox(500).window, nullptr);
    EXPECT_FALSE(fs::exists(input + L".axes"));
    EXPECT_FALSE(fs::exists(input + L".geo"));
  }
}

// An output that cannot be written is listed as failed; the other one is
// still written.
TEST(MainDialog, ReadOnlyOutputIsListedAsFailed) {
  const std::string mode = ReadFile(Work(L"readonly\\mode"));
  if (mode.rfind("none", 0) == 0) GTEST_SKIP() << mode;
  const std::wstring input = Work(L"readonly\\plan.txt");
  const std::wstring axes = input + L".axes", geo = input + L".geo";
  fs::remove(geo);

  START_PROGRAM(program);
  ASSERT_TRUE(program.BrowseTo(input));
  EXPECT_FALSE(Checked(program.Item(kIdAxesCheck)));
  EXPECT_TRUE(Checked(program.Item(kIdGeoCheck)));
  Click(program.Item(kIdAxesCheck));
  Box question = program.WaitBox();
  ASSERT_TRUE(question.window) << "no overwrite question";
  Click(GetDlgItem(question.window, IDYES));
  ASSERT_TRUE(program.WaitGone(question.window));
  ASSERT_TRUE(WaitUntil([&] { return Checked(program.Item(kIdAxesCheck)); }));

  Click(program.Item(IDOK));
  Box summary = program.WaitBox();
  ASSERT_TRUE(summary.window) << "no summary box";
  EXPECT_EQ(U8(summary.text), SummaryText(1, {geo}, 1, {axes})) << mode;
  Click(GetDlgItem(summary.window, IDOK));
  EXPECT_EQ(ReadFile(axes), "earlier axes\r\n");
  EXPECT_EQ(ReadFile(geo), ReadFile(Work(L"examples\\console\\alignment.txt.geo")));
}

// Every example file gives velmaro.exe the same outputs, byte for byte, or
// the same error text, as the console build.
TEST(MainDialog, ExamplesMatchTheConsoleBuild) {
  const fs::path windows = Work(L"examples\\windows"), console = Work(L"examples\\console");
  std::vector<fs::path> inputs;
  for (const auto& entry : fs::directory_iterator(windows))
    if (entry.path().extension() == ".txt") inputs.push_back(entry.path());
  ASSERT_FALSE(inputs.empty());

  START_PROGRAM(program);
  for (const fs::path& input : inputs) {
    const std::wstring name = input.filename().wstring();
    SCOPED_TRACE(U8(name));
    const int status = std::stoi(ReadFile(console / (name + L".status")));
    ASSERT_TRUE(program.BrowseTo(input.wstring()));
    ASSERT_TRUE(Checked(program.Item(kIdAxesCheck)));
    ASSERT_TRUE(Checked(program.Item(kIdGeoCheck)));
    Click(program.Item(IDOK));
    Box box = program.WaitBox();
    ASSERT_TRUE(box.window) << "no box";
    EXPECT_EQ(U8(box.caption), "Velmaro");
    const std::wstring axes = input.wstring() + L".axes", geo = input.wstring() + L".geo";
    if (status == 0) {
      EXPECT_EQ(U8(box.text), SummaryText(2, {axes, geo}, 0, {}));
      for (const wchar_t* suffix : {L".axes", L".geo"}) {
        const std::string mine = ReadFile(input.wstring() + suffix);
        EXPECT_FALSE(mine.empty()) << U8(suffix);
        EXPECT_TRUE(mine == ReadFile(console / (name + suffix))) << U8(suffix) << " differs";
      }
    } else {
      // The console build writes "Velmaro: TEXT" and a line feed.
      std::string expected = ReadFile(console / (name + L".stderr"));
      if (expected.rfind("Velmaro: ", 0) == 0) expected.erase(0, 9);
      if (!expected.empty() && expected.back() == '\n') expected.pop_back();
      EXPECT_EQ(status, 1);
      EXPECT_EQ(U8(box.text), expected);
      EXPECT_FALSE(fs::exists(axes));
      EXPECT_FALSE(fs::exists(geo));
    }
    Click(GetDlgItem(box.window, IDOK));
    ASSERT_TRUE(program.WaitGone(box.window));
  }
}

TEST(AboutBox, OpensAndClosesWithEnterAndEsc) {
  START_PROGRAM(program);
  for (WORD key : {VK_RETURN, VK_ESCAPE}) {
    SCOPED_TRACE(key == VK_RETURN ? "Enter" : "Esc");
    Click(program.Item(kIdAbout));
    HWND about = program.WaitOwned(program.main, [](HWND window) {
      return GetDlgItem(window, 1003) && !GetDlgItem(window, kIdBrowse);
    });
    ASSERT_TRUE(about) << "the About box did not appear";
    EXPECT_EQ(U8(Text(about)), "关于此程序");
    EXPECT_EQ(U8(Text(GetDlgItem(about, IDOK))), "关闭");
    // The owner is disabled while the box is open; the box is centred
    // over it.
    EXPECT_FALSE(IsWindowEnabled(program.main));
    const POINT box = Centre(WindowRect(about)), owner = Centre(WindowRect(program.main));
    EXPECT_NEAR(box.x, owner.x, 1);
    EXPECT_NEAR(box.y, owner.y, 1);
    // The version text.
    bool version = false;
    for (HWND child = GetWindow(about, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (U8(Text(child)).rfind("Velmaro v1.0\n\n", 0) == 0) version = true;
    EXPECT_TRUE(version);
    if (key == VK_RETURN) Screenshot(about, L"about-box.png");

    PressKey(about, key);
    ASSERT_TRUE(program.WaitGone(about)) << "the About box stayed open";
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(program.main) != FALSE; }));
  }
  // Neither way changed anything.
  EXPECT_EQ(U8(Text(program.Item(kIdInput))), "");
  EXPECT_FALSE(IsWindowEnabled(program.Item(IDOK)));
}

// Esc, the close button and the close box all end the program with
// IDCANCEL (2).
TEST(MainDialog, ClosesWithExitCode2) {
  const struct {
    const char* how;
    std::function<void(Program&)> close;
  } ways[] = {
      {"Esc", [](Program& p) { PressKey(p.main, VK_ESCAPE); }},
      {"close button", [](Program& p) { Click(p.Item(IDCANCEL)); }},
      {"close box", [](Program& p) { PostMessageW(p.main, WM_SYSCOMMAND, SC_CLOSE, 0); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    START_PROGRAM(program);
    way.close(program);
    EXPECT_EQ(program.WaitExit(), 2);
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const struct {
    const char* name;
    std::wstring* value;
  } options[] = {{"--exe=", &exeArg}, {"--work=", &workArg}, {"--shots=", &shotsArg},
                 {"--source=", &sourceArg}};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    for (const auto& option : options)
      if (arg.rfind(option.name, 0) == 0) *option.value = kit::Widen(arg.substr(strlen(option.name)));
  }
  return RUN_ALL_TESTS();
}
