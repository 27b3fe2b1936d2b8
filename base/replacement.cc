// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/replacement.h"

#include <chrono>
#include <string>
#include <vector>

#ifdef _WIN32
#include <share.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#endif

#include "base/file_errors.h"
#include "base/files.h"
#include "base/path_walk.h"
#include "base/run_files.h"

namespace {

unsigned long long ProcessNumber() {
#ifndef _WIN32
  static const unsigned long long number = static_cast<unsigned long long>(getpid());
#else
  static const unsigned long long number = GetCurrentProcessId();
#endif
  return number;
}

// Six characters that make the name of a new file unlikely to be taken;
// a name that is taken all the same is tried again with the next ones.
std::string NameSuffix(unsigned attempt) {
  static unsigned long long counter = 0;
  // 2^64 over the golden ratio, from Fibonacci hashing (Knuth, TAOCP vol. 3, 6.4).
  unsigned long long seed =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (++counter * 0x9E3779B97F4A7C15ULL) ^ attempt ^ (ProcessNumber() << 32);
  const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix;
  for (int i = 0; i < 6; ++i) {
    suffix += digits[seed % 36];
    seed /= 36;
  }
  return suffix;
}

// The new file's name does not grow with the target's, so that a target
// whose name has the longest length a folder allows can be written too.
std::filesystem::path TemporaryName(const std::filesystem::path& target, unsigned attempt) {
  std::filesystem::path name = target.parent_path();
  name /= std::filesystem::u8path(".velmaro.tmp-" + NameSuffix(attempt));
  return name;
}

}  // namespace

CReplacement::~CReplacement() { Discard(); }

// Another program made a file at the new target's name while this one was
// written: it is replaced only where the run says so, and then as any
// existing target is.
std::optional<Error> CReplacement::MayReplaceAppeared() {
  if (!CRunFiles::Current() || !CRunFiles::Current()->ReplacesAppeared()) return FileError(Message::OutputAppeared);
  return Inspect();
}

#ifndef _WIN32

namespace {

// A file without any write permission bit is read-only for every user,
// root too (for whom access() grants writing whatever the bits).
std::optional<Error> CheckWritable(const std::filesystem::path& path, const struct stat& status) {
  if ((status.st_mode & 0222) == 0) return FileError(Message::OutputReadOnly);
  if (access(path.c_str(), W_OK) != 0) return ErrorOf(errno);
  return std::nullopt;
}

// A new file without a name in the target's folder, where the file system
// has them: it gets its name only once it is whole, and vanishes with the
// process otherwise. -1 with errno when there is none; ENOENT when the
// process cannot name its open files (no /proc) to link one later.
int CreateUnnamed(const std::filesystem::path& target, mode_t mode) {
#ifdef O_TMPFILE
  static const bool linkable = access("/proc/self/fd", X_OK) == 0;
  if (!linkable) {
    errno = ENOENT;
    return -1;
  }
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  return open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, mode);
#else
  (void)target;
  (void)mode;
  errno = EOPNOTSUPP;
  return -1;
#endif
}

// Gives the unnamed file open as fd the name target; fails with EEXIST
// when anything is at target by now.
bool LinkUnnamed(int fd, const std::filesystem::path& target) {
  char name[32] = "/proc/self/fd/";
  const size_t prefix = std::strlen(name);
  *std::to_chars(name + prefix, name + sizeof name - 1, fd).ptr = 0;
  return linkat(AT_FDCWD, name, AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace

std::optional<Error> CReplacement::Begin(const std::filesystem::path& path) {
  Discard();
  // A link is followed: the file it leads to is replaced, the link stays.
  std::vector<std::filesystem::path> passed;
  struct stat status;
  bool found;
  const CRunFiles* run = CRunFiles::Current();
  const std::filesystem::path here;
  const std::filesystem::path& working = run ? run->Inputs().WorkingFolder() : here;
  CFolderWalks none;
  if (std::optional<Error> error = Resolve(path, working, run ? &run->Folders() : nullptr,
                                           run ? run->BatchFolders() : none, target, passed, status, found))
    return error;
  if (std::optional<Error> error = Take(found ? &status : nullptr)) return error;
  if (!replacing && !passed.empty() && PathExists(path)) return FileError(Message::DanglingLink);
  if (run)
    if (std::optional<Error> error = run->Check(path, target, passed, found)) return error;
  if (!replacing) {
    fd = CreateUnnamed(target, 0666);
    if (fd >= 0) return std::nullopt;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) return ErrorOf(errno);
  }
  return CreateNamed();
}

// What is at the target now: nothing, or a regular file that this process
// may write, whose mode and owner the new file takes.
std::optional<Error> CReplacement::Inspect() {
  struct stat old;
  if (lstat(target.c_str(), &old) == 0) return Take(&old);
  if (errno != ENOENT) return ErrorOf(errno);
  return Take(nullptr);
}

// The same with what the target's lstat found (null: nothing).
std::optional<Error> CReplacement::Take(const struct stat* found) {
  replacing = false;
  if (!found) return std::nullopt;
  const struct stat& old = *found;
  if (S_ISDIR(old.st_mode)) return FileError(Message::OutputIsFolder);
  if (!S_ISREG(old.st_mode)) return FileError(Message::OutputNotRegular);
  // A rename would replace a file whatever its mode: a file that may not
  // be written is not replaced either.
  if (std::optional<Error> error = CheckWritable(target, old)) return error;
  replacing = true;
  mode = old.st_mode & 07777;
  owner = old.st_uid;
  group = old.st_gid;
  return std::nullopt;
}

// A new file is created with the bits every new file gets (the umask
// applies); a replacing one stays private until it takes the old mode.
std::optional<Error> CReplacement::CreateNamed() {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path name = TemporaryName(target, attempt);
    fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
    if (fd >= 0) {
      temporary = name;
      return std::nullopt;
    }
    if (errno != EEXIST) return ErrorOf(errno);
  }
  return ErrorOf(EEXIST);
}

std::optional<Error> CReplacement::Write(const char* data, size_t size) {
  if (fd < 0) return ErrorOf(EBADF);
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return ErrorOf(errno);
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return std::nullopt;
}

std::optional<Error> CReplacement::Commit() {
  if (fd < 0) return ErrorOf(EBADF);
  if (!replacing) {
    // A new file takes a name that is still free, or none: a file another
    // program made there meanwhile is not replaced unasked.
    const bool named = temporary.empty() ? LinkUnnamed(fd, target)
                                         : renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(),
                                                     RENAME_NOREPLACE) == 0;
    if (!named && errno == EEXIST) return TakeAppeared();
    // A file system that cannot refuse a taken name renames as before.
    if (!named && (temporary.empty() || (errno != EINVAL && errno != ENOSYS))) {
      const Error error = ErrorOf(errno);
      Discard();
      return error;
    }
    if (named) {
      // Named first, closed after; a close that fails takes the name away
      // again.
      temporary.clear();
      const bool closed = close(fd) == 0;
      const int code = errno;
      fd = -1;
      if (closed) return std::nullopt;
      unlink(target.c_str());
      return ErrorOf(code);
    }
  }
  return ReplaceTarget();
}

// The named new file takes the target's place, which it replaces.
std::optional<Error> CReplacement::ReplaceTarget() {
  int code = 0;
  if (replacing) {
    // The replaced file keeps its owner where this process may keep it.
    if (fchown(fd, owner, group) != 0) {
      // Not this process's to give away: the file stays its own.
    }
    if (fsync(fd) != 0) code = errno;
    if (fchmod(fd, mode) != 0 && code == 0) code = errno;
  }
  if (close(fd) != 0 && code == 0) code = errno;
  fd = -1;
  if (code == 0 && rename(temporary.c_str(), target.c_str()) != 0) code = errno;
  if (code != 0) {
    Discard();
    return ErrorOf(code);
  }
  temporary.clear();
  return std::nullopt;
}

// A file that appeared at the target's name meanwhile, replaced where it may be.
std::optional<Error> CReplacement::TakeAppeared() {
  std::optional<Error> error = MayReplaceAppeared();
  for (unsigned attempt = 0; !error && temporary.empty(); ++attempt) {
    const std::filesystem::path name = TemporaryName(target, attempt);
    if (LinkUnnamed(fd, name))
      temporary = name;
    else if (errno != EEXIST || attempt == 99)
      error = ErrorOf(errno);
  }
  if (error) {
    Discard();
    return error;
  }
  return ReplaceTarget();
}

void CReplacement::Discard() {
  if (fd >= 0) close(fd);
  fd = -1;
  if (!temporary.empty()) unlink(temporary.c_str());
  temporary.clear();
}

#else

// The Windows build does not follow links: a link in an output's place is
// replaced by the output itself, and the file it led to stays as it was.
std::optional<Error> CReplacement::Begin(const std::filesystem::path& path) {
  Discard();
  target = path;
  if (std::optional<Error> error = Inspect()) return error;
  if (CRunFiles::Current())
    if (std::optional<Error> error = CRunFiles::Current()->Check(path, target, {}, true)) return error;
  return CreateNamed();
}

std::optional<Error> CReplacement::Inspect() {
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND) return ErrorOf(static_cast<int>(code));
    replacing = false;
    return std::nullopt;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileError(Message::OutputIsFolder);
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return FileError(Message::OutputNotRegular);
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return FileError(Message::OutputReadOnly);
  replacing = true;
  return std::nullopt;
}

std::optional<Error> CReplacement::CreateNamed() {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path name = TemporaryName(target, attempt);
    HANDLE created = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created != INVALID_HANDLE_VALUE) {
      handle = created;
      temporary = name;
      return std::nullopt;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return LastError();
  }
  return ErrorOf(ERROR_FILE_EXISTS);
}

std::optional<Error> CReplacement::Write(const char* data, size_t size) {
  if (!handle) return ErrorOf(ERROR_INVALID_HANDLE);
  while (size > 0) {
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(static_cast<HANDLE>(handle), data, chunk, &written, nullptr)) return LastError();
    if (written == 0) return ErrorOf(ERROR_WRITE_FAULT);
    data += written;
    size -= written;
  }
  return std::nullopt;
}

std::optional<Error> CReplacement::Commit() {
  if (!handle) return ErrorOf(ERROR_INVALID_HANDLE);
  DWORD code = 0;
  if (replacing && !FlushFileBuffers(static_cast<HANDLE>(handle))) code = GetLastError();
  if (!CloseHandle(static_cast<HANDLE>(handle)) && code == 0) code = GetLastError();
  handle = nullptr;
  if (code != 0) {
    Discard();
    return ErrorOf(static_cast<int>(code));
  }
  // A new file takes a name that is still free: a file another program
  // made there meanwhile is not replaced unasked.
  if (!replacing && MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
    temporary.clear();
    return std::nullopt;
  }
  if (!replacing) {
    code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) return TakeAppeared();
    Discard();
    return ErrorOf(static_cast<int>(code));
  }
  return ReplaceTarget();
}

// A target locked by another program makes the replace fail, and the new
// file is removed again. The replace tells a target that another program
// holds open (a workbook open in a spreadsheet program) as access denied;
// opening it to be deleted tells the sharing violation that it is.
std::optional<Error> CReplacement::ReplaceTarget() {
  if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DWORD code = GetLastError();
    if (code == ERROR_ACCESS_DENIED) {
      HANDLE held = CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
      if (held == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION) code = ERROR_SHARING_VIOLATION;
      if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    }
    Discard();
    return ErrorOf(static_cast<int>(code));
  }
  temporary.clear();
  return std::nullopt;
}

std::optional<Error> CReplacement::TakeAppeared() {
  std::optional<Error> error = MayReplaceAppeared();
  if (error) {
    Discard();
    return error;
  }
  return ReplaceTarget();
}

void CReplacement::Discard() {
  if (handle) CloseHandle(static_cast<HANDLE>(handle));
  handle = nullptr;
  if (!temporary.empty()) DeleteFileW(temporary.c_str());
  temporary.clear();
}

#endif
