// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end tests of the further outputs in velmaro.exe's dialog under
// Wine: their boxes and the station step driven as a user would, and what
// a run writes and shows compared with velmaro-cli.exe on the same input
// with the same options.
#include <windows.h>

#include <string>
#include <vector>

#include "app/messages.h"
#include "tests/windows/driver.h"

namespace {

using namespace e2e;

// As the boxes show them, each with its access key.
const char* const kFurtherTexts[] = {"曲线要素表 (.&curves.csv)",  "逐桩坐标表 (.&stations.csv)",
                                     "中边桩坐标表 (.s&ides.csv)", "坐标反算表 (.l&ocated.csv)",
                                     "&Excel 工作簿 (.xlsx)",      "&LandXML (.xml)",
                                     "CAD 图 (.&dxf)",             "平面图 (.sv&g)"};
const wchar_t* const kFurtherSuffixes[] = {L".curves.csv", L".stations.csv", L".sides.csv", L".located.csv",
                                           L".xlsx",       L".xml",          L".dxf",       L".svg"};
constexpr size_t kCurves = 0, kStations = 1, kSides = 2, kLocated = 3, kWorkbook = 4, kLandXml = 5, kDrawing = 6,
                 kPlan = 7, kFurtherCount = 8;

// A corner without a curve and a radius against the turn: two warnings.
const char kWarnedLine[] = "QD 0 0\r\nJD 1000 0\r\nJD 2000 500 -300 50\r\nZD 3000 0\r\n";

// Before a Browse the further outputs are off and disabled; after one they
// are enabled and off until ticked; ticking asks exactly for an existing
// file; Generate follows every box; a second Browse keeps each choice
// unless that output's file has appeared.
TEST(FurtherOutputs, BoxStatesAndQuestions) {
  const fs::path folder = CaseFolder(L"further-states");
  const std::wstring input = (folder / L"data.txt").wstring();
  WriteFile(input, kShortLine);
  WriteFile(input + kFurtherSuffixes[kCurves], "earlier\r\n");
  WriteFile(input + kFurtherSuffixes[kLandXml], "earlier\r\n");

  START_PROGRAM(program);
  std::vector<HWND> checks;
  for (size_t i = 0; i < kFurtherCount; ++i) {
    checks.push_back(program.Item(kIdFurther[i]));
    ASSERT_TRUE(checks[i]) << i;
    EXPECT_EQ(U8(Text(checks[i])), kFurtherTexts[i]);
    EXPECT_FALSE(Checked(checks[i])) << i;
    EXPECT_FALSE(IsWindowEnabled(checks[i])) << i;
  }
  HWND step = program.Item(kIdStep);
  EXPECT_EQ(U8(Text(step)), "20");
  EXPECT_FALSE(IsWindowEnabled(step));
  bool label = false;
  for (HWND child = GetWindow(program.main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    label = label || U8(Text(child)) == "桩距(&m)：";
  EXPECT_TRUE(label);
  SetStep(program, L"7.5");

  ASSERT_TRUE(program.BrowseTo(input));
  for (size_t i = 0; i < kFurtherCount; ++i) {
    EXPECT_TRUE(IsWindowEnabled(checks[i])) << i;
    EXPECT_FALSE(Checked(checks[i])) << i;
  }
  // The step waits for an output made at it.
  EXPECT_FALSE(IsWindowEnabled(step));
  EXPECT_EQ(U8(Text(step)), "7.5");

  // Each box alone enables Generate; no question for a file not there.
  TickOnly(program, false, false, {});
  EXPECT_FALSE(IsWindowEnabled(program.Item(IDOK)));
  for (size_t i : {kStations, kSides, kWorkbook, kDrawing, kPlan}) {
    SCOPED_TRACE(kFurtherTexts[i]);
    EXPECT_EQ(Toggle(program, checks[i]), "");
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(program.Item(IDOK)) != FALSE; }));
    EXPECT_EQ(Toggle(program, checks[i]), "");
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowEnabled(program.Item(IDOK)); }));
  }

  // An existing file asks with its path: No leaves the box off, Yes on.
  EXPECT_EQ(Toggle(program, checks[kCurves], IDNO), OverwriteText(input + L".curves.csv"));
  EXPECT_FALSE(Checked(checks[kCurves]));
  EXPECT_FALSE(IsWindowEnabled(program.Item(IDOK)));
  EXPECT_EQ(Toggle(program, checks[kLandXml], IDYES), OverwriteText(input + L".xml"));
  EXPECT_TRUE(Checked(checks[kLandXml]));
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(program.Item(IDOK)) != FALSE; }));
  EXPECT_EQ(ReadFile(input + L".xml"), "earlier\r\n");

  // Browse again once the drawing's file has appeared: the stations stay
  // ticked, the drawing goes off, the LandXML box too; nothing is asked.
  EXPECT_EQ(Toggle(program, checks[kStations]), "");
  EXPECT_EQ(Toggle(program, checks[kDrawing]), "");
  WriteFile(input + L".dxf", "earlier\r\n");
  ASSERT_TRUE(program.Browse(input));
  EXPECT_TRUE(WaitUntil([&] { return !Checked(checks[kDrawing]); }));
  EXPECT_EQ(program.WaitBox(500).window, nullptr);
  const bool expected[] = {false, true, false, false, false, false, false, false};
  for (size_t i = 0; i < kFurtherCount; ++i) EXPECT_EQ(Checked(checks[i]), expected[i]) << kFurtherTexts[i];
  EXPECT_TRUE(IsWindowEnabled(program.Item(IDOK)));
}

// All ten outputs from the dialog are the bytes velmaro-cli.exe writes
// with the same options, the LandXML time stamp from SOURCE_DATE_EPOCH.
TEST(FurtherOutputs, EveryFileMatchesTheCli) {
  const CScopedEnvironment epoch(L"SOURCE_DATE_EPOCH", L"1766275200");
  const fs::path dialog = CaseFolder(L"further-all\\dialog"), cli = CaseFolder(L"further-all\\cli");
  const std::wstring name = L"方案一.txt";
  for (const fs::path& folder : {dialog, cli})
    fs::copy_file(Work(L"examples\\windows\\alignment.txt"), folder / name);
  for (const fs::path& folder : {dialog, cli})
    fs::copy_file(Work(L"examples\\windows\\surveyed.txt"), folder / L"测量点.txt");
  const CliRun reference = RunCli(
      cli, L"--curves --stations=25 --sides=-8,-4,4,8 --locate=测量点.txt --xlsx --landxml --dxf --plan " + name);
  EXPECT_EQ(reference.status, 0) << reference.errors;

  START_PROGRAM(program);
  const std::wstring input = (dialog / name).wstring();
  ASSERT_TRUE(program.BrowseTo(input));
  TickOnly(program, true, true, {0, 1, 2, 3, 4, 5, 6, 7});
  SetStep(program, L"25");
  SetText(program, kIdOffsets, L" -8, -4, 4, 8 ");
  const std::wstring survey = (dialog / L"测量点.txt").wstring();
  ASSERT_TRUE(program.Browse(survey, false, kIdSurveyBrowse));
  EXPECT_TRUE(WaitUntil([&] { return Text(program.Item(kIdSurveyPath)) == survey; }));
  Screenshot(program.main, L"main-dialog-further.png");
  const Generated run = Generate(program);
  ASSERT_TRUE(run.hasSummary);
  std::vector<std::wstring> paths = {input + L".axes", input + L".geo"};
  for (const wchar_t* suffix : kFurtherSuffixes) paths.push_back(input + suffix);
  EXPECT_EQ(run.summary.text, SummaryText(10, paths, 0, {}));
  EXPECT_EQ(run.before.size(), 0u);
  EXPECT_EQ(run.after.size(), 0u) << "the example has no design warnings";

  for (const std::wstring& path : paths) {
    const std::wstring suffix = path.substr(input.size());
    SCOPED_TRACE(U8(suffix));
    const std::string mine = ReadFile(path);
    EXPECT_FALSE(mine.empty());
    EXPECT_TRUE(mine == ReadFile(cli / (name + suffix))) << "differs from velmaro-cli.exe's";
  }
  EXPECT_NE(ReadFile(input + L".xml").find("2025-12-21"), std::string::npos);
}

// After the summary, one information box lists the design warnings, when a
// table is among the outputs; the warnings are velmaro-cli.exe's.
TEST(FurtherOutputs, DesignWarningsFollowTheSummary) {
  const fs::path cli = CaseFolder(L"warnings-cli");
  WriteFile(cli / L"line.txt", kWarnedLine);
  const std::vector<std::string> warnings =
      CliTexts(RunCli(cli, L"--curves line.txt").errors, "line.txt");
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0].rfind("JD1: ", 0), 0u) << warnings[0];
  std::string listed = CatalogueText(Message::DesignWarnings);
  for (const std::string& warning : warnings) listed += "\n" + warning;

  const struct {
    const wchar_t* folder;
    std::vector<size_t> ticked;
    bool box;
  } cases[] = {
      {L"warnings-curves", {kCurves}, true},
      {L"warnings-stations", {kStations}, true},
      {L"warnings-workbook", {kWorkbook}, true},
      {L"warnings-no-table", {kLandXml, kPlan}, false},
  };
  START_PROGRAM(program);
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.folder));
    const std::wstring input = (CaseFolder(c.folder) / L"line.txt").wstring();
    WriteFile(input, kWarnedLine);
    ASSERT_TRUE(program.BrowseTo(input));
    TickOnly(program, true, false, c.ticked);
    const Generated run = Generate(program, c.box ? L"warnings-box.png" : nullptr);
    ASSERT_TRUE(run.hasSummary);
    if (!c.box) {
      EXPECT_EQ(run.after.size(), 0u);
      continue;
    }
    ASSERT_EQ(run.after.size(), 1u);
    EXPECT_EQ(run.after[0].text, listed);
    EXPECT_EQ(run.after[0].caption, "Velmaro");
    EXPECT_EQ(run.after[0].buttons, "OK");
  }
}

// A step that is empty, not a number or below 0.001 shows one box naming
// it and writes nothing; 0.001 itself, with blanks or a plus sign too, is a
// step like any other.
TEST(FurtherOutputs, BadStepShowsItsBoxAndWritesNothing) {
  const fs::path folder = CaseFolder(L"bad-step");
  const std::wstring input = (folder / L"line.txt").wstring();
  WriteFile(input, kShortLine);
  START_PROGRAM(program);
  ASSERT_TRUE(program.BrowseTo(input));
  TickOnly(program, true, true, {kStations, kLandXml});
  for (const wchar_t* step : {L"", L"  ", L"abc", L"20m", L"0.0009", L"-20", L"1e-20", L"nan"}) {
    SCOPED_TRACE("step \"" + U8(step) + "\"");
    SetStep(program, step);
    const Generated run = Generate(program, *step ? nullptr : L"bad-step-box.png");
    EXPECT_FALSE(run.hasSummary);
    ASSERT_EQ(run.before.size(), 1u);
    EXPECT_EQ(run.before[0].text, Format(CatalogueText(Message::BadStationStep), {U8(step)}));
    EXPECT_EQ(run.before[0].caption, "Velmaro");
    EXPECT_EQ(run.before[0].buttons, "OK");
    for (const wchar_t* suffix : {L".axes", L".geo", L".stations.csv", L".xml"})
      EXPECT_FALSE(fs::exists(input + suffix)) << U8(suffix);
  }

  const fs::path cli = CaseFolder(L"bad-step-cli");
  WriteFile(cli / L"line.txt", kShortLine);
  EXPECT_EQ(RunCli(cli, L"--no-axes --no-geo --stations=0.001 line.txt").status, 0);
  for (const wchar_t* step : {L"0.001", L" +0.001 "}) {
    SCOPED_TRACE("step \"" + U8(step) + "\"");
    fs::remove(input + L".stations.csv");
    SetStep(program, step);
    const Generated run = Generate(program);
    ASSERT_TRUE(run.hasSummary);
    EXPECT_EQ(run.before.size(), 0u);
    EXPECT_TRUE(ReadFile(input + L".stations.csv") == ReadFile(cli / L"line.txt.stations.csv"));
  }
}

// An output that cannot be written is listed as failed with the others
// written; one error box after the summary gives the reason that
// velmaro-cli.exe gives.
TEST(FurtherOutputs, FailingOutputIsListedAsFailed) {
  const fs::path dialog = CaseFolder(L"failing\\dialog"), cli = CaseFolder(L"failing\\cli");
  for (const fs::path& folder : {dialog, cli}) {
    fs::copy_file(Work(L"examples\\windows\\alignment.txt"), folder / L"a.txt");
    fs::create_directory(folder / L"a.txt.xml");  // in the way of the LandXML file
  }
  const CliRun reference = RunCli(cli, L"--overwrite --curves --landxml --plan a.txt");
  EXPECT_EQ(reference.status, 3);

  START_PROGRAM(program);
  const std::wstring input = (dialog / L"a.txt").wstring();
  ASSERT_TRUE(program.BrowseTo(input));
  EXPECT_FALSE(Checked(program.Item(kIdFurther[kLandXml])));
  TickOnly(program, true, true, {kCurves, kPlan});
  EXPECT_EQ(Toggle(program, program.Item(kIdFurther[kLandXml])), OverwriteText(input + L".xml"));
  const Generated run = Generate(program);
  ASSERT_TRUE(run.hasSummary);
  const std::vector<std::wstring> written = {input + L".axes", input + L".geo",
                                             input + L".curves.csv", input + L".svg"};
  EXPECT_EQ(run.summary.text, SummaryText(4, written, 1, {input + L".xml"}));
  EXPECT_EQ(run.before.size(), 0u);
  const std::vector<std::string> reasons = CliTexts(reference.errors, "a.txt.xml");
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_EQ(reasons[0], CatalogueText(134));
  ASSERT_EQ(run.after.size(), 1u);
  EXPECT_EQ(run.after[0].text, U8(input + L".xml") + ": " + reasons[0]);
  EXPECT_EQ(run.after[0].caption, "Velmaro");
  EXPECT_EQ(run.after[0].buttons, "OK");
  for (const std::wstring& path : written) {
    const std::wstring suffix = path.substr(input.size());
    EXPECT_TRUE(ReadFile(path) == ReadFile(cli / (L"a.txt" + suffix))) << U8(suffix);
  }
}

}  // namespace

namespace {

// Offsets that do not parse, or the located table without a file of
// surveyed points, show one box and write nothing; the box of the offsets
// names them as typed, as velmaro-cli.exe's usage error does.
TEST(FurtherOutputs, BadSettingOutShowsItsBoxAndWritesNothing) {
  const fs::path folder = CaseFolder(L"bad-setting-out");
  const std::wstring input = (folder / L"line.txt").wstring();
  WriteFile(input, kShortLine);
  START_PROGRAM(program);
  ASSERT_TRUE(program.BrowseTo(input));
  EXPECT_EQ(U8(Text(program.Item(kIdOffsets))), "-5,5");
  TickOnly(program, true, true, {kSides});
  for (const wchar_t* offsets : {L"", L"-5,,5", L"5m", L"inf"}) {
    SCOPED_TRACE("offsets \"" + U8(offsets) + "\"");
    SetText(program, kIdOffsets, offsets);
    const Generated run = Generate(program);
    EXPECT_FALSE(run.hasSummary);
    ASSERT_EQ(run.before.size(), 1u);
    EXPECT_EQ(run.before[0].text, Format(CatalogueText(Message::BadOffsets), {U8(offsets)}));
    EXPECT_EQ(run.before[0].buttons, "OK");
  }
  SetText(program, kIdOffsets, L"-5,5");
  TickOnly(program, true, true, {kLocated});
  const Generated run = Generate(program);
  EXPECT_FALSE(run.hasSummary);
  ASSERT_EQ(run.before.size(), 1u);
  EXPECT_EQ(run.before[0].text, Format(CatalogueText(Message::SurveyOpenFailed), {""}));
  for (const wchar_t* suffix : {L".axes", L".geo", L".sides.csv", L".located.csv"})
    EXPECT_FALSE(fs::exists(input + suffix)) << U8(suffix);
}

}  // namespace
// The profile's boxes wait for a profile file; with one, every output that
// makes use of it is the bytes velmaro-cli.exe writes with --profile=PFILE,
// its warnings the same, and a faulty profile shows the console's text.
TEST(FurtherOutputs, ProfileOutputsMatchTheCli) {
  const CScopedEnvironment epoch(L"SOURCE_DATE_EPOCH", L"1766275200");
  const fs::path dialog = CaseFolder(L"profile\\dialog"), cli = CaseFolder(L"profile\\cli");
  for (const fs::path& folder : {dialog, cli}) {
    fs::copy_file(Work(L"examples\\windows\\alignment.txt"), folder / L"a.txt");
    fs::copy_file(Work(L"examples\\windows\\alignment.txt.profile"), folder / L"a.profile");
  }
  const CliRun reference =
      RunCli(cli, L"--profile=a.profile --vcurves --stations --xlsx --landxml --dxf --profile-plan a.txt");
  EXPECT_EQ(reference.status, 0) << reference.errors;

  START_PROGRAM(program);
  HWND vcurves = program.Item(kIdVerticalCurves), sheet = program.Item(kIdProfileSheet);
  EXPECT_EQ(U8(Text(vcurves)), "竖曲线要素表 (.&vcurves.csv)");
  EXPECT_EQ(U8(Text(sheet)), "纵断面图 (.&profile.svg)");
  const std::wstring input = (dialog / L"a.txt").wstring(), profile = (dialog / L"a.profile").wstring();
  ASSERT_TRUE(program.BrowseTo(input));
  EXPECT_FALSE(IsWindowEnabled(vcurves));
  EXPECT_FALSE(IsWindowEnabled(sheet));
  ASSERT_TRUE(program.Browse(profile, false, kIdProfileBrowse));
  EXPECT_TRUE(WaitUntil([&] { return Text(program.Item(kIdProfilePath)) == profile; }));
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(vcurves) && IsWindowEnabled(sheet); }));
  TickOnly(program, true, true, {kStations, kWorkbook, kLandXml, kDrawing});
  EXPECT_EQ(Toggle(program, vcurves), "");
  EXPECT_EQ(Toggle(program, sheet), "");
  Screenshot(program.main, L"main-dialog-profile.png");
  const Generated run = Generate(program);
  ASSERT_TRUE(run.hasSummary);
  EXPECT_EQ(run.before.size(), 0u);
  EXPECT_EQ(run.after.size(), 0u) << "the example's profile has no design warnings";
  for (const wchar_t* suffix : {L".axes", L".geo", L".stations.csv", L".vcurves.csv", L".xlsx", L".xml", L".dxf",
                                L".profile.svg"}) {
    SCOPED_TRACE(U8(suffix));
    const std::string mine = ReadFile(input + suffix);
    EXPECT_FALSE(mine.empty());
    EXPECT_TRUE(mine == ReadFile(cli / (std::wstring(L"a.txt") + suffix))) << "differs from velmaro-cli.exe's";
  }

  // A faulty profile: the console's text in one box, nothing written.
  WriteFile(profile, "BPD 0 100\r\nBPD 500 101 -10\r\nBPD 1000 100\r\n");
  WriteFile(cli / L"a.profile", "BPD 0 100\r\nBPD 500 101 -10\r\nBPD 1000 100\r\n");
  const CliRun faulty = RunCli(cli, L"--overwrite --profile=a.profile --vcurves a.txt");
  EXPECT_EQ(faulty.status, 1);
  for (const wchar_t* suffix : {L".axes", L".vcurves.csv"}) fs::remove(input + suffix);
  const Generated failed = Generate(program);
  EXPECT_FALSE(failed.hasSummary);
  ASSERT_EQ(failed.before.size(), 1u);
  const std::string fault = "：竖曲线半径不能为负，错误行号：2，程序不能正确生成！";
  EXPECT_EQ(faulty.errors, "Velmaro: 纵断面文件a.profile" + fault + "\n");
  EXPECT_EQ(failed.before[0].text, "纵断面文件" + U8(profile) + fault);
  EXPECT_FALSE(fs::exists(input + L".axes"));
}
