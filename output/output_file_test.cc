/*
 * Runs WriteBlocks with several block and thread counts and compares the file byte for byte with
 * the same blocks joined in a plain loop. BlockText supplies both sides, so one comparison covers
 * order and completeness. The second test throws from a callback and expects that exception type
 * at the caller.
 */
#include "output/output_file.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/test_support.h"

namespace {

// Block k: its number, repeated so that the blocks differ in size and some
// outgrow the file's own buffer.
std::string BlockText(size_t block) {
  const std::string line = "block " + std::to_string(block) + "\r\n";
  std::string text;
  // Block 3 is 20000 lines of 9 bytes, 180000 in all, against a buffer of 66560.
  const size_t lines = block % 7 == 3 ? 20000 : block % 5 + 1;
  for (size_t i = 0; i < lines; ++i) text += line;
  return text;
}

}  // namespace

TEST(WriteBlocks, BlocksReachTheFileInOrderOnAnyNumberOfThreads) {
  ScratchDir dir;
  for (size_t count : {0, 1, 2, 7, 60}) {
    std::string expected;
    for (size_t block = 0; block < count; ++block) expected += BlockText(block);
    // Eight threads outnumber the blocks for every count but 60.
    for (unsigned threads : {1u, 2u, 3u, 8u}) {
      const auto path = dir.path() / ("b" + std::to_string(count) + "-" + std::to_string(threads));
      COutputFile file;
      ASSERT_TRUE(file.Open(path));
      file.Write("head\n");
      file.WriteBlocks(count, [](size_t block, std::string& text) {
        ASSERT_TRUE(text.empty());
        text += BlockText(block);
      }, threads);
      file.Write("tail\n");
      ASSERT_TRUE(file.Close());
      // The blocks' own CR LF must come through unchanged, while head and tail gain theirs in
      // Write.
      EXPECT_EQ(ReadBytes(path), "head\r\n" + expected + "tail\r\n") << count << " blocks, " << threads << " threads";
    }
  }
}

TEST(WriteBlocks, AFailureStopsTheWorkAndIsPassedOn) {
  ScratchDir dir;
  for (unsigned threads : {1u, 4u}) {
    COutputFile file;
    ASSERT_TRUE(file.Open(dir.path() / "thrown"));
    EXPECT_THROW(file.WriteBlocks(50, [](size_t block, std::string& text) {
      if (block == 17) throw std::runtime_error("no room");
      text += BlockText(block);
    }, threads), std::runtime_error);
  }
#ifndef _WIN32
  // Blocks written to a full disk make the close report the failure.
  COutputFile full;
  ASSERT_TRUE(full.Open("/dev/full"));
  full.WriteBlocks(20, [](size_t block, std::string& text) { text += BlockText(block); }, 4);
  EXPECT_FALSE(full.Close());
#endif
}
