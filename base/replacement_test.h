// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of the output files share: the new files a folder holds,
// and a target replaced by bytes through a CReplacement.
#ifndef VELMARO_BASE_REPLACEMENT_TEST_H
#define VELMARO_BASE_REPLACEMENT_TEST_H

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/replacement.h"

// The names of the new files (".velmaro.tmp-…") left in dir.
inline std::vector<std::string> TemporaryFiles(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().u8string();
    if (name.find(".tmp-") != std::string::npos) names.push_back(name);
  }
  return names;
}

// Why the target could not be replaced by bytes; nothing once it is.
inline std::optional<Error> Replace(const std::filesystem::path& target, const std::string& bytes) {
  CReplacement file;
  if (std::optional<Error> error = file.Begin(target)) return error;
  if (std::optional<Error> error = file.Write(bytes.data(), bytes.size())) return error;
  return file.Commit();
}

#endif
