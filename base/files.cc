// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#endif

std::string PathText(const std::filesystem::path& path) {
#ifdef _WIN32
  // path::u8string() throws on a lone surrogate; the system's conversion
  // replaces it.
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
  return text;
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

// Where a name stands: its folder as the file system resolves it, and the
// name itself, not followed when it is a link.
std::filesystem::path Location(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return path;
  std::filesystem::path folder = std::filesystem::weakly_canonical(absolute.parent_path(), error);
  if (error) folder = absolute.parent_path();
  return folder / absolute.filename();
}

}  // namespace

const CRunFiles* CRunFiles::current = nullptr;

CRunFiles::CRunFiles(const std::filesystem::path& input, const std::vector<std::filesystem::path>& outputs)
    : previous(current), input(input), outputs(outputs) {
  current = this;
}

CRunFiles::~CRunFiles() { current = previous; }

namespace {

// The places a link leads through, one per link followed, the last the
// file it ends at. A chain too long or that cannot be read is empty.
std::vector<std::filesystem::path> LinkChain(const std::filesystem::path& link) {
  std::vector<std::filesystem::path> chain;
  std::filesystem::path at = link;
  std::error_code error;
  for (int hops = 0; hops < 40; ++hops) {
    if (!std::filesystem::is_symlink(at, error)) return chain;
    std::filesystem::path next = std::filesystem::read_symlink(at, error);
    if (error) break;
    if (next.is_relative()) next = at.parent_path() / next;
    at = next;
    chain.push_back(Location(at));
  }
  return {};
}

}  // namespace

bool CRunFiles::MayReplace(const std::filesystem::path& output, const std::filesystem::path& resolved) const {
  // A name that is not a link is replaced as a name: the file it held,
  // whatever other names it has, stays as it was. The outputs' names all
  // differ from each other and from the input's.
  if (resolved == output) return true;
  // The input, by whatever path: equivalent compares the files themselves.
  std::error_code error;
  const bool input = std::filesystem::equivalent(resolved, this->input, error);
  if (input || error) return false;
  // Another output's name anywhere on the way.
  const std::vector<std::filesystem::path> chain = LinkChain(output);
  if (chain.empty()) return false;
  const std::filesystem::path own = Location(output);
  for (const auto& other : outputs) {
    const std::filesystem::path place = Location(other);
    if (place == own) continue;
    for (const auto& hop : chain)
      if (hop == place) return false;
  }
  return true;
}

CReplacement::~CReplacement() { Discard(); }

#ifndef _WIN32

namespace {

// A link in a folder that anyone may write to and only owners may delete
// from (a shared temporary folder) is followed only when it belongs to this
// process's user or to the folder's owner, as the kernel's protected-links
// rule has it: anyone else could have put it there to lead elsewhere.
bool MayFollow(const std::filesystem::path& link, const struct stat& linkStatus) {
  std::filesystem::path folder = link.parent_path();
  if (folder.empty()) folder = ".";
  struct stat folderStatus;
  if (stat(folder.c_str(), &folderStatus) != 0) return false;
  const bool shared = (folderStatus.st_mode & S_ISVTX) != 0 && (folderStatus.st_mode & S_IWOTH) != 0;
  return !shared || linkStatus.st_uid == geteuid() || linkStatus.st_uid == folderStatus.st_uid;
}

// The same for every link on the way from path to the file it ends at.
bool MayFollowAll(const std::filesystem::path& path) {
  std::filesystem::path at = path;
  struct stat status;
  for (int hops = 0; hops < 40 && lstat(at.c_str(), &status) == 0 && S_ISLNK(status.st_mode); ++hops) {
    if (!MayFollow(at, status)) return false;
    std::error_code error;
    std::filesystem::path next = std::filesystem::read_symlink(at, error);
    if (error) return false;
    at = next.is_relative() ? at.parent_path() / next : next;
  }
  return true;
}

// A file without any write permission bit is read-only for every user,
// root too (for whom access() grants writing whatever the bits).
bool Writable(const std::filesystem::path& path, const struct stat& status) {
  return (status.st_mode & 0222) != 0 && access(path.c_str(), W_OK) == 0;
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

// Gives the unnamed file open as fd the name target; fails when anything
// is at target by now.
bool LinkUnnamed(int fd, const std::filesystem::path& target) {
  char name[32] = "/proc/self/fd/";
  const size_t prefix = std::strlen(name);
  *std::to_chars(name + prefix, name + sizeof name - 1, fd).ptr = 0;
  return linkat(AT_FDCWD, name, AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace

bool CReplacement::Begin(const std::filesystem::path& path) {
  Discard();
  target = path;
  struct stat old;
  if (lstat(path.c_str(), &old) == 0) {
    // A link is followed: the file it leads to is replaced, the link stays.
    if (S_ISLNK(old.st_mode)) {
      if (!MayFollowAll(path)) return false;
      char resolved[PATH_MAX];
      if (!realpath(path.c_str(), resolved) || stat(resolved, &old) != 0) return false;
      target = resolved;
    }
    if (!S_ISREG(old.st_mode)) return false;
    // A rename would replace a file whatever its mode: a file that may not
    // be written is not replaced either.
    if (!Writable(target, old)) return false;
    replacing = true;
    mode = old.st_mode & 07777;
    owner = old.st_uid;
    group = old.st_gid;
  } else {
    if (errno != ENOENT) return false;
    replacing = false;
  }
  if (CRunFiles::Current() && !CRunFiles::Current()->MayReplace(path, target)) return false;
  // A new file is created with the bits every new file gets (the umask
  // applies); a replacing one stays private until it takes the old mode.
  const mode_t created = replacing ? 0600 : 0666;
  if (!replacing) {
    fd = CreateUnnamed(target, created);
    if (fd >= 0) return true;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) return false;
  }
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path name = TemporaryName(target, attempt);
    fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, created);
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
  if (temporary.empty()) {
    // An unnamed new file: named first, closed after; a close that fails
    // takes the name away again.
    bool ok = LinkUnnamed(fd, target);
    const bool closed = close(fd) == 0;
    fd = -1;
    if (ok && !closed) unlink(target.c_str());
    return ok && closed;
  }
  bool ok = true;
  if (replacing) {
    // The replaced file keeps its owner where this process may keep it.
    if (fchown(fd, owner, group) != 0) {
      // Not this process's to give away: the file stays its own.
    }
    ok = fsync(fd) == 0;
    ok = fchmod(fd, mode) == 0 && ok;
  }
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
  if (CRunFiles::Current() && !CRunFiles::Current()->MayReplace(path, target)) return false;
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
