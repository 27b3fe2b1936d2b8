// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/replacement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "base/replacement_test.h"
#include "base/run_files.h"
#include "tests/test_support.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

TEST(CReplacement, WritesANewFileBesideTheTargetAndPutsItInPlaceAtTheEnd) {
  CScratchDir dir;
  const fs::path target = dir.Write("a.txt.axes", "old");
  CReplacement file;
  ASSERT_TRUE(NoError(file.Begin(target)));
  const std::string part = "new text\r\n";
  ASSERT_TRUE(NoError(file.Write(part.data(), part.size())));
  // While it is written the target is untouched, and the new file's name
  // says what it is.
  EXPECT_EQ(ReadBytes(target), "old");
  const std::vector<std::string> temporary = TemporaryFiles(dir.path());
  ASSERT_EQ(temporary.size(), 1u);
  EXPECT_EQ(temporary[0].rfind(".velmaro.tmp-", 0), 0u) << temporary[0];
  EXPECT_EQ(temporary[0].size(), std::string(".velmaro.tmp-").size() + 6);
  EXPECT_EQ(file.TemporaryPath().filename().u8string(), temporary[0]);
  ASSERT_TRUE(NoError(file.Commit()));
  EXPECT_EQ(ReadBytes(target), part);
  EXPECT_TRUE(TemporaryFiles(dir.path()).empty());

  // A new target, in a folder with a Chinese name.
  fs::create_directories(dir.path() / fs::u8path("线路"));
  // Nothing is at its path until it is whole.
  const fs::path fresh = dir.path() / fs::u8path("线路/方案一.txt.geo");
  CReplacement geo;
  ASSERT_TRUE(NoError(geo.Begin(fresh)));
  ASSERT_TRUE(NoError(geo.Write("geo", 3)));
  EXPECT_FALSE(PathExists(fresh));
  ASSERT_TRUE(NoError(geo.Commit()));
  EXPECT_EQ(ReadBytes(fresh), "geo");
  EXPECT_TRUE(TemporaryFiles(fresh.parent_path()).empty());
}

TEST(CReplacement, AnUnfinishedFileLeavesTheTargetAsItWas) {
  CScratchDir dir;
  const fs::path target = dir.Write("b.axes", "old");
  {
    CReplacement file;
    ASSERT_TRUE(NoError(file.Begin(target)));
    ASSERT_TRUE(NoError(file.Write("half", 4)));
  }  // never committed, as when an exception passes
  EXPECT_EQ(ReadBytes(target), "old");
  EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
}


// Each says why, in a catalogue text of its own, the same on every
// platform.
TEST(CReplacement, TargetsThatCannotBeWritten) {
  CScratchDir dir;
  fs::create_directories(dir.path() / "folder.axes");
  CReplacement file;
  EXPECT_TRUE(IsError(file.Begin(dir.path() / "folder.axes"), Message::OutputIsFolder, {}));
  EXPECT_TRUE(IsError(file.Begin(dir.path() / "missing" / "a.axes"), Message::OutputNoFolder, {}));
  EXPECT_NE(file.Commit(), std::nullopt);  // nothing was begun
  EXPECT_TRUE(fs::is_empty(dir.path() / "folder.axes"));

  // A read-only file is not replaced, and keeps its content.
  const fs::path readOnly = dir.Write("ro.axes", "old");
#ifdef _WIN32
  ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(IsError(Replace(readOnly, "new"), Message::OutputReadOnly, {}));
  EXPECT_EQ(ReadBytes(readOnly), "old");
  SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
#else
  // Without a write bit, also for root, who may write any file.
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_TRUE(IsError(Replace(readOnly, "new"), Message::OutputReadOnly, {}));
  EXPECT_EQ(ReadBytes(readOnly), "old");
#endif
  EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
}


// The longest name a folder holds (255 bytes) is written like any other.
TEST(CReplacement, TheLongestNameIsWritten) {
  CScratchDir dir;
  const fs::path target = dir.path() / std::string(255, 'n');
  ASSERT_TRUE(NoError(Replace(target, "new")));
  EXPECT_EQ(ReadBytes(target), "new");
  ASSERT_TRUE(NoError(Replace(target, "again")));
  EXPECT_EQ(ReadBytes(target), "again");
}

#ifndef _WIN32

TEST(CReplacement, ANewFileHasTheModeEveryNewFileGets) {
  CScratchDir dir;
  const mode_t mask = umask(027);
  const std::optional<Error> error = Replace(dir.path() / "n.axes", "new");
  umask(mask);
  ASSERT_TRUE(NoError(error));
  struct stat st;
  ASSERT_EQ(stat((dir.path() / "n.axes").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}


TEST(CReplacement, KeepsTheModeAndFollowsLinks) {
  CScratchDir dir;
  const fs::path target = dir.Write("m.axes", "old");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  ASSERT_TRUE(NoError(Replace(target, "new")));
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A link stays a link; the file it leads to is replaced.
  fs::create_symlink("m.axes", dir.path() / "link.axes");
  ASSERT_TRUE(NoError(Replace(dir.path() / "link.axes", "through")));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.axes"));
  EXPECT_EQ(ReadBytes(target), "through");
  // Nothing but a regular file is replaced: a device, a link to nowhere.
  EXPECT_TRUE(IsError(Replace("/dev/null", "x"), Message::OutputNotRegular, {}));
  fs::create_symlink("nowhere/x.axes", dir.path() / "dangling.axes");
  EXPECT_TRUE(IsError(Replace(dir.path() / "dangling.axes", "x"), Message::OutputNoFolder, {}));
  fs::create_symlink("x.axes", dir.path() / "nothing.axes");
  EXPECT_TRUE(IsError(Replace(dir.path() / "nothing.axes", "x"), Message::DanglingLink, {}));
  fs::create_symlink("loop.axes", dir.path() / "loop.axes");
  EXPECT_TRUE(IsError(Replace(dir.path() / "loop.axes", "x"), Message::LinkLoop, {}));
  // A link on the way to a folder is followed as well.
  fs::create_directory(dir.path() / "real");
  fs::create_directory_symlink("real", dir.path() / "via");
  ASSERT_TRUE(NoError(Replace(dir.path() / "via" / "new.axes", "via")));
  EXPECT_EQ(ReadBytes(dir.path() / "real" / "new.axes"), "via");
}
#endif


// A new output whose name another program takes while it is written: the
// other file stays, with a reason, unless the run replaces such files.
TEST(CReplacement, ANameTakenMeanwhile) {
  CScratchDir dir;
  const fs::path target = dir.path() / "new.axes";
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "replaced" : "kept");
    fs::remove(target);
    const CInputFiles inputs({dir.path() / "new"});
    const CRunFiles run(inputs, {target}, replace);
    CReplacement file;
    ASSERT_TRUE(NoError(file.Begin(target)));
    ASSERT_TRUE(NoError(file.Write("mine", 4)));
    WriteFile(target, "theirs");
    if (replace) {
      EXPECT_TRUE(NoError(file.Commit()));
      EXPECT_EQ(ReadBytes(target), "mine");
    } else {
      EXPECT_TRUE(IsError(file.Commit(), Message::OutputAppeared, {}));
      EXPECT_EQ(ReadBytes(target), "theirs");
    }
    EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
  }
}
