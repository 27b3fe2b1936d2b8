// SPDX-License-Identifier: GPL-3.0-or-later
// The files of a batch of runs and of one run: the inputs that no output
// may replace, however it leads to them, and the outputs of the run.
#ifndef VELMARO_BASE_RUN_FILES_H
#define VELMARO_BASE_RUN_FILES_H

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/path_walk.h"

// The inputs of one or more runs (the console's files), each found by the
// file it resolves to: by its place (its path with every link followed) or
// by the file itself, whatever its path. Made once for a batch of runs, so
// that each run's checks do not grow with the batch.
class CInputFiles {
 public:
  // The input numbered i (from 0 to count - 1); the caller keeps what it
  // reads from while this lives. A batch of thousands of inputs is named
  // by the caller's own list of names, which is not copied.
  using NameOf = std::function<std::filesystem::path(size_t)>;
  CInputFiles(NameOf nameOf, size_t count);
  explicit CInputFiles(std::vector<std::filesystem::path> paths);
  CInputFiles(const CInputFiles&) = delete;
  CInputFiles& operator=(const CInputFiles&) = delete;

  // The input (its path as PathText gives it) that resolves to place (a
  // path without links), or, with sameFile, to the very file at place by
  // whatever path; none when none. The inputs' places are found when
  // first looked for, that is when an output first replaces a file.
  std::optional<std::string> Find(const std::filesystem::path& place, bool sameFile) const;

  // The working folder when the inputs were named, which relative paths
  // start from (the program does not change it); empty when unknown.
  const std::filesystem::path& WorkingFolder() const { return workingFolder; }
  CFolderWalks& Folders() const { return folders; }

 private:
  using PlaceText = std::filesystem::path::string_type;
  struct Span {
    size_t begin, length, input;
  };
  std::basic_string_view<PlaceText::value_type> PlaceOf(const Span& span) const;
  void KnowPlaces() const;

  std::filesystem::path workingFolder;
  std::vector<std::filesystem::path> own;  // the inputs, when given as paths
  NameOf nameOf;
  size_t count;
  // Found, and sorted by place, once first looked in: all places in one
  // buffer, with where each begins.
  mutable PlaceText placeTexts;
  mutable std::vector<Span> places;
  mutable bool placesKnown = false;
  // Sorted; found only once a file is first looked for, as few runs need it.
  mutable std::vector<std::pair<FileId, size_t>> ids;
  mutable bool idsKnown = false;
  mutable CFolderWalks folders;
};

// The files of one generation run: the inputs it must not harm (the file
// it reads and every other input named with it) and the outputs it writes.
// While it lives, a CReplacement refuses a target that is, or leads to, the
// file an input resolves to, or that leads to another output of the run,
// however it is reached (a link, another spelling of its folder). One run at
// a time: the program has no threads, and a run lives on the stack of the
// code that runs it.
class CRunFiles {
 public:
  // replaceAppeared: whether a new output whose name another program takes
  // while it is written replaces that file, as an existing output would be
  // (the console's --overwrite); otherwise it fails with OutputAppeared.
  CRunFiles(const CInputFiles& inputs, const std::vector<std::filesystem::path>& outputs,
            bool replaceAppeared = false);
  ~CRunFiles();
  CRunFiles(const CRunFiles&) = delete;
  CRunFiles& operator=(const CRunFiles&) = delete;

  // Why output may not be written by replacing the file at resolved, where
  // output leads through the links passed (their places, in order); nothing
  // when it may. exists: whether anything is at resolved (a new file is no
  // input).
  std::optional<Error> Check(const std::filesystem::path& output, const std::filesystem::path& resolved,
                             const std::vector<std::filesystem::path>& passed, bool exists) const;
  bool ReplacesAppeared() const { return replaceAppeared; }
  const CInputFiles& Inputs() const { return inputs; }
  CFolderWalks& Folders() const { return folders; }
  CFolderWalks& BatchFolders() const { return inputs.Folders(); }

  // The run that is going on, or none.
  static const CRunFiles* Current() { return current; }

 private:
  static const CRunFiles* current;
  const CRunFiles* previous;
  const CInputFiles& inputs;
  std::vector<std::filesystem::path> outputs;
  bool replaceAppeared;
  mutable CFolderWalks folders;
};

#endif
