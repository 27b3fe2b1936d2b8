// SPDX-License-Identifier: GPL-3.0-or-later
// Files and paths: the path as text, whether anything is at a path, the
// input file read byte by byte, and an output file that replaces its target
// whole or not at all.
#ifndef VELMARO_BASE_FILES_H
#define VELMARO_BASE_FILES_H

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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

  std::FILE* file = nullptr;
  std::vector<char> buffer;
  size_t pos = 0, end = 0;
  bool failed = false;
};

// The files of one generation run: the input it reads and the outputs it
// writes. While it lives, a CReplacement refuses a target that is the input
// file itself, or another output of the run, however it is reached (a link,
// another spelling of its folder). One run at a time: the program has no
// threads, and a run lives on the stack of the code that runs it.
class CRunFiles {
 public:
  CRunFiles(const std::filesystem::path& input, const std::vector<std::filesystem::path>& outputs);
  ~CRunFiles();
  CRunFiles(const CRunFiles&) = delete;
  CRunFiles& operator=(const CRunFiles&) = delete;

  // Whether output may be written by replacing the file at resolved, where
  // output leads.
  bool MayReplace(const std::filesystem::path& output, const std::filesystem::path& resolved) const;

  // The run that is going on, or none.
  static const CRunFiles* Current() { return current; }

 private:
  static const CRunFiles* current;
  const CRunFiles* previous;
  std::filesystem::path input;
  std::vector<std::filesystem::path> outputs;
};

// A file written whole or not at all: the bytes go to a new file beside the
// target (named like ".velmaro.tmp-XXXXXX", the same length whatever the
// target's name; a new target's file has no name at all where the file
// system allows), which takes the target's place only once every byte is
// written. Until then, and whenever a step fails, the target stays as it
// was, and the new file is removed again.
class CReplacement {
 public:
  CReplacement() = default;
  ~CReplacement();
  CReplacement(const CReplacement&) = delete;
  CReplacement& operator=(const CReplacement&) = delete;

  // Checks that the target may be written (a regular file with a write
  // permission bit that this process may write, or nothing yet in a folder
  // that exists; not a link that another user put into a shared sticky
  // folder; not the input or another output of the current run) and
  // creates the new file. False when either fails.
  bool Begin(const std::filesystem::path& target);
  // False when the bytes could not all be written.
  bool Write(const char* data, size_t size);
  // Puts the new file in the target's place: an existing target is
  // replaced by a file flushed to the disk first, with the old one's
  // permission bits; a new one has the bits every new file gets. False
  // when any step fails.
  bool Commit();

  // The new file while it is being written; empty before Begin, after
  // Commit, and for a new file without a name.
  const std::filesystem::path& TemporaryPath() const { return temporary; }

 private:
  void Discard();

  std::filesystem::path target, temporary;
  bool replacing = false;
#ifdef _WIN32
  void* handle = nullptr;
#else
  int fd = -1;
  unsigned mode = 0;
  unsigned owner = 0, group = 0;
#endif
};

#endif
