// SPDX-License-Identifier: GPL-3.0-or-later
// An output file that replaces its target whole or not at all.
#ifndef VELMARO_BASE_REPLACEMENT_H
#define VELMARO_BASE_REPLACEMENT_H

#include <cstddef>
#include <filesystem>
#include <optional>

#include "base/error.h"

#ifndef _WIN32
struct stat;
#endif

// A file written whole or not at all: the bytes go to a new file beside the
// target (named like ".velmaro.tmp-XXXXXX", the same length whatever the
// target's name; a new target's file has no name at all where the file
// system allows), which takes the target's place only once every byte is
// written. Until then, and whenever a step fails, the target stays as it
// was, and the new file is removed again. Each step that fails says why.
class CReplacement {
 public:
  CReplacement() = default;
  ~CReplacement();
  CReplacement(const CReplacement&) = delete;
  CReplacement& operator=(const CReplacement&) = delete;

  // Checks that the target may be written (a regular file with a write
  // permission bit that this process may write, or nothing yet in a folder
  // that exists; no link on the way that another user put into a shared
  // sticky folder; not an input or another output of the current run) and
  // creates the new file.
  std::optional<Error> Begin(const std::filesystem::path& target);
  std::optional<Error> Write(const char* data, size_t size);
  // Puts the new file in the target's place: an existing target is
  // replaced by a file flushed to the disk first, with the old one's
  // permission bits; a new one has the bits every new file gets.
  std::optional<Error> Commit();

  // The new file while it is being written; empty before Begin, after
  // Commit, and for a new file without a name.
  const std::filesystem::path& TemporaryPath() const { return temporary; }

 private:
  void Discard();
  std::optional<Error> Inspect();
  std::optional<Error> CreateNamed();
  std::optional<Error> ReplaceTarget();
  std::optional<Error> MayReplaceAppeared();
  std::optional<Error> TakeAppeared();

  std::filesystem::path target, temporary;
  bool replacing = false;
#ifdef _WIN32
  void* handle = nullptr;
#else
  std::optional<Error> Take(const struct stat* found);

  int fd = -1;
  unsigned mode = 0;
  unsigned owner = 0, group = 0;
#endif
};

#endif
