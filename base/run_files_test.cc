// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/run_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "base/replacement_test.h"
#include "tests/test_support.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

#ifndef _WIN32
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
#endif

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
