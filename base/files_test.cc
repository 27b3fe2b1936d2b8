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

// Why the target could not be replaced by bytes; nothing once it is.
std::optional<Error> Replace(const fs::path& target, const std::string& bytes) {
  CReplacement file;
  if (std::optional<Error> error = file.Begin(target)) return error;
  if (std::optional<Error> error = file.Write(bytes.data(), bytes.size())) return error;
  return file.Commit();
}

}  // namespace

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

// Within a run, a link that leads to an input or to another output of the
// run is not written through; one that leads elsewhere is.
TEST(CRunFiles, NoOutputIsWrittenThroughTheInputOrAnotherOutput) {
  CScratchDir dir;
  const fs::path input = dir.Write("a.txt", "input");
  const fs::path axes = dir.path() / "a.txt.axes", geo = dir.path() / "a.txt.geo",
                 svg = dir.path() / "a.txt.svg";
  dir.Write("other", "other");
  fs::create_symlink("a.txt", svg);
  fs::create_symlink("a.txt.axes", geo);
  fs::create_symlink("other", axes);
  {
    const CInputFiles inputs({input});
    const CRunFiles run(inputs, {axes, geo, svg});
    EXPECT_TRUE(IsError(Replace(svg, "svg"), Message::OutputIsInput, {PathText(input)}));
    EXPECT_TRUE(IsError(Replace(geo, "geo"), Message::OutputIsOtherOutput, {PathText(axes)}));
    EXPECT_TRUE(NoError(Replace(axes, "axes")));
  }
  EXPECT_EQ(ReadBytes(input), "input");
  EXPECT_EQ(ReadBytes(dir.path() / "other"), "axes");
  EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
  // The same input reached through another spelling of its folder.
  fs::create_directory_symlink(dir.path(), dir.path() / "again");
  {
    const fs::path again = dir.path() / "again" / "a.txt";
    const CInputFiles inputs({again});
    const CRunFiles run(inputs, {svg});
    EXPECT_TRUE(IsError(Replace(svg, "svg"), Message::OutputIsInput, {PathText(again)}));
  }
  // Outside a run the links are followed as ever.
  EXPECT_TRUE(NoError(Replace(geo, "geo")));
  EXPECT_EQ(ReadBytes(dir.path() / "other"), "geo");
}

// An input that leads to an output's plain name, and an output that leads
// to an input of the batch other than the run's own: neither is replaced.
TEST(CRunFiles, NoOutputReplacesAnyInputOfTheBatch) {
  CScratchDir dir;
  const fs::path held = dir.Write("road.txt.xml", "points");
  fs::create_symlink("road.txt.xml", dir.path() / "road.txt");
  const fs::path next = dir.Write("b.txt", "next points");
  fs::create_symlink("b.txt", dir.path() / "a.txt.xml");
  const CInputFiles inputs({dir.path() / "road.txt", dir.path() / "a.txt", next});
  {
    const CRunFiles run(inputs, {held});
    EXPECT_TRUE(IsError(Replace(held, "xml"), Message::OutputIsInput, {PathText(dir.path() / "road.txt")}));
  }
  {
    const CRunFiles run(inputs, {dir.path() / "a.txt.xml"});
    EXPECT_TRUE(IsError(Replace(dir.path() / "a.txt.xml", "xml"), Message::OutputIsInput, {PathText(next)}));
  }
  EXPECT_EQ(ReadBytes(held), "points");
  EXPECT_EQ(ReadBytes(next), "next points");
}

// A folder walked for the outputs of one run is taken again by the next
// only while it is the same folder: made a link onto the inputs' folder in
// between, it is walked anew and the input found.
TEST(CRunFiles, EachRunWalksItsFoldersAnew) {
#ifndef _WIN32
  CScratchDir dir;
  fs::create_directory(dir.path() / "inputs");
  const fs::path input = dir.Write("inputs/a.txt", "points");
  fs::create_directory(dir.path() / "out");
  const fs::path first = dir.path() / "out" / "a.txt.axes", second = dir.path() / "out" / "a.txt";
  const CInputFiles inputs({input});
  {
    const CRunFiles run(inputs, {first, second});
    EXPECT_TRUE(NoError(Replace(first, "axes")));
  }
  fs::remove_all(dir.path() / "out");
  fs::create_directory_symlink("inputs", dir.path() / "out");
  {
    const CRunFiles run(inputs, {first, second});
    EXPECT_TRUE(IsError(Replace(second, "replaced"), Message::OutputIsInput, {PathText(input)}));
  }
  EXPECT_EQ(ReadBytes(input), "points");
#endif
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

TEST(PathExists, AnythingAtThePath) {
  CScratchDir dir;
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
