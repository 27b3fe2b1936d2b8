// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end tests of velmaro.exe under Wine: each test starts the program
// and works it through its windows as a user would (buttons clicked, keys
// pressed, the real open-file dialog filled in), then asserts on what the
// windows show and on the files written.
//
// Arguments, after GoogleTest's own, all Unix paths: --exe=velmaro.exe,
// --work= the folder that tests/windows/fixture.sh prepared, --shots=
// where the screenshots go (optional), --source= the source tree.
#include "tests/windows/driver.h"

#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/messages.h"

namespace {

using namespace e2e;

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
       Format(CatalogueText(Message::FaultyLine), {CatalogueText(Message::BadKeyword), 3})},
      {L"coordinates.txt", "// start\r\nQD 1 2\r\nJD 5 x 100\r\n",
       Format(CatalogueText(Message::FaultyLine), {CatalogueText(Message::BadCoordinates), 3})},
      {L"one point.txt", "QD 1 2\r\n", CatalogueText(Message::SinglePoint)},
      {L"缺少.txt", nullptr, "{path}"},
      // A lone surrogate, which a name may hold, shown as U+FFFD.
      {L"lone\xD800.txt", nullptr, "{path}"},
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
    if (expected == "{path}") expected = CatalogueText(Message::OpenFailed) + "：" + U8(input);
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

// A name with a lone surrogate, which Windows allows but no UTF-8 text
// can hold, is a file that cannot be opened (shown with U+FFFD), and the
// run goes on with the next argument.
TEST(Cli, NameWithALoneSurrogateCannotBeOpened) {
  const fs::path folder = CaseFolder(L"surrogate");
  fs::copy_file(Work(L"examples\\windows\\alignment.txt"), folder / L"a.txt");
  const CliRun run = RunCli(folder, L"\"b\xD800.txt\" a.txt");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find(CatalogueText(Message::OpenFailed) + "：b\xEF\xBF\xBD.txt"), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("terminate"), std::string::npos) << run.errors;
  EXPECT_TRUE(fs::exists(folder / L"a.txt.axes"));
  EXPECT_TRUE(fs::exists(folder / L"a.txt.geo"));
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
  ASSERT_TRUE(program.WaitGone(summary.window));
  // Then why, in one error box.
  Box reason = program.WaitBox();
  ASSERT_TRUE(reason.window) << "no error box after the summary";
  EXPECT_EQ(U8(reason.text).rfind(U8(axes) + ": ", 0), 0u) << U8(reason.text);
  EXPECT_EQ(reason.Buttons(), "OK");
  Click(GetDlgItem(reason.window, IDOK));
  ASSERT_TRUE(program.WaitGone(reason.window));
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
    std::function<void(CProgram&)> close;
  } ways[] = {
      {"Esc", [](CProgram& p) { PressKey(p.main, VK_ESCAPE); }},
      {"close button", [](CProgram& p) { Click(p.Item(IDCANCEL)); }},
      {"close box", [](CProgram& p) { PostMessageW(p.main, WM_SYSCOMMAND, SC_CLOSE, 0); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    START_PROGRAM(program);
    way.close(program);
    EXPECT_EQ(program.WaitExit(), 2);
  }
}

}  // namespace
