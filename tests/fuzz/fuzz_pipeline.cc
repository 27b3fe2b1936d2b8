// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer harness: arbitrary bytes as the input file, through the whole
// generation run, with the run's rules checked after every input.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/fuzz/pipeline_check.h"

namespace {

// A folder of this process's own; in memory where the system has one.
const std::filesystem::path& WorkDir() {
  static const std::filesystem::path dir = [] {
    std::error_code ignored;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, ignored)) base = std::filesystem::temp_directory_path();
    std::filesystem::path path = base / ("velmaro-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return dir;
}

void RemoveWorkDir() {
  std::error_code ignored;
  std::filesystem::remove_all(WorkDir(), ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  WorkDir();
  std::atexit(RemoveWorkDir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string fault = CheckPipeline(input, WorkDir());
  if (!fault.empty()) {
    std::fprintf(stderr, "velmaro pipeline rule broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
