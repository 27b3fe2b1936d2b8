// SPDX-License-Identifier: GPL-3.0-or-later
// The harness of the end-to-end tests of velmaro.exe under Wine: the
// program started and found, its controls and boxes read and worked as a
// user would, the files compared, velmaro-cli.exe run for comparison.
#ifndef VELMARO_TESTS_WINDOWS_DRIVER_H
#define VELMARO_TESTS_WINDOWS_DRIVER_H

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

namespace e2e {

// The outputs' boxes are numbered from 1100 in the order of the table of
// outputs: the axes file's, Geopak's, then the further outputs' in the
// run's order.
inline constexpr int kIdInput = 1000, kIdAxesPath = 1001, kIdAxesCheck = 1100, kIdGeoPath = 1003,
              kIdGeoCheck = 1101, kIdBrowse = 1005, kIdAbout = 57664;
// The further outputs' boxes of the plan, the station step, the side
// stakes' offsets and the file of surveyed points with its Browse.
inline constexpr int kIdFurther[] = {1102, 1103, 1104, 1106, 1107, 1108, 1109, 1110};
inline constexpr int kIdStep = 1012, kIdOffsets = 1020, kIdSurveyPath = 1021, kIdSurveyBrowse = 1022;
// The boxes of the profile's outputs, the profile file's path and Browse.
inline constexpr int kIdVerticalCurves = 1105, kIdProfileSheet = 1111, kIdProfilePath = 1013,
                     kIdProfileBrowse = 1014;
inline constexpr int kIdBoxText = 0xFFFF;     // the text of a message box
inline constexpr int kIdFileName = 0x047C;    // the file-name box of the open-file dialog
inline constexpr DWORD kWaitMs = 20000;

// The driver's arguments, by name.
inline std::wstring exeArg, workArg, shotsArg, sourceArg;


// Wine shows the Unix root as drive Z:.
inline std::wstring DosPath(const std::wstring& unixPath) {
  std::wstring out = L"Z:" + unixPath;
  for (wchar_t& c : out)
    if (c == L'/') c = L'\\';
  return out;
}

inline std::wstring Work(const std::wstring& relative = L"") {
  std::wstring base = DosPath(workArg);
  return relative.empty() ? base : base + L"\\" + relative;
}

inline std::string U8(const std::wstring& text) { return kit::Narrow(text); }

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A fresh folder for one test's files.
inline fs::path CaseFolder(const std::wstring& name) {
  fs::path folder = fs::path(Work(L"cases")) / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// Polls until `found` gives a window or the time is up (then null).
inline HWND WaitForWindow(const std::function<HWND()>& found, DWORD ms = kWaitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (HWND window = found()) return window;
    if (std::chrono::steady_clock::now() > end) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

inline bool WaitUntil(const std::function<bool()>& done, DWORD ms = kWaitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

inline std::wstring ClassName(HWND window) {
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  return name;
}

// The text of a window of the other process, asked for with WM_GETTEXT.
inline std::wstring Text(HWND window) {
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

inline bool Checked(HWND check) {
  DWORD_PTR state = 0;
  SendMessageTimeoutW(check, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &state);
  return state == BST_CHECKED;
}

// Clicks a button the way the mouse does, without waiting for what the
// click starts (it may be a modal box).
inline void Click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

// A key press, delivered to the window that has the keyboard focus in the
// thread of `window`, as the keyboard would.
inline void PressKey(HWND window, WORD key) {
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
class CProgram {
 public:
  // Started with the arguments after its name (none: as from the menu).
  explicit CProgram(const std::wstring& arguments = L"") {
    const std::wstring exe = DosPath(exeArg);
    std::wstring command = L"\"" + exe + L"\"";
    if (!arguments.empty()) command += L" " + arguments;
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

  ~CProgram() {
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
  bool Browse(const std::wstring& path, bool cancel = false, int button = kIdBrowse) {
    Click(Item(button));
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
  HANDLE Process() const { return process.hProcess; }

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
inline void Screenshot(HWND window, const std::wstring& name) {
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

inline std::string SummaryText(int written, const std::vector<std::wstring>& writtenPaths, int failed,
                        const std::vector<std::wstring>& failedPaths) {
  std::string successList, failureList;
  for (const auto& path : writtenPaths) successList += "\n>" + U8(path);
  for (const auto& path : failedPaths) failureList += "\n>" + U8(path);
  return Format(CatalogueText(Message::Summary), {written, successList, failed, failureList});
}

inline std::string OverwriteText(const std::wstring& path) {
  return Format(CatalogueText(Message::Overwrite), {U8(path)});
}

// Centre of a rectangle.
inline POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

inline RECT WindowRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

inline RECT WorkArea() {
  RECT r{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

// What velmaro-cli.exe did: its exit status and standard error.
struct CliRun {
  int status = -1;
  std::string errors;
};

// Runs velmaro-cli.exe (beside velmaro.exe) in `folder` with the
// arguments, nothing on standard input, and waits for it to end.
inline CliRun RunCli(const fs::path& folder, const std::wstring& arguments) {
  CliRun run;
  const std::wstring exe = DosPath(exeArg);
  const std::wstring cli = exe.substr(0, exe.find_last_of(L'\\') + 1) + L"velmaro-cli.exe";
  std::wstring command = L"\"" + cli + L"\" " + arguments;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const fs::path errorsPath = folder / L"cli.stderr", outputPath = folder / L"cli.stdout";
  HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                          OPEN_EXISTING, 0, nullptr);
  HANDLE out = CreateFileW(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                           CREATE_ALWAYS, 0, nullptr);
  HANDLE err = CreateFileW(errorsPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                           CREATE_ALWAYS, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  const std::wstring directory = folder.wstring();
  if (CreateProcessW(cli.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                     nullptr, directory.c_str(), &startup, &process)) {
    if (WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(process.hProcess, &code);
      run.status = static_cast<int>(code);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  } else {
    ADD_FAILURE() << "cannot start " << U8(cli) << ": error " << GetLastError();
  }
  for (HANDLE handle : {in, out, err}) CloseHandle(handle);
  run.errors = ReadFile(errorsPath);
  // Wine may release the ended program's handles a moment later.
  for (const fs::path& path : {errorsPath, outputPath}) {
    WaitUntil([&] {
      std::error_code error;
      fs::remove(path, error);
      return !error;
    }, 5000);
  }
  return run;
}

// A line of one straight, 1 m long: quick to tabulate at any step.
inline constexpr char kShortLine[] = "QD 0 0\r\nZD 1 0\r\n";

// The work of a test through the dialog's boxes and controls.

// A box as it was shown, read before it was closed.
struct Shown {
  std::string caption, text, buttons;
};

// What Generate showed: the boxes before the summary, the summary, and
// the boxes after it.
struct Generated {
  std::vector<Shown> before;
  Shown summary;
  std::vector<Shown> after;
  bool hasSummary = false;
};

// Clicks Generate and closes every box the run shows with OK (or Yes),
// until none follows within a second; `shoot` names the screenshot of the
// first box that is not the summary.
inline Generated Generate(CProgram& program, const wchar_t* shoot = nullptr) {
  Generated run;
  Click(program.Item(IDOK));
  for (DWORD wait = kWaitMs;; wait = 1000) {
    Box box = program.WaitBox(wait);
    if (!box.window) break;
    const Shown shown{U8(box.caption), U8(box.text), box.Buttons()};
    const bool isSummary = shown.text.rfind("【", 0) == 0;
    if (isSummary) {
      run.summary = shown;
      run.hasSummary = true;
    } else {
      if (shoot && run.before.empty() && run.after.empty()) Screenshot(box.window, shoot);
      (run.hasSummary ? run.after : run.before).push_back(shown);
    }
    HWND button = GetDlgItem(box.window, IDOK);
    Click(button ? button : GetDlgItem(box.window, IDYES));
    if (!program.WaitGone(box.window)) {
      ADD_FAILURE() << "a box stayed open: " << shown.text;
      break;
    }
  }
  return run;
}

// Clicks a box and waits until it shows the state asked for; a question,
// if one comes first, is answered with `answer` and its text returned.
inline std::string Toggle(CProgram& program, HWND check, int answer = IDYES) {
  const bool was = Checked(check);
  Click(check);
  std::string asked;
  if (!was) {
    Box question = program.WaitBox(700);
    if (question.window) {
      asked = U8(question.text);
      Click(GetDlgItem(question.window, answer));
      EXPECT_TRUE(program.WaitGone(question.window));
      if (answer != IDYES) {
        EXPECT_TRUE(WaitUntil([&] { return !Checked(check); }));
        return asked;
      }
    }
  }
  EXPECT_TRUE(WaitUntil([&] { return Checked(check) != was; }));
  return asked;
}

inline void SetText(CProgram& program, int id, const std::wstring& text) {
  SendMessageTimeoutW(program.Item(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG,
                      5000, nullptr);
}

inline void SetStep(CProgram& program, const std::wstring& text) { SetText(program, kIdStep, text); }

// Leaves exactly the boxes asked for ticked (none of their files exists).
inline void TickOnly(CProgram& program, bool axes, bool geo, const std::vector<size_t>& further) {
  auto set = [&](HWND check, bool wanted) {
    if (Checked(check) != wanted) {
      EXPECT_EQ(Toggle(program, check), "");
    }
  };
  set(program.Item(kIdAxesCheck), axes);
  set(program.Item(kIdGeoCheck), geo);
  for (size_t i = 0; i < std::size(kIdFurther); ++i) {
    bool wanted = false;
    for (size_t j : further) wanted = wanted || j == i;
    set(program.Item(kIdFurther[i]), wanted);
  }
}

// velmaro-cli.exe's texts on standard error for `input`, without their
// "velmaro: INPUT: " prefix.
inline std::vector<std::string> CliTexts(const std::string& errors, const std::string& input) {
  const std::string prefix = "velmaro: " + input + ": ";
  std::vector<std::string> texts;
  size_t start = 0;
  while (start < errors.size()) {
    size_t end = errors.find('\n', start);
    if (end == std::string::npos) end = errors.size();
    const std::string line = errors.substr(start, end - start);
    if (line.rfind(prefix, 0) == 0) texts.push_back(line.substr(prefix.size()));
    start = end + 1;
  }
  return texts;
}

// The environment variable set for one test (both programs inherit it).
class CScopedEnvironment {
 public:
  CScopedEnvironment(const wchar_t* name, const wchar_t* value) : name(name) {
    SetEnvironmentVariableW(name, value);
  }
  ~CScopedEnvironment() { SetEnvironmentVariableW(name, nullptr); }

 private:
  const wchar_t* name;
};

}  // namespace e2e

#define START_PROGRAM(program) \
  e2e::CProgram program;        \
  ASSERT_TRUE(program.Started())

#endif
