// SPDX-License-Identifier: GPL-3.0-or-later
// The end-to-end driver's entry point: GoogleTest's options, then its own
// (see driver_test.cc).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kit/text.h"
#include "tests/windows/driver.h"

// Stores the driver's own options and runs the tests. GoogleTest goes first because it removes the
// flags it knows from argv. The rest are matched by prefix: unknown ones are ignored, and a
// repeated one keeps its last value.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const struct {
    const char* name;
    std::wstring* value;
  } options[] = {{"--exe=", &e2e::exeArg}, {"--work=", &e2e::workArg}, {"--shots=", &e2e::shotsArg},
                 {"--source=", &e2e::sourceArg}};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    for (const auto& option : options)
      if (arg.rfind(option.name, 0) == 0) *option.value = kit::Widen(arg.substr(strlen(option.name)));
  }
  return RUN_ALL_TESTS();
}
