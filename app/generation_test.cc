// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/generation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>

#include "app/alignment.h"
#include "app/messages.h"
#include "base/files.h"
#include "tests/fixtures.h"
#include "tests/recording_window.h"
#include "tests/test_support.h"

#ifdef _WIN32
#include <windows.h>
#endif

// Checks the texts users see, the reading of typed numbers, and whole runs from input bytes to
// written files. Most tests hand a recording window to the code and then compare the boxes,
// warnings and captions it collected with literal text. The run tests write their inputs into a
// scratch directory, let GenerationInputs::Beside derive the output paths, mark the wanted outputs
// and call RunGeneration. RunFixture prepares such a run and leaves the call to the test, while
// ProfiledRun has already made the call when its constructor ends.
TEST(Catalogue, NumberedTextsInRisingOrder) {
  // Each block of numbers belongs to one part of the program; within the
  // catalogue they rise, each number once, and none is without a text.
  std::vector<int> ids;
  for (const CatalogueEntry* entry = CatalogueBegin(); entry != CatalogueEnd(); ++entry) {
    ids.push_back(entry->id);
    EXPECT_NE(std::string(entry->text), "") << entry->id;
  }
  // The check ends the test here when the catalogue is empty, because front() on an empty vector
  // is undefined.
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.front(), 101);
  // With greater_equal the search stops at the first neighbours whose left number is not smaller,
  // so a repeat (101, 101) is caught as well as a fall (102, 101). Reaching the end means strictly
  // rising.
  EXPECT_TRUE(std::adjacent_find(ids.begin(), ids.end(), std::greater_equal<int>()) == ids.end());
  // The blanks inside and at the end of these literals are part of the catalogue texts, so an edit
  // that tidies them away makes the comparison fail.
  EXPECT_EQ(CatalogueText(Message::NoPoints), "无交点数据，程序不能正确生成！ ");
  EXPECT_EQ(CatalogueText(Message::SinglePoint), "只有一个起点 数据，程序不能正确生成！");
  EXPECT_EQ(CatalogueText(Message::TangentWithoutSolution), "%d号切线 无解，程序不能正确生成！");
  // A number that no entry has gives an empty text. 100 lies just below the first number, 101.
  EXPECT_EQ(CatalogueText(100), "");
  EXPECT_EQ(CatalogueText(Message::OutOfMemory), "内存不足，程序不能正确生成！");
  EXPECT_EQ(CatalogueText(199), "");
}

TEST(MessageTexts, ArgumentsOfTheFurtherOutputs) {
  CRecordingWindow window;
  // The arguments fill the placeholders strictly from left to right, so the order of these seven
  // strings is part of what each message expects of its callers.
  Error error{Message::PlanScaleTooLarge, 0, 0, {}, {"1:5000", "900", "600", "A3", "400", "277", "1:10000"}};
  EXPECT_EQ(ErrorText(window, error),
            "按1:5000的比例，线路平面图（900 mm × 600 mm）超出A3图幅的绘图区（400 mm × 277 mm）；"
            "能绘入的最大比例为1:10000");
  error = Error{Message::BadStationStep, 0, 0, {}, {"abc"}};
  EXPECT_EQ(ErrorText(window, error), "桩距“abc”无效：桩距应为不小于0.001的数（单位：m）");
  error = Error{Message::DrawingTooLong, 0, 0, {}, {"10000"}};
  EXPECT_EQ(ErrorText(window, error), "线路长于10000 km，不能生成CAD 图");
  // The row count is one above the limit quoted in the same message, 1048575 against 1048574, so
  // swapped arguments would show.
  error = Error{Message::WorkbookTooManyRows, 0, 0, {}, {"逐桩坐标表", "1048575", "1048574"}};
  EXPECT_EQ(ErrorText(window, error), "逐桩坐标表有1048575行，一个工作表至多容纳1048574行，不能生成Excel 工作簿");
  error = Error{Message::WorkbookFailed, 0, 0, {}, {"Error creating output xlsx file. Usually a permissions error."}};
  EXPECT_EQ(ErrorText(window, error), "Excel 工作簿不能生成：Error creating output xlsx file. Usually a permissions error.");
}

// A design warning's text is its catalogue text with its args.
TEST(MessageTexts, DesignWarnings) {
  CRecordingWindow window;
  EXPECT_EQ(WarningText(window, {Message::SpiralClosure, {"2", "1.441"}}), "缓和曲线2闭合差1.441mm，超过1mm");
  EXPECT_EQ(WarningText(window, {Message::CurveOffItsLegs, {"10°41′46″", "38°39′35″"}}),
            "曲线转角10°41′46″与交点转角38°39′35″不符，切点不在交点与前后交点的连线上");
  // A warning whose text has no placeholder takes an empty argument list and comes out as the
  // catalogue holds it.
  EXPECT_EQ(WarningText(window, {Message::RadiusAgainstLeftCorner, {}}),
            "半径符号与交点转向相反（交点左转，曲线右转），圆心在转角外侧");
  EXPECT_EQ(WarningText(window, {Message::NoStraightBetween, {"JD7"}}), "与JD7之间无夹直线，相接处无缓和曲线，曲率突变");
}

TEST(MessageTexts, PlaceholdersInOrder) {
  // An argument may itself be a catalogue text, and strings and whole numbers can be mixed in one
  // list.
  EXPECT_EQ(Format(CatalogueText(Message::FaultyLine), {CatalogueText(Message::BadKeyword), 3}),
            "不正确的关键字，错误行号：3，程序不能正确生成！");
  // The smallest int is written as a subtraction because 2147483648 does not fit an int, so
  // negating that literal would give a wider type.
  EXPECT_EQ(Format(CatalogueText(Message::CornerWithoutSolution), {-2147483647 - 1}),
            "-2147483648号交点处无解，程序不能正确生成！");
  EXPECT_EQ(Format("%s：%s", {"打开文件失败", "D:\\jd\\a.txt"}), "打开文件失败：D:\\jd\\a.txt");
  // Three rules in one line: %% becomes a single percent sign, an unknown placeholder such as %x
  // stays as it is, and a %s with no argument left becomes nothing. The blank before it remains.
  EXPECT_EQ(Format("100%% %x %s", {}), "100% %x ");
}

TEST(ErrorCaption, AtMostTwentyNineCharacters) {
  // The title is six characters repeated five times, 30 in all, so exactly one must go. The limit
  // counts characters, not bytes: each of these takes three bytes in UTF-8, and a cut at byte 29
  // would split one.
  CRecordingWindow window("线路设计程序线路设计程序线路设计程序线路设计程序线路设计程序");
  EXPECT_EQ(ErrorCaption(window), "线路设计程序线路设计程序线路设计程序线路设计程序线路设计程");
  window.title = "Velmaro";
  EXPECT_EQ(ErrorCaption(window), "Velmaro");
}

namespace {

const char kValidInput[] = "QD 0 0\r\nJD 1000 0 -500 100\r\nZD 1000 1000\r\n";

// Writes the given bytes as a.txt in a scratch directory of its own and asks for the axes and
// Geopak outputs alone. A test can still change paths and wanted flags before it runs the
// generation.
struct RunFixture {
  CScratchDir dir;
  GenerationInputs inputs;
  explicit RunFixture(const std::string& bytes) {
    inputs = GenerationInputs::Beside(dir.Write("a.txt", bytes));
    inputs.Output(OutputId::Axes).wanted = inputs.Output(OutputId::Geopak).wanted = true;
  }
};

}  // namespace

TEST(RunGeneration, SummaryLists) {
  const std::string title = "A title that is longer than twenty-nine characters";
  struct Case {
    bool axes, geo, axesFails;
    const char* summary;  // with A and G for the two paths
    int written, failed;
  } cases[] = {
      {true, true, false, "【2个文件】成功生成：\n>A\n>G\n【0个文件】因交点数据错误或文件只读，生成失败：", 2, 0},
      {true, true, true, "【1个文件】成功生成：\n>G\n【1个文件】因交点数据错误或文件只读，生成失败：\n>A", 1, 1},
      {false, true, false, "【1个文件】成功生成：\n>G\n【0个文件】因交点数据错误或文件只读，生成失败：", 1, 0},
      {false, false, false, "【0个文件】成功生成：\n【0个文件】因交点数据错误或文件只读，生成失败：", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    RunFixture run(kValidInput);
    OutputRequest &axes = run.inputs.Output(OutputId::Axes), &geo = run.inputs.Output(OutputId::Geopak);
    axes.wanted = c.axes;
    geo.wanted = c.geo;
    // The folder is never created, so this output cannot be written, while the Geopak path beside
    // the input stays usable.
    if (c.axesFails) axes.path = run.dir.path() / "missing" / "a.txt.axes";
    CRecordingWindow window(title);
    GenerationResult result = RunGeneration(run.inputs, window);
    EXPECT_TRUE(result.inputOk);
    EXPECT_EQ(result.successCount, c.written);
    EXPECT_EQ(result.failureCount, c.failed);
    std::string expected = c.summary;
    // A and G in the expected text stand for paths known only once the scratch directory exists. A
    // case that does not list an output has no mark for it, and find then returns npos.
    for (auto [mark, path] : {std::pair{'A', axes.path}, {'G', geo.path}}) {
      size_t at = expected.find(mark);
      if (at != std::string::npos) expected.replace(at, 1, PathText(path));
    }
    // A failed output first says why.
    ASSERT_EQ(window.boxes.size(), c.axesFails ? 2u : 1u);
    if (c.axesFails) {
      EXPECT_EQ(window.boxes[0].kind, BoxKind::Error);
      EXPECT_EQ(window.boxes[0].text, "文件夹不存在，不能写入文件");
    }
    // The summary is the last box of a run, so it is looked up with back() whether or not an error
    // box came before it.
    EXPECT_EQ(window.boxes.back().kind, BoxKind::Information);
    EXPECT_EQ(window.boxes.back().text, expected);
    EXPECT_EQ(window.boxes.back().caption, title);  // whole, not cut
    // The files on disk must agree with the summary: an output that was not wanted or that failed
    // leaves no file.
    EXPECT_EQ(std::filesystem::exists(axes.path), c.axes && !c.axesFails);
    EXPECT_EQ(std::filesystem::exists(geo.path), c.geo);
  }
}

#ifdef _WIN32
// On Windows the read-only attribute guards a file from every user; the
// console tests do the same on Linux as an unprivileged user.
TEST(RunGeneration, AReadOnlyOutputIsListedAsFailedAndKeepsItsContent) {
  RunFixture run(kValidInput);
  run.dir.Write("a.txt.axes", "old axes");
  // Without the attribute the run would simply overwrite the file, so the test stops if it cannot
  // be set.
  ASSERT_TRUE(SetFileAttributesW(run.inputs.Output(OutputId::Axes).path.c_str(), FILE_ATTRIBUTE_READONLY));
  CRecordingWindow window;
  const GenerationResult result = RunGeneration(run.inputs, window);
  // The attribute comes off before the first ASSERT can leave the test, since Windows refuses to
  // delete a file that is read-only.
  SetFileAttributesW(run.inputs.Output(OutputId::Axes).path.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(result.successCount, 1);
  EXPECT_EQ(result.failureCount, 1);
  ASSERT_EQ(window.boxes.size(), 2u);
  EXPECT_EQ(window.boxes[0].text, "文件只读，不能覆盖");
  // The path must follow the heading of the failed list directly, which shows that it stands in
  // that list and not among the written files.
  EXPECT_NE(window.boxes[1].text.find("生成失败：\n>" + PathText(run.inputs.Output(OutputId::Axes).path)), std::string::npos);
  EXPECT_EQ(ReadBytes(run.inputs.Output(OutputId::Axes).path), "old axes");
  EXPECT_TRUE(std::filesystem::exists(run.inputs.Output(OutputId::Geopak).path));
}
#endif

TEST(RunGeneration, AnInputErrorShowsOneBoxAndTouchesNoOutput) {
  // The three inputs fail for different reasons: a value that is no number, a start point with
  // nothing after it, and a radius of 100 at a corner where the line from 0 to 1000 does not turn.
  for (const char* bytes : {"QD 0 0\nJD 1 2 x\n", "QD 0 0\n", "QD 0 0\nJD 500 0 100\nZD 1000 0\n"}) {
    SCOPED_TRACE(bytes);
    RunFixture run(bytes);
    // An older axes file shows that a failed input overwrites nothing. The Geopak file, absent
    // before, shows that nothing is created either.
    run.dir.Write("a.txt.axes", "old axes");
    CRecordingWindow window;
    GenerationResult result = RunGeneration(run.inputs, window);
    EXPECT_FALSE(result.inputOk);
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].kind, BoxKind::Error);
    EXPECT_EQ(ReadBytes(run.inputs.Output(OutputId::Axes).path), "old axes");
    EXPECT_FALSE(std::filesystem::exists(run.inputs.Output(OutputId::Geopak).path));
  }
}

// Each document operation that fails shows one error box with the text of
// its error and the caption cut from the window's title.
TEST(CAlignment, EachFailingOperationShowsOneBoxWithItsText) {
  CScratchDir dir;
  // The folder does not exist, and its Chinese name also checks that the path reaches the message
  // undamaged.
  const std::filesystem::path missing = dir.path() / std::filesystem::u8path("线路/方案一.txt");
  struct Case {
    const char* bytes;  // nullptr: the missing file
    const char* text;
  } cases[] = {
      {nullptr, "打开文件失败："},
      {"\n\nXY 1 2\n", "不正确的关键字，错误行号：3，程序不能正确生成！"},
      {"//1\n//2\n//3\n//4\nJD 1\n", "交点坐标数据格式错误，错误行号：5，程序不能正确生成！"},
      {"QD 0 0\n,,\n", "无有效数据，错误行号：2，程序不能正确生成！"},
      {"QD 0 0\nZD 1 1 1\n", "有多余数据，请退出并检查交点坐标数据，错误行号：2，程序不能正确生成！"},
      {"QD 0 0 K0+00\nZD 1000 0\n", "桩号格式错误，错误行号：1，程序不能正确生成！"},
      // Beyond the end of the line, which is known once the elements are.
      {"QD 0 0 K1+000\nDL K2+000.6 = K2+100\nZD 1000 0\n",
       "断链前桩号不在线路范围内，错误行号：2，程序不能正确生成！"},
      {"", "无交点数据，程序不能正确生成！ "},
      {"QD 0 0\n", "只有一个起点 数据，程序不能正确生成！"},
      {"QD 0 0\nJD 500 0 100\nZD 1000 0\n", "1号交点处无解，程序不能正确生成！"},
      {"QD 0 0\nJD 0 1000 300 60 60\nZD 173.648178 1984.807753\n", "1号交点处无解，程序不能正确生成！"},
      {"QD 0 0\nCE 150 100 -100\nCE 300 100 100\nZD 500 0\n", "2号切线 无解，程序不能正确生成！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CRecordingWindow window("A title that is longer than twenty-nine characters");
    CAlignment document(window);
    const std::filesystem::path input = c.bytes ? dir.Write("a.txt", c.bytes) : missing;
    // Each step works on what the one before it left in the document, and && stops at the first
    // failure. A later step therefore cannot add a second box.
    const bool ok = document.Load(input) && document.FitCurves() && document.BuildElements();
    EXPECT_FALSE(ok);
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].kind, BoxKind::Error);
    // For the missing file the expected text is only the start of the message, and the path
    // follows it. The other cases give the whole text.
    EXPECT_EQ(window.boxes[0].text, c.bytes ? std::string(c.text) : c.text + PathText(missing));
    EXPECT_EQ(window.boxes[0].caption, "A title that is longer than t");
  }
}

TEST(ShownPath, ControlCharactersAreQuotedAsTheShellShowsThem) {
  // One unprintable character puts the whole name into the $'...' form, where quotes and
  // backslashes are escaped too. Characters without a short escape become three octal digits: 0x7f
  // is 177 and 0x1b is 033. The literal with \x01 is split because a hex escape takes in every hex
  // digit after it, so the b would join the number.
  const std::pair<const char*, const char*> cases[] = {
      {"a.txt", "a.txt"},
      {"线路/方案 一.txt", "线路/方案 一.txt"},
      {"it's\\x.txt", "it's\\x.txt"},  // printable: as it is
      {"a\nb.txt", "$'a\\nb.txt'"},
      {"it's\na\\b\tc\r", "$'it\\'s\\na\\\\b\\tc\\r'"},
      {"a\x01" "b\x7f\x1b", "$'a\\001b\\177\\033'"},
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(ShownPath(std::filesystem::u8path(name)), shown) << name;
}

TEST(StationStepFromText, AtLeastOneMillimetre) {
  // An exponent is accepted, and full-width and ASCII characters may be mixed within one number,
  // as in the last entry.
  const std::pair<const char*, double> steps[] = {{"20", 20},       {"+20", 20},       {"0.001", 0.001},
                                                  {"1e3", 1000},    {"２０", 20},      {"＋２０", 20},
                                                  {"０．５", 0.5}, {"2０.5", 20.5}};
  for (const auto& [text, expected] : steps) {
    double step = 0;
    // The function returns an error or nothing, so an empty optional is success.
    EXPECT_FALSE(StationStepFromText(text, step)) << text;
    EXPECT_EQ(step, expected) << text;
  }
  CRecordingWindow window;
  // Besides values below 0.001, such as 0.0009, this covers infinities, units, doubled signs and
  // blanks. A leading blank is refused here because the function does not trim; the dialog does
  // that before it calls.
  for (const char* text : {"", "+", "0", "-0", "-5", "0.0009", "1e-20", "inf", "nan", "20m", "++20", "+-1", " 20",
                           "２０ｍ", "　２０", "－５", "２,０"}) {
    // The 7 is a marker no input here would give. It must survive each refusal, since a caller's
    // step may change only on success.
    double step = 7;
    const std::optional<Error> error = StationStepFromText(text, step);
    ASSERT_TRUE(error) << text;
    // The message quotes the text as typed, full-width characters included, and not the half-width
    // form used for reading.
    EXPECT_EQ(ErrorText(window, *error), std::string("桩距“") + text + "”无效：桩距应为不小于0.001的数（单位：m）");
    EXPECT_EQ(step, 7) << "changed by " << text;
  }
}

// Chinese input methods type digits, signs, the point, the comma and the
// space in their full-width forms: read as ASCII, the rest kept.
TEST(HalfWidthText, FullWidthFormsAsAscii) {
  // The full-width forms U+FF01 to U+FF5E lie 0xFEE0 above their ASCII characters, so ５ (U+FF15)
  // becomes 5 (U+0035). The ideographic space U+3000 lies outside that block and becomes a plain
  // blank.
  EXPECT_EQ(HalfWidthText("－５，＋５．２５　"), "-5,+5.25 ");
  EXPECT_EQ(HalfWidthText("桩距２０ｍ"), "桩距20m");
  // The neighbours of the block stay: U+FF00, U+FF5F, the ideographic
  // comma and full stop, and a sequence cut short.
  for (const char* kept : {"\xEF\xBC\x80", "\xEF\xBD\x9F", "、。", "\xEF\xBC", "\xE3\x80"})
    EXPECT_EQ(HalfWidthText(kept), kept);
  std::vector<double> offsets;
  EXPECT_FALSE(SideOffsetsFromText("－５，５", offsets));
  EXPECT_EQ(offsets, (std::vector<double>{-5, 5}));
  // Two commas in a row leave an empty entry between them, which is an error and not an offset of
  // zero.
  const std::optional<Error> error = SideOffsetsFromText("－５，，５", offsets);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->args, (std::vector<std::string>{"－５，，５"}));
}

// An output's error goes to the window for that output alone: the
// summary lists it as failed, the other outputs are written.
TEST(CAlignment, AnOutputsErrorFailsThatOutputAlone) {
  CScratchDir dir;
  const std::filesystem::path xml = dir.path() / "a\nb.txt.xml", svg = dir.path() / "a.txt.svg";
  struct Case {
    // Each writer gets the document, so a case can call a real writer or replace it with one that
    // fails in a chosen way: by an error from the document, by an exception, or by an error with
    // an argument.
    std::function<std::optional<Error>(CAlignment&)> write;
    const char* text;
  } cases[] = {
      {[&](CAlignment& document) { return document.WriteLandXml(xml); }, "无线元，不能生成该文件"},
      {[](CAlignment&) -> std::optional<Error> { throw std::bad_alloc(); }, "内存不足，程序不能正确生成！"},
      {[](CAlignment&) { return std::optional<Error>(Error{Message::PlanBadScale, 0, 0, {}, {"1:0"}}); },
       "比例1:0无效：比例的分母应为1到2147483647的整数"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CRecordingWindow window("A title that is longer than twenty-nine characters");
    CAlignment document(window);  // nothing loaded: no elements
    // A returned error and a thrown bad_alloc must end alike, in one box and a false result. If
    // the exception escaped from Output, the outputs after it would be lost.
    EXPECT_FALSE(document.Output(xml, [&] { return c.write(document); }));
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].kind, BoxKind::Error);
    EXPECT_EQ(window.boxes[0].text, c.text);
    EXPECT_EQ(window.boxes[0].caption, "A title that is longer than t");
    EXPECT_FALSE(std::filesystem::exists(xml));
    // The next output of the same document is not hindered.
    EXPECT_TRUE(document.Output(svg, [] { return std::optional<Error>(); }));
    // The count is still one, so a successful output shows no box of its own.
    EXPECT_EQ(window.boxes.size(), 1u);
  }
}

// The summary lists the outputs in one order, axes, Geopak, curves.csv,
// stations.csv, xlsx, xml, dxf, svg, within its written and failed lists.
TEST(RunGeneration, TheSummaryListsTheOutputsInTheirOrder) {
  CScratchDir dir;
  GenerationInputs inputs = GenerationInputs::Beside(dir.Write("a.txt", ReadBytes(ExamplePath())));
  // The profile, the offsets and the survey file are all supplied because every output is asked
  // for below, including those made from them.
  inputs.Input(InputId::Profile) = dir.Write("a.txt.profile", ReadBytes(ExampleProfilePath()));
  std::vector<std::filesystem::path> order;
  inputs.sideOffsets = {-5, 5};
  inputs.Input(InputId::Survey) = dir.Write("points.txt", "P1 436600 3375300\n");
  for (const char* suffix : {".axes", ".geo", ".curves.csv", ".stations.csv", ".sides.csv", ".vcurves.csv",
                             ".located.csv", ".xlsx", ".xml", ".dxf", ".svg", ".profile.svg"}) {
    std::filesystem::path path = inputs.Input(InputId::Points);
    // The suffix is appended to the whole file name, giving a.txt.axes. Replacing the extension
    // would lose the .txt.
    path += suffix;
    order.push_back(path);
  }
  for (OutputRequest& output : inputs.outputs) output.wanted = true;
  CRecordingWindow window;
  const GenerationResult result = RunGeneration(inputs, window);
  ASSERT_FALSE(window.boxes.empty());
  // Each of the twelve outputs counts once, as written or as failed. The test does not demand that
  // all succeed.
  EXPECT_EQ(result.successCount + result.failureCount, 12);
  // Each list holds its paths in the order above, and every output is in
  // one of them.
  const std::string& summary = window.boxes.back().text;
  // The summary itself starts with 【 and no line break before it, so the first 【 after a line
  // break opens the failed list. Cutting there separates the two lists.
  const size_t failedAt = summary.find("\n【");
  ASSERT_NE(failedAt, std::string::npos) << summary;
  size_t listed = 0;
  for (const std::string& list : {summary.substr(0, failedAt), summary.substr(failedAt)}) {
    std::vector<size_t> ranks;
    for (size_t at = list.find("\n>"); at != std::string::npos; at = list.find("\n>", at + 2)) {
      // The name runs from behind the "\n>" to the next line break. For the last path find returns
      // npos, and the length is still large enough for substr to take everything up to the end.
      const std::string name = list.substr(at + 2, list.find('\n', at + 2) - at - 2);
      size_t rank = 0;
      while (rank < order.size() && PathText(order[rank]) != name) ++rank;
      // A rank equal to the size means that the listed name is none of the twelve expected paths.
      ASSERT_LT(rank, order.size()) << name;
      ranks.push_back(rank);
    }
    // Gaps in the ranks are allowed, because an output missing from one list stands in the other.
    // Only their order counts.
    EXPECT_TRUE(std::is_sorted(ranks.begin(), ranks.end())) << list;
    listed += ranks.size();
  }
  EXPECT_EQ(listed, order.size()) << summary;
}

namespace {

// A window that records the design warnings and the failed outputs.
class CSetOutWindow : public CRecordingWindow {
 public:
  void Warn(const std::string& text) override { warnings.push_back(text); }
  // File and text are joined into one string, the form in which the case table states its expected
  // failures.
  void OutputFailed(const std::string& file, const std::string& text) override { failed.push_back(file + ": " + text); }
  std::vector<std::string> warnings, failed;
};

// A window that also records the design warnings it is told.
class WarnedWindow : public CRecordingWindow {
 public:
  void Warn(const std::string& text) override { warnings.push_back(text); }
  std::vector<std::string> warnings;
};

// A run of the example line with the profile of text, asking for the
// station and vertical curve tables.
struct ProfiledRun {
  CScratchDir dir;
  GenerationInputs inputs;
  WarnedWindow window;
  GenerationResult result;
  std::string profilePath;

  // The whole run happens here, so a test only reads the result, the window and the files. The
  // scratch directory is a member, which keeps those files within reach for as long as the object
  // lives.
  explicit ProfiledRun(const char* text) {
    inputs = GenerationInputs::Beside(dir.Write("a.txt", ReadBytes(ExamplePath())));
    inputs.Input(InputId::Profile) = dir.Write("a.txt.profile", text);
    profilePath = PathText(inputs.Input(InputId::Profile));
    for (OutputId id : {OutputId::Axes, OutputId::Stations, OutputId::VerticalCurves}) inputs.Output(id).wanted = true;
    result = RunGeneration(inputs, window);
  }
};

}  // namespace

// The setting out's faults and warnings, each a case: what is told, and
// which outputs fail. A right-hand curve of radius 500 with spirals of
// 60 m, then a corner without curve.
TEST(RunGeneration, SettingOutFaultsFailTheirTableAlone) {
  // The turn at JD2 follows from the points: the leg from (1000, 0) to (1500, -800) goes 500
  // across and 800 down, the next goes straight down, and atan(500/800) is 32°00′19″. With a
  // right-hand radius of 500, a stake 500 to the right already counts as reaching the centre,
  // 499.999 does not, and -600 lies on the outer side.
  const struct {
    std::vector<double> offsets;
    const char* points;  // the survey file's bytes; nullptr: no file at its path
    std::vector<std::string> warnings, failed;
  } cases[] = {
      {{-8, 8}, "P1 10 5 1.5\n", {"JD2: 交点未设曲线，线路在此折转32°00′19″"}, {}},
      {{-600, 500, 499.999},
       "P1 10 5\n",
       {"JD1: 右500.000 m边桩在曲线内侧，圆曲线半径500.000 m，边桩越过曲线中心，其坐标空缺",
        "JD2: 交点未设曲线，线路在此折转32°00′19″"},
       {}},
      {{-8}, nullptr, {"JD2: 交点未设曲线，线路在此折转32°00′19″"}, {"a.txt.located.csv: 打开测量点文件@失败，不能生成坐标反算表"}},
      {{-8}, "// nothing\n", {"JD2: 交点未设曲线，线路在此折转32°00′19″"}, {"a.txt.located.csv: 测量点文件@中无测量点数据，不能生成坐标反算表"}},
      {{-8},
       "P1 10 5\nP2 10 x\n",
       {"JD2: 交点未设曲线，线路在此折转32°00′19″"},
       {"a.txt.located.csv: 测量点文件@：测量点坐标数据格式错误，错误行号：2，不能生成坐标反算表"}},
  };
  for (const auto& k : cases) {
    CScratchDir dir;
    GenerationInputs inputs =
        GenerationInputs::Beside(dir.Write("a.txt", "QD 0 0\r\nJD 1000 0 500 60\r\nJD 1500 -800\r\nZD 1500 -2000\r\n"));
    const std::filesystem::path survey = dir.path() / "points.txt";
    if (k.points) dir.Write("points.txt", k.points);
    // The path is set even when no file was written, which makes the first failing case an open
    // error and not an input left out.
    inputs.Input(InputId::Survey) = survey;
    inputs.sideOffsets = k.offsets;
    for (OutputId id : {OutputId::Curves, OutputId::Sides, OutputId::Located, OutputId::Workbook})
      inputs.Output(id).wanted = true;
    CSetOutWindow window;
    const GenerationResult result = RunGeneration(inputs, window);
    std::vector<std::string> failed = k.failed;
    // The @ in an expected text stands for the path of the survey file, which is known only now.
    for (std::string& text : failed) text.replace(text.find('@'), 1, PathText(survey));
    // The short file name before the first colon becomes its full path. The survey path inserted
    // above stands behind that colon, so a drive colon in it is not mistaken for the separator.
    for (std::string& text : failed) text.replace(0, text.find(':'), PathText(dir.path() / text.substr(0, text.find(':'))));
    EXPECT_EQ(window.warnings, k.warnings) << k.offsets.size();
    EXPECT_EQ(window.failed, failed) << k.offsets.size();
    // Four outputs are wanted, so a faulty survey file leaves three written.
    EXPECT_EQ(result.successCount, 4 - static_cast<int>(failed.size()));
    // The workbook has a sheet of the surveyed points too, yet it is written even when their file
    // is faulty.
    EXPECT_TRUE(std::filesystem::exists(inputs.Output(OutputId::Workbook).path));
  }
}

TEST(RunGeneration, FaultsOfTheProfileNameItsFileAndLineAndWriteNothing) {
  // The example line's first spiral runs from K1+990.059 to K2+140.059.
  const struct {
    // A curve's tangent is the radius times half the change of grade: 10000 × 0.040 / 2 = 200 m.
    // Two of them need 400 m where the overlap case has 300 m. In the last case the curve at
    // station 100 would begin 100 m before the profile does.
    const char* profile;
    const char* text;  // after "纵断面文件PATH："
  } cases[] = {
      {"BPD 0 100\n", "变坡点少于两个，程序不能正确生成！"},
      {"BPD 0 100\nXYZ 10 100\n", "不正确的关键字，变坡点行应以BPD开始，错误行号：2，程序不能正确生成！"},
      {"BPD 0 100\nBPD K0+1x 101\n", "变坡点桩号无效，错误行号：2，程序不能正确生成！"},
      {"// rising?\nBPD 100 100\nBPD 50 101\n", "变坡点桩号未递增，错误行号：3，程序不能正确生成！"},
      {"BPD 0 100\nBPD K30+000 101\n", "桩号不在线路上，错误行号：2，程序不能正确生成！"},
      {"BPD 0 100 5000\nBPD 1000 101\n", "纵断面起点和终点不能设竖曲线，错误行号：1，程序不能正确生成！"},
      {"BPD 0 100\nBPD 500 101 -10\nBPD 1000 100\n", "竖曲线半径不能为负，错误行号：2，程序不能正确生成！"},
      // +20 ‰, −20 ‰, +20 ‰: tangents of 200 m on a section of 300 m.
      {"BPD 0 100\nBPD 500 110 10000\nBPD 800 104 10000\nBPD 1200 112\n",
       "竖曲线与相邻竖曲线重叠，错误行号：3，程序不能正确生成！"},
      {"BPD 0 100\nBPD 100 102 10000\nBPD 1000 84\n", "竖曲线超出纵断面端点，错误行号：2，程序不能正确生成！"},
  };
  for (const auto& c : cases) {
    ProfiledRun run(c.profile);
    EXPECT_FALSE(run.result.inputOk) << c.profile;
    ASSERT_EQ(run.window.boxes.size(), 1u) << c.profile;
    EXPECT_EQ(run.window.boxes[0].kind, BoxKind::Error);
    EXPECT_EQ(run.window.boxes[0].text, "纵断面文件" + run.profilePath + "：" + c.text) << c.profile;
    // Every output path is checked, not just the three wanted ones, because a fault in the profile
    // must stop the run before anything is written.
    for (const OutputRequest& output : run.inputs.outputs) EXPECT_FALSE(PathExists(output.path)) << c.profile;
  }
}

TEST(RunGeneration, AMissingProfileIsAnInputError) {
  CScratchDir dir;
  GenerationInputs inputs = GenerationInputs::Beside(dir.Write("a.txt", ReadBytes(ExamplePath())));
  // The path is given but no file is written there. An empty path would mean that no profile was
  // given, which is no error.
  inputs.Input(InputId::Profile) = dir.path() / "a.txt.profile";
  inputs.Output(OutputId::Axes).wanted = true;
  inputs.Output(OutputId::LandXml).wanted = true;
  CRecordingWindow window;
  EXPECT_FALSE(RunGeneration(inputs, window).inputOk);
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].text, "打开文件失败：" + PathText(inputs.Input(InputId::Profile)));
  // The axes file makes no use of a profile, but it is not written either: an input error ends the
  // run for all outputs.
  EXPECT_FALSE(PathExists(inputs.Output(OutputId::Axes).path));
  // Outputs that make nothing of a profile do not read it.
  inputs.Output(OutputId::LandXml).wanted = false;
  // The missing profile is still named in the inputs. The run succeeds because the one output left
  // does not need it.
  EXPECT_TRUE(RunGeneration(inputs, window).inputOk);
}

TEST(RunGeneration, WarningsOfTheProfileGoToTheWindowAndTheRemarks) {
  const struct {
    // The figures follow from the points: 5 m up over 1000 m is +5 ‰, 3 m down over 1500 m is -2
    // ‰, which differ by 7 ‰. In the second case +1 ‰ and +0.8 ‰ differ by 0.2 ‰.
    const char* profile;
    const char* warning;
  } cases[] = {
      {"BPD 0 100\nBPD 1000 105\nBPD 2500 102\n", "BPD2: 坡度差7.000‰大于1‰，未设竖曲线"},
      {"BPD 0 100\nBPD 1000 101 10000\nBPD 2500 102.2\n", "BPD2: 坡度差0.200‰不大于1‰，不必设竖曲线"},
      // ±5 ‰ at R 10000: K2+000 to K2+100, on the first entry spiral.
      {"BPD 0 100\nBPD 2050 110.25 10000\nBPD 4000 100.5\n", "BPD2: 竖曲线与平面缓和曲线重叠"},
      // +10 ‰, −20 ‰, +20 ‰: tangents of 150 and 200 m meet on a section of 350 m.
      {"BPD 0 100\nBPD 1000 110 10000\nBPD 1350 103 10000\nBPD 3000 136\n",
       "BPD3: 竖曲线与相邻竖曲线首尾相接，其间无直线坡段"},
  };
  for (const auto& c : cases) {
    ProfiledRun run(c.profile);
    EXPECT_TRUE(run.result.inputOk) << c.profile;
    EXPECT_EQ(run.result.failureCount, 0) << c.profile;
    const auto& w = run.window.warnings;
    // The line may bring warnings of its own, so the expected one is counted among them and must
    // occur exactly once.
    EXPECT_EQ(std::count(w.begin(), w.end(), std::string(c.warning)), 1) << c.profile;
    // The same text stands in the row's 备注, the last column.
    const std::string table = ReadBytes(run.inputs.Output(OutputId::VerticalCurves).path);
    // The table row already names its point, so the part up to the first blank, such as "BPD2: ",
    // is dropped.
    const std::string remark = std::string(c.warning).substr(std::string(c.warning).find(' ') + 1);
    // The comma before and the line end after the remark show that it fills the last column alone,
    // with nothing added.
    EXPECT_NE(table.find("," + remark + "\r\n"), std::string::npos) << table;
  }
}
