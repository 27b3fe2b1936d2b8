// SPDX-License-Identifier: GPL-3.0-or-later
// Replays the fuzzing seeds and every input the fuzzer ever broke a rule
// with through the same checks the harness makes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/fuzz/pipeline_check.h"
#include "tests/test_support.h"

namespace {

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.is_regular_file() && entry.path().filename() != "README") files.push_back(entry.path());
  return files;
}

}  // namespace

TEST(FuzzReplay, SeedsAndRegressionsKeepTheRunRules) {
  const std::filesystem::path here = std::filesystem::path(__FILE__).parent_path();
  const std::filesystem::path work =
      std::filesystem::temp_directory_path() / ("velmaro-replay-" + std::to_string(getpid()));
  std::filesystem::create_directories(work);
  size_t replayed = 0;
  for (const char* folder : {"seeds", "regressions"}) {
    for (const auto& file : FilesIn(here / folder)) {
      EXPECT_EQ(CheckPipeline(ReadBytes(file), work), "") << file;
      ++replayed;
    }
  }
  std::filesystem::remove_all(work);
  EXPECT_GT(replayed, 0u);
}
