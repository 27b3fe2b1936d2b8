// SPDX-License-Identifier: GPL-3.0-or-later
// Shared fixtures of the unit tests of every layer: a scratch folder,
// writing a file and reading one whole, an environment variable set for a
// while, and the check of an error value. tests/fixtures.h adds the records
// and alignments for the layers from geometry up.
#ifndef VELMARO_TESTS_TEST_SUPPORT_H
#define VELMARO_TESTS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

// A fresh folder under the system's temporary folder, removed afterwards.
class CScratchDir {
 public:
  CScratchDir();
  ~CScratchDir();
  const std::filesystem::path& path() const { return dir; }
  // Writes bytes to a file in the folder and returns its path.
  std::filesystem::path Write(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path dir;
};

// The bytes of a file, "" when it cannot be read.
std::string ReadBytes(const std::filesystem::path& path);
// Replaces the file's bytes; false when they could not be written.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes);

// An environment variable set to value (nullptr: removed) while the
// object lives; the value it had before comes back afterwards.
class CEnvironmentOverride {
 public:
  CEnvironmentOverride(const char* name, const char* value);
  ~CEnvironmentOverride();
  CEnvironmentOverride(const CEnvironmentOverride&) = delete;
  CEnvironmentOverride& operator=(const CEnvironmentOverride&) = delete;
  void Set(const char* value) const;

 private:
  std::string name;
  std::optional<std::string> saved;
};

// An error as its message number, cause, number, path and args, for the
// failure messages; "no error" when there is none.
std::string Describe(const std::optional<Error>& error);
// Success when the error is there with exactly this message and these
// args; the failure names what came instead.
testing::AssertionResult IsError(const std::optional<Error>& error, int message,
                                 const std::vector<std::string>& args);
// Success when there is no error; the failure names the one there is.
testing::AssertionResult NoError(const std::optional<Error>& error);

// The text of a design warning as the program's catalogue (app/messages.inc)
// gives it, for the tests of the layers below app, whose files carry the
// warnings' texts.
std::string CatalogueWarningText(const Warning& warning);
// How GoogleTest prints a warning: its number and args.
void PrintTo(const Warning& warning, std::ostream* out);

#endif
