#include "base/files.h"

#include <chrono>

#ifdef _WIN32
#include <share.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#endif

std::string PathText(const std::filesystem::path& path) {
#ifdef _WIN32
  return path.u8string();
#else
  return path.native();
#endif
}

bool PathExists(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  // A path that cannot be looked at (a folder on the way without access)
  // is not known to be free either.
  return status.type() != std::filesystem::file_type::not_found;
}

CInputFile::~CInputFile() {
  if (file) std::fclose(file);
}

bool CInputFile::Open(const std::filesystem::path& path) {
#ifdef _WIN32
  file = _wfsopen(path.c_str(), L"rb", _SH_DENYNO);
#else
  file = std::fopen(path.c_str(), "rb");
#endif
  if (!file) return false;
  buffer.resize(1 << 16);
  return true;
}

bool CInputFile::Fill() {
  if (!file || failed) return false;
  pos = 0;
  end = std::fread(buffer.data(), 1, buffer.size(), file);
  if (end == 0 && std::ferror(file)) failed = true;
  return end > 0;
}

namespace {

// Six characters that make the name of a new file unlikely to be taken;
// a name that is taken all the same is tried again with the next ones.
std::string NameSuffix(unsigned attempt) {
  static unsigned long long counter = 0;
  unsigned long long seed =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (++counter * 0x9E3779B97F4A7C15ULL) ^ attempt;
#ifndef _WIN32
  seed ^= static_cast<unsigned long long>(getpid()) << 32;
#else
  seed ^= static_cast<unsigned long long>(GetCurrentProcessId()) << 32;
#endif
  const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix;
  for (int i = 0; i < 6; ++i) {
    suffix += digits[seed % 36];
    seed /= 36;
  }
  return suffix;
}

std::filesystem::path TemporaryName(const std::filesystem::path& target, unsigned attempt) {
  std::filesystem::path name = target.parent_path();
  name /= std::filesystem::u8path(".");
  name += target.filename().native();
  name += std::filesystem::u8path(".tmp-" + NameSuffix(attempt)).native();
  return name;
}

}  // namespace

CReplacement::~CReplacement() { Discard(); }

#ifndef _WIN32

bool CReplacement::Begin(const std::filesystem::path& path) {
  Discard();
  target = path;
  struct stat old;
  if (lstat(path.c_str(), &old) == 0) {
    // A link is followed: the file it leads to is replaced, the link stays.
    if (S_ISLNK(old.st_mode)) {
      char resolved[PATH_MAX];
      if (!realpath(path.c_str(), resolved) || stat(resolved, &old) != 0) return false;
      target = resolved;
    }
    if (!S_ISREG(old.st_mode)) return false;
    // A rename would replace a file whatever its mode: a file that may not
    // be written is not replaced either.
    if (access(target.c_str(), W_OK) != 0) return false;
    replacing = true;
    mode = old.st_mode & 07777;
    owner = old.st_uid;
    group = old.st_gid;
  } else {
    if (errno != ENOENT) return false;
    replacing = false;
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path name = TemporaryName(target, attempt);
    fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      temporary = name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool CReplacement::Write(const char* data, size_t size) {
  if (fd < 0) return false;
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool CReplacement::Commit() {
  if (fd < 0) return false;
  bool ok = true;
  if (replacing) {
    // The replaced file keeps its owner where this process may keep it.
    if (fchown(fd, owner, group) != 0) {
      // Not this process's to give away: the file stays its own.
    }
    ok = fsync(fd) == 0;
  }
  ok = fchmod(fd, mode) == 0 && ok;
  ok = close(fd) == 0 && ok;
  fd = -1;
  ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    Discard();
    return false;
  }
  temporary.clear();
  return true;
}

void CReplacement::Discard() {
  if (fd >= 0) close(fd);
  fd = -1;
  if (!temporary.empty()) unlink(temporary.c_str());
  temporary.clear();
}

#else

bool CReplacement::Begin(const std::filesystem::path& path) {
  Discard();
  target = path;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE)) != 0)
      return false;
    replacing = true;
  } else {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return false;
    replacing = false;
  }
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path name = TemporaryName(target, attempt);
    HANDLE created = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created != INVALID_HANDLE_VALUE) {
      handle = created;
      temporary = name;
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

bool CReplacement::Write(const char* data, size_t size) {
  if (!handle) return false;
  while (size > 0) {
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(static_cast<HANDLE>(handle), data, chunk, &written, nullptr) || written == 0)
      return false;
    data += written;
    size -= written;
  }
  return true;
}

bool CReplacement::Commit() {
  if (!handle) return false;
  bool ok = true;
  if (replacing) ok = FlushFileBuffers(static_cast<HANDLE>(handle)) != 0;
  ok = CloseHandle(static_cast<HANDLE>(handle)) != 0 && ok;
  handle = nullptr;
  // A target locked by another program makes the replace fail, and the new
  // file is removed again.
  ok = ok && MoveFileExW(temporary.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!ok) {
    Discard();
    return false;
  }
  temporary.clear();
  return true;
}

void CReplacement::Discard() {
  if (handle) CloseHandle(static_cast<HANDLE>(handle));
  handle = nullptr;
  if (!temporary.empty()) DeleteFileW(temporary.c_str());
  temporary.clear();
}

#endif
