// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/alignment.h"

#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "base/files.h"
#include "tests/recording_window.h"
#include "tests/test_support.h"

namespace {

// Takes a document from a small point file to its drawing and workbook, with a window that records
// the boxes shown. Tests that need elements call Load, FitCurves and BuildElements in that order,
// since each works on what the one before left. A Write operation called directly returns its
// error; run inside Output, the error becomes a box, so the failure tests go through Output.
const char kInput[] = "QD 0 0\r\nJD 1000 0 -500 100\r\nZD 1000 1000\r\n";

}  // namespace

TEST(CAlignmentDeliverables, DrawingAndWorkbookAreWrittenWithoutABox) {
  CScratchDir dir;
  CRecordingWindow window;
  CAlignment document(window);
  ASSERT_TRUE(document.Load(dir.Write("a.txt", kInput)) && document.FitCurves() && document.BuildElements());
  EXPECT_TRUE(NoError(document.WriteDrawing(dir.path() / "a.txt.dxf")));
  EXPECT_TRUE(NoError(document.WriteWorkbook(dir.path() / "a.txt.xlsx", 20)));
  // The Write calls return their errors without a box, so this checks the three steps before them.
  EXPECT_TRUE(window.boxes.empty());
  // A workbook is a ZIP archive, which begins with these two letters.
  EXPECT_EQ(ReadBytes(dir.path() / "a.txt.xlsx").substr(0, 2), "PK");
  // Written as text: CR LF line ends.
  EXPECT_EQ(ReadBytes(dir.path() / "a.txt.dxf").substr(0, 5), "999\r\n");
}

// Without elements neither is made: one error box says why, and nothing is
// written.
TEST(CAlignmentDeliverables, WithoutElementsOneBoxAndNoFile) {
  CScratchDir dir;
  CRecordingWindow window;
  CAlignment document(window);
  // Nothing was loaded, so elements is empty and the operation returns NoElements before it opens
  // a file.
  EXPECT_FALSE(document.Output(dir.path() / "a.dxf", [&] { return document.WriteDrawing(dir.path() / "a.dxf"); }));
  EXPECT_FALSE(
      document.Output(dir.path() / "a.xlsx", [&] { return document.WriteWorkbook(dir.path() / "a.xlsx", 20); }));
  ASSERT_EQ(window.boxes.size(), 2u);
  for (const auto& box : window.boxes) {
    EXPECT_EQ(box.kind, BoxKind::Error);
    EXPECT_EQ(box.text, "无线元，不能生成该文件");
  }
  EXPECT_FALSE(PathExists(dir.path() / "a.dxf"));
  EXPECT_FALSE(PathExists(dir.path() / "a.xlsx"));
}

#ifndef _WIN32
TEST(CAlignmentDeliverables, WorkbookErrorShowsTheLibrarysReason) {
  CScratchDir dir;
  CRecordingWindow window;
  CAlignment document(window);
  ASSERT_TRUE(document.Load(dir.Write("a.txt", kInput)) && document.FitCurves() && document.BuildElements());
  const bool written = [&] {
    // Set only around the write, after the scratch folder exists: the output's own folder is good
    // and just the temporary one is missing.
    const CEnvironmentOverride temp("TMPDIR", "/nonexistent/velmaro");
    const std::filesystem::path path = dir.path() / "a.txt.xlsx";
    return document.Output(path, [&] { return document.WriteWorkbook(path, 20); });
  }();
  EXPECT_FALSE(written);
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].text, "没有存放临时文件的文件夹，不能生成Excel 工作簿");
  EXPECT_FALSE(PathExists(dir.path() / "a.txt.xlsx"));
}

// The library writes its file by name in the temporary folder: a link
// someone left there under a name the program might pick is not written
// through, and nothing of the run stays behind.
TEST(CAlignmentDeliverables, WorkbookScratchFileIsNotWrittenThroughALink) {
  CScratchDir dir, temp;
  CRecordingWindow window;
  CAlignment document(window);
  ASSERT_TRUE(document.Load(dir.Write("a.txt", kInput)) && document.FitCurves() && document.BuildElements());
  const std::filesystem::path victim = dir.Write("victim.txt", "keep me");
  for (int serial = 1; serial <= 3; ++serial) {
    // For process 4242 the links are velmaro-4242-1.xlsx to velmaro-4242-3.xlsx, all leading to
    // victim.txt.
    const std::string name = "velmaro-" + std::to_string(getpid()) + "-" + std::to_string(serial) + ".xlsx";
    std::filesystem::create_symlink(victim, temp.path() / name);
  }
  const std::optional<Error> error = [&] {
    const CEnvironmentOverride folder("TMPDIR", temp.path().c_str());
    return document.WriteWorkbook(dir.path() / "a.txt.xlsx", 20);
  }();
  EXPECT_TRUE(NoError(error));
  EXPECT_TRUE(window.boxes.empty());
  EXPECT_EQ(ReadBytes(victim), "keep me");
  int left = 0;
  // The planted links are expected to stay, so they are not counted. is_symlink looks at the entry
  // itself; following it would find victim.txt, a regular file, and count it.
  for (const auto& entry : std::filesystem::directory_iterator(temp.path())) left += !entry.is_symlink();
  EXPECT_EQ(left, 0);
}
#endif
