// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/files.h"

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace fs = std::filesystem;

// Checks that PathExists finds an empty file, a folder, a dangling link and an unreadable file,
// but no missing name.
TEST(PathExists, AnythingAtThePath) {
  CScratchDir dir;
  EXPECT_TRUE(PathExists(dir.Write("f", "")));
  EXPECT_TRUE(PathExists(dir.path()));
  EXPECT_FALSE(PathExists(dir.path() / "missing"));
  EXPECT_FALSE(PathExists(dir.path() / "missing" / "deeper"));
#ifndef _WIN32
  // The target does not exist, so the check holds only while PathExists looks at the link itself.
  fs::create_symlink("nowhere", dir.path() / "dangling");
  EXPECT_TRUE(PathExists(dir.path() / "dangling"));
  const fs::path writeOnly = dir.Write("w", "x");
  fs::permissions(writeOnly, fs::perms::owner_write);
  EXPECT_TRUE(PathExists(writeOnly));
#endif
}
