// SPDX-License-Identifier: GPL-3.0-or-later
// A folder of this process's own for a file that a library can only write
// by name: made new (on POSIX by mkdtemp, mode 0700) in the system's folder
// for temporary files, so that no file or link of anyone else can stand
// where the library opens its file, and removed again with what is in it.
#ifndef VELMARO_TABLES_SCRATCH_H
#define VELMARO_TABLES_SCRATCH_H

#include <filesystem>

// The system's folder for temporary files: on POSIX the first of TMPDIR,
// TMP, TEMP and TEMPDIR that is set and not empty (an empty one counts as
// unset, as for mktemp and the C library), else /tmp.
std::filesystem::path TemporaryFolder();

class CScratchFolder {
 public:
  // Makes the folder, for the one file fileName in it; Path() is empty when
  // none could be made. On POSIX, until the folder is removed, SIGINT,
  // SIGTERM and SIGHUP remove the file and the folder before they end the
  // process as they would have (a signal that is ignored stays ignored); a
  // SIGKILL leaves them.
  explicit CScratchFolder(const char* fileName);
  ~CScratchFolder();
  CScratchFolder(const CScratchFolder&) = delete;
  CScratchFolder& operator=(const CScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return folder; }
  const std::filesystem::path& File() const { return file; }

 private:
  std::filesystem::path folder, file;
};

#endif
