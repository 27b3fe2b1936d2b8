// SPDX-License-Identifier: GPL-3.0-or-later
// Files and paths: the path as text, whether anything is at a path, the
// input file read byte by byte, and an output file that replaces its target
// whole or not at all.
#ifndef VELMARO_BASE_FILES_H
#define VELMARO_BASE_FILES_H

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"

#ifndef _WIN32
struct stat;
#endif

// The path as UTF-8 text, exactly as the user gave it. On Windows a lone
// UTF-16 surrogate, which a name may hold but no UTF-8 text can, becomes
// U+FFFD (never an exception).
std::string PathText(const std::filesystem::path& path);

// Whether the path names anything in the file system: a file of any kind
// or mode, a folder, a link (even one that leads nowhere). Nothing is
// opened to find out.
bool PathExists(const std::filesystem::path& path);

// The input file, read one byte at a time through a buffer. It is opened
// for reading without denying other programs access to it.
class CInputFile {
 public:
  CInputFile() = default;
  ~CInputFile();
  CInputFile(const CInputFile&) = delete;
  CInputFile& operator=(const CInputFile&) = delete;

  bool Open(const std::filesystem::path& path);

  static constexpr int kEnd = -1;    // no byte is left
  static constexpr int kError = -2;  // the file could not be read
  // The next byte (0 to 255), kEnd or kError. A Ctrl-Z that is the file's
  // very last byte is the old end-of-file mark and reads as kEnd.
  int Get() {
    if (pos == end && !Fill()) return failed ? kError : kEnd;
    const unsigned char c = static_cast<unsigned char>(buffer[pos++]);
    if (c == 0x1A && pos == end && !Fill()) return failed ? kError : kEnd;
    return c;
  }

 private:
  bool Fill();

  static constexpr size_t kBufferSize = 1 << 16;
  std::FILE* file = nullptr;
  // Left uninitialised: only the bytes a read put there are looked at,
  // and a batch of small files would otherwise clear 64 KiB for each.
  std::unique_ptr<char[]> buffer;
  size_t pos = 0, end = 0;
  bool failed = false;
};

// Which file a path leads to, on its file system.
using FileId = std::pair<unsigned long long, unsigned long long>;

// The folders that names lead through, as far as they were walked to check
// every link on the way: the last folder walked and where it led, so that
// the next name in the same folder walks only its own name. A run keeps
// its own for its outputs; the batch keeps one whose folder is taken again
// only while it is still the very folder the walk led to.
class CFolderWalks {
 public:
  struct Walked {
    std::filesystem::path folder, from;  // the folder as named, and where its walk began
    std::filesystem::path place;         // where it led, without links
    std::vector<std::filesystem::path> passed;  // the links on the way
    std::optional<FileId> id;                   // the folder itself
  };
  // The last walk when it was of folder from from; with confirm, only
  // while folder still leads to the folder it led to.
  const Walked* Find(const std::filesystem::path& folder, const std::filesystem::path& from, bool confirm) const;
  void Keep(Walked walked);

 private:
  std::optional<Walked> last;
};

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

  // Which file a path leads to, on its file system; none when nothing is
  // there.
  using FileId = ::FileId;
  static std::optional<FileId> IdOf(const std::filesystem::path& path);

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
