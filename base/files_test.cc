// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_support.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;

std::vector<std::string> TemporaryFiles(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().u8string();
    if (name.find(".tmp-") != std::string::npos) names.push_back(name);
  }
  return names;
}

bool Replace(const fs::path& target, const std::string& bytes) {
  CReplacement file;
  return file.Begin(target) && file.Write(bytes.data(), bytes.size()) && file.Commit();
}

}  // namespace

TEST(CReplacement, WritesANewFileBesideTheTargetAndPutsItInPlaceAtTheEnd) {
  ScratchDir dir;
  const fs::path target = dir.Write("a.txt.axes", "old");
  CReplacement file;
  ASSERT_TRUE(file.Begin(target));
  const std::string part = "new text\r\n";
  ASSERT_TRUE(file.Write(part.data(), part.size()));
  // While it is written the target is untouched, and the new file's name
  // says what it is.
  EXPECT_EQ(ReadBytes(target), "old");
  const std::vector<std::string> temporary = TemporaryFiles(dir.path());
  ASSERT_EQ(temporary.size(), 1u);
  EXPECT_EQ(temporary[0].rfind(".velmaro.tmp-", 0), 0u) << temporary[0];
  EXPECT_EQ(temporary[0].size(), std::string(".velmaro.tmp-").size() + 6);
  EXPECT_EQ(file.TemporaryPath().filename().u8string(), temporary[0]);
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(ReadBytes(target), part);
  EXPECT_TRUE(TemporaryFiles(dir.path()).empty());

  // A new target, in a folder with a Chinese name.
  fs::create_directories(dir.path() / fs::u8path("线路"));
  // Nothing is at its path until it is whole.
  const fs::path fresh = dir.path() / fs::u8path("线路/方案一.txt.geo");
  CReplacement geo;
  ASSERT_TRUE(geo.Begin(fresh));
  ASSERT_TRUE(geo.Write("geo", 3));
  EXPECT_FALSE(PathExists(fresh));
  ASSERT_TRUE(geo.Commit());
  EXPECT_EQ(ReadBytes(fresh), "geo");
  EXPECT_TRUE(TemporaryFiles(fresh.parent_path()).empty());
}

TEST(CReplacement, AnUnfinishedFileLeavesTheTargetAsItWas) {
  ScratchDir dir;
  const fs::path target = dir.Write("b.axes", "old");
  {
    CReplacement file;
    ASSERT_TRUE(file.Begin(target));
    ASSERT_TRUE(file.Write("half", 4));
  }  // never committed, as when an exception passes
  EXPECT_EQ(ReadBytes(target), "old");
  EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
}

TEST(CReplacement, TargetsThatCannotBeWritten) {
  ScratchDir dir;
  fs::create_directories(dir.path() / "folder.axes");
  CReplacement file;
  EXPECT_FALSE(file.Begin(dir.path() / "folder.axes"));
  EXPECT_FALSE(file.Begin(dir.path() / "missing" / "a.axes"));
  EXPECT_FALSE(file.Commit());
  EXPECT_TRUE(fs::is_empty(dir.path() / "folder.axes"));

  // A read-only file is not replaced, and keeps its content.
  const fs::path readOnly = dir.Write("ro.axes", "old");
#ifdef _WIN32
  ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(Replace(readOnly, "new"));
  EXPECT_EQ(ReadBytes(readOnly), "old");
  SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
#else
  // Without a write bit, also for root, who may write any file.
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_FALSE(Replace(readOnly, "new"));
  EXPECT_EQ(ReadBytes(readOnly), "old");
#endif
  EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
}

// The longest name a folder holds (255 bytes) is written like any other.
TEST(CReplacement, TheLongestNameIsWritten) {
  ScratchDir dir;
  const fs::path target = dir.path() / std::string(255, 'n');
  ASSERT_TRUE(Replace(target, "new"));
  EXPECT_EQ(ReadBytes(target), "new");
  ASSERT_TRUE(Replace(target, "again"));
  EXPECT_EQ(ReadBytes(target), "again");
}

#ifndef _WIN32
TEST(CReplacement, ANewFileHasTheModeEveryNewFileGets) {
  ScratchDir dir;
  const mode_t mask = umask(027);
  const bool written = Replace(dir.path() / "n.axes", "new");
  umask(mask);
  ASSERT_TRUE(written);
  struct stat st;
  ASSERT_EQ(stat((dir.path() / "n.axes").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Within a run, a link that leads to the input or to another output of the
// run is not written through; one that leads elsewhere is.
TEST(CRunFiles, NoOutputIsWrittenThroughTheInputOrAnotherOutput) {
  ScratchDir dir;
  const fs::path input = dir.Write("a.txt", "input");
  const fs::path axes = dir.path() / "a.txt.axes", geo = dir.path() / "a.txt.geo",
                 svg = dir.path() / "a.txt.svg";
  dir.Write("other", "other");
  fs::create_symlink("a.txt", svg);
  fs::create_symlink("a.txt.axes", geo);
  fs::create_symlink("other", axes);
  {
    const CRunFiles run(input, {axes, geo, svg});
    EXPECT_FALSE(Replace(svg, "svg"));
    EXPECT_FALSE(Replace(geo, "geo"));
    EXPECT_TRUE(Replace(axes, "axes"));
  }
  EXPECT_EQ(ReadBytes(input), "input");
  EXPECT_EQ(ReadBytes(dir.path() / "other"), "axes");
  EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
  // The same input reached through another spelling of its folder.
  fs::create_directory_symlink(dir.path(), dir.path() / "again");
  {
    const CRunFiles run(dir.path() / "again" / "a.txt", {svg});
    EXPECT_FALSE(Replace(svg, "svg"));
  }
  // Outside a run the links are followed as ever.
  EXPECT_TRUE(Replace(geo, "geo"));
  EXPECT_EQ(ReadBytes(dir.path() / "other"), "geo");
}

TEST(CReplacement, KeepsTheModeAndFollowsLinks) {
  ScratchDir dir;
  const fs::path target = dir.Write("m.axes", "old");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  ASSERT_TRUE(Replace(target, "new"));
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A link stays a link; the file it leads to is replaced.
  fs::create_symlink("m.axes", dir.path() / "link.axes");
  ASSERT_TRUE(Replace(dir.path() / "link.axes", "through"));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.axes"));
  EXPECT_EQ(ReadBytes(target), "through");
  // Nothing but a regular file is replaced: a device, a link to nowhere.
  EXPECT_FALSE(Replace("/dev/null", "x"));
  fs::create_symlink("nowhere/x.axes", dir.path() / "dangling.axes");
  EXPECT_FALSE(Replace(dir.path() / "dangling.axes", "x"));
}
#endif

TEST(PathExists, AnythingAtThePath) {
  ScratchDir dir;
  EXPECT_TRUE(PathExists(dir.Write("f", "")));
  EXPECT_TRUE(PathExists(dir.path()));
  EXPECT_FALSE(PathExists(dir.path() / "missing"));
  EXPECT_FALSE(PathExists(dir.path() / "missing" / "deeper"));
#ifndef _WIN32
  fs::create_symlink("nowhere", dir.path() / "dangling");
  EXPECT_TRUE(PathExists(dir.path() / "dangling"));
  const fs::path writeOnly = dir.Write("w", "x");
  fs::permissions(writeOnly, fs::perms::owner_write);
  EXPECT_TRUE(PathExists(writeOnly));
#endif
}
