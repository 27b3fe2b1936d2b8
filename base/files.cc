// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/files.h"

#include <algorithm>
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
  if (!buffer) buffer.reset(new char[kBufferSize]);
  return true;
}

bool CInputFile::Fill() {
  if (!file || failed) return false;
  pos = 0;
  end = std::fread(buffer.get(), 1, kBufferSize, file);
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

// The file a path resolves to, every link on the way followed, a relative
// one from the working folder given.
std::filesystem::path Place(const std::filesystem::path& path, const std::filesystem::path& working,
                            CFolderWalks* pass, CFolderWalks& folders);

Error FileError(int message, std::vector<std::string> args = {}) {
  return Error{message, 0, 0, {}, std::move(args)};
}

}  // namespace

CInputFiles::CInputFiles(NameOf nameOf, size_t count) : nameOf(std::move(nameOf)), count(count) {
  std::error_code error;
  workingFolder = std::filesystem::current_path(error);
}

CInputFiles::CInputFiles(std::vector<std::filesystem::path> paths)
    : CInputFiles([this](size_t i) { return own[i]; }, paths.size()) {
  own = std::move(paths);
}

std::basic_string_view<CInputFiles::PlaceText::value_type> CInputFiles::PlaceOf(const Span& span) const {
  return std::basic_string_view<PlaceText::value_type>(placeTexts).substr(span.begin, span.length);
}

void CInputFiles::KnowPlaces() const {
  if (placesKnown) return;
  placeTexts.clear();
  places.clear();
  // One pass, in which a folder walked once stands for the inputs after.
  CFolderWalks pass;
  for (size_t i = 0; i < count; ++i) {
    const PlaceText place = Place(nameOf(i), workingFolder, &pass, folders).native();
    places.push_back({placeTexts.size(), place.size(), i});
    placeTexts += place;
  }
  std::sort(places.begin(), places.end(), [&](const Span& a, const Span& b) {
    const auto first = PlaceOf(a), second = PlaceOf(b);
    return first != second ? first < second : a.input < b.input;
  });
  placesKnown = true;
}

std::optional<std::string> CInputFiles::Find(const std::filesystem::path& place, bool sameFile) const {
  KnowPlaces();
  const std::basic_string_view<PlaceText::value_type> wanted(place.native());
  const auto at = std::lower_bound(places.begin(), places.end(), wanted,
                                   [&](const Span& span, const auto& text) { return PlaceOf(span) < text; });
  if (at != places.end() && PlaceOf(*at) == wanted) return PathText(nameOf(at->input));
  if (!sameFile) return std::nullopt;
  const std::optional<FileId> id = IdOf(place);
  if (!id) return std::nullopt;
  if (!idsKnown) {
    for (size_t i = 0; i < count; ++i)
      if (const std::optional<FileId> input = IdOf(nameOf(i))) ids.emplace_back(*input, i);
    std::sort(ids.begin(), ids.end());
    idsKnown = true;
  }
  const auto same = std::lower_bound(ids.begin(), ids.end(), std::make_pair(*id, size_t(0)));
  if (same != ids.end() && same->first == *id) return PathText(nameOf(same->second));
  return std::nullopt;
}

const CRunFiles* CRunFiles::current = nullptr;

CRunFiles::CRunFiles(const CInputFiles& inputs, const std::vector<std::filesystem::path>& outputs,
                     bool replaceAppeared)
    : previous(current), inputs(inputs), outputs(outputs), replaceAppeared(replaceAppeared) {
  current = this;
}

CRunFiles::~CRunFiles() { current = previous; }

const CFolderWalks::Walked* CFolderWalks::Find(const std::filesystem::path& folder, const std::filesystem::path& from,
                                               bool confirm) const {
  if (!last || last->folder != folder || last->from != from) return nullptr;
  if (!confirm) return &*last;
  // The folder as named, and the place the names are then written in,
  // must both still be the folder walked to.
  const std::filesystem::path named = folder.empty() ? from : (from / folder).lexically_normal();
  if (!last->id || CInputFiles::IdOf(named) != last->id) return nullptr;
  if (named != last->place && CInputFiles::IdOf(last->place) != last->id) return nullptr;
  return &*last;
}

void CFolderWalks::Keep(Walked walked) { last = std::move(walked); }

std::optional<Error> CRunFiles::Check(const std::filesystem::path& output, const std::filesystem::path& resolved,
                                      const std::vector<std::filesystem::path>& passed, bool exists) const {
  // A name that is not a link is replaced as a name: the file it held,
  // whatever other names it has, stays as it was, unless an input is a
  // link that leads to it. Through a link, the file itself is compared,
  // which finds it by whatever path. The Windows build follows no link of
  // its own (see Begin), but an input may still lead to the file.
#ifdef _WIN32
  const bool sameFile = true;
#else
  const bool sameFile = !passed.empty();
#endif
  if (exists)
    if (std::optional<std::string> input = inputs.Find(resolved, sameFile))
      return FileError(Message::OutputIsInput, {std::move(*input)});
  // Another output's name anywhere on the way.
  // A name that is not a link leads nowhere else.
  if (passed.empty()) return std::nullopt;
  const std::filesystem::path own = Location(output);
  for (const auto& other : outputs) {
    const std::filesystem::path place = Location(other);
    if (place == own) continue;
    bool onTheWay = resolved == place;
    for (const auto& link : passed) onTheWay = onTheWay || link == place;
    if (onTheWay) return FileError(Message::OutputIsOtherOutput, {PathText(other)});
  }
  return std::nullopt;
}

CReplacement::~CReplacement() { Discard(); }

#ifndef _WIN32

std::optional<CInputFiles::FileId> CInputFiles::IdOf(const std::filesystem::path& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileId(status.st_dev, status.st_ino);
}

namespace {

// The system's reason for an error without a catalogue text of its own.
std::string SystemText(int code) { return std::strerror(code); }

// The error that a system error code (errno, GetLastError) stands for.
Error ErrorOf(int code) {
  switch (code) {
    case ENOSPC:
    case EDQUOT:
      return FileError(Message::OutputDiskFull);
    case EFBIG:
      return FileError(Message::OutputTooLarge);
    case EACCES:
    case EPERM:
      return FileError(Message::OutputAccessDenied);
    case EROFS:
      return FileError(Message::ReadOnlyFileSystem);
    case ENOENT:
    case ENOTDIR:
      return FileError(Message::OutputNoFolder);
    case EISDIR:
      return FileError(Message::OutputIsFolder);
    case ELOOP:
      return FileError(Message::LinkLoop);
    case ENAMETOOLONG:
      return FileError(Message::OutputNameTooLong);
    case ETXTBSY:
    case EBUSY:
      return FileError(Message::OutputInUse);
    default:
      return FileError(Message::SystemWriteError, {SystemText(code)});
  }
}

// A link in a folder that anyone may write to and only owners may delete
// from (a shared temporary folder) is followed only when it belongs to this
// process's user or to the folder's owner, as the kernel's protected-links
// rule has it: anyone else could have put it there to lead elsewhere.
bool MayFollow(const std::filesystem::path& folder, const struct stat& linkStatus) {
  struct stat folderStatus;
  if (stat(folder.c_str(), &folderStatus) != 0) return false;
  const bool shared = (folderStatus.st_mode & S_ISVTX) != 0 && (folderStatus.st_mode & S_IWOTH) != 0;
  return !shared || linkStatus.st_uid == geteuid() || linkStatus.st_uid == folderStatus.st_uid;
}

// Walks names (the next one last) from the folder at, which has no links,
// one name at a time: every link on the way, a folder's as well as the
// last name's, is followed under the rule of MayFollow, and the place of
// each goes to passed. A last name that is not there is where a new file
// goes, unless the names lead to a folder (toFolder), which must be there.
// found tells whether anything is there, and status what.
std::optional<Error> Walk(std::vector<std::filesystem::path>& names, bool toFolder, std::filesystem::path& at,
                          std::vector<std::filesystem::path>& passed, struct stat& status, bool& found) {
  found = false;
  std::error_code error;
  for (int links = 0; !names.empty();) {
    const std::filesystem::path name = names.back();
    names.pop_back();
    if (name.empty() || name == ".") continue;
    // The folder walked so far has no links: its parent is the real one.
    if (name == "..") {
      at = at.parent_path();
      continue;
    }
    const std::filesystem::path next = at / name;
    if (lstat(next.c_str(), &status) != 0) {
      if (errno == ENOENT && names.empty() && !toFolder) {
        at = next;
        break;
      }
      return ErrorOf(errno);
    }
    if (S_ISLNK(status.st_mode)) {
      if (++links > 40) return FileError(Message::LinkLoop);
      if (!MayFollow(at, status)) return FileError(Message::StrangersLink, {PathText(next)});
      passed.push_back(next);
      const std::filesystem::path leads = std::filesystem::read_symlink(next, error);
      if (error) return ErrorOf(error.value());
      if (leads.is_absolute()) at = leads.root_path();
      const std::filesystem::path relative = leads.relative_path();
      const std::vector<std::filesystem::path> more(relative.begin(), relative.end());
      names.insert(names.end(), more.rbegin(), more.rend());
      continue;
    }
    if ((!names.empty() || toFolder) && !S_ISDIR(status.st_mode)) return ErrorOf(ENOTDIR);
    at = next;
    found = names.empty();
  }
  return std::nullopt;
}

std::vector<std::filesystem::path> NamesToWalk(const std::filesystem::path& path) {
  const std::filesystem::path walked = path.relative_path();
  std::vector<std::filesystem::path> names(walked.begin(), walked.end());
  std::reverse(names.begin(), names.end());
  return names;
}

// The walk of folder from at: the run's own when it has walked there, the
// batch's while that still leads to the same folder, or a new one, which
// both keep.
std::optional<Error> WalkFolder(const std::filesystem::path& folder, std::filesystem::path& at,
                                CFolderWalks* run, CFolderWalks& batch,
                                std::vector<std::filesystem::path>& passed) {
  const CFolderWalks::Walked* walked = run ? run->Find(folder, at, false) : nullptr;
  if (!walked) walked = batch.Find(folder, at, true);
  if (walked) {
    at = walked->place;
    passed = walked->passed;
    if (run && !run->Find(folder, walked->from, false)) run->Keep(*walked);
    return std::nullopt;
  }
  CFolderWalks::Walked fresh{folder, at, {}, {}, {}};
  std::vector<std::filesystem::path> names = NamesToWalk(folder);
  struct stat status;
  bool found;
  if (std::optional<Error> error = Walk(names, true, at, passed, status, found)) return error;
  fresh.place = at;
  fresh.passed = passed;
  fresh.id = CInputFiles::IdOf(at);
  if (run) run->Keep(fresh);
  batch.Keep(std::move(fresh));
  return std::nullopt;
}

// Where path leads, walked from the root, or from the working folder (the
// current one when none is given), which the system names without links:
// its folder as WalkFolder finds it, then its name.
std::optional<Error> Resolve(const std::filesystem::path& path, const std::filesystem::path& working,
                             CFolderWalks* run, CFolderWalks& batch, std::filesystem::path& resolved,
                             std::vector<std::filesystem::path>& passed, struct stat& status, bool& found) {
  std::error_code error;
  std::filesystem::path at = path.is_absolute() ? path.root_path()
                             : working.empty()  ? std::filesystem::current_path(error)
                                                : working;
  if (error) return ErrorOf(error.value());
  const std::filesystem::path name = path.filename();
  std::vector<std::filesystem::path> names;
  if (name.empty() || name == "." || name == "..") {
    names = NamesToWalk(path);
  } else {
    if (std::optional<Error> error = WalkFolder(path.parent_path(), at, run, batch, passed)) return error;
    names = {name};
  }
  if (std::optional<Error> error = Walk(names, false, at, passed, status, found)) return error;
  resolved = at;
  return std::nullopt;
}

}  // namespace

namespace {

std::filesystem::path Place(const std::filesystem::path& path, const std::filesystem::path& working,
                            CFolderWalks* pass, CFolderWalks& folders) {
  std::filesystem::path place;
  std::vector<std::filesystem::path> passed;
  struct stat status;
  bool found;
  return Resolve(path, working, pass, folders, place, passed, status, found) ? Location(path) : place;
}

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

// Another program made a file at the new target's name while this one was
// written: it is replaced only where the run says so, and then as any
// existing target is.
std::optional<Error> CReplacement::TakeAppeared() {
  std::optional<Error> error;
  if (!CRunFiles::Current() || !CRunFiles::Current()->ReplacesAppeared()) error = FileError(Message::OutputAppeared);
  if (!error) error = Inspect();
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

std::optional<CInputFiles::FileId> CInputFiles::IdOf(const std::filesystem::path& path) {
  HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information;
  const bool known = GetFileInformationByHandle(file, &information) != 0;
  CloseHandle(file);
  if (!known) return std::nullopt;
  return FileId(information.dwVolumeSerialNumber,
                (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) | information.nFileIndexLow);
}

namespace {

std::string SystemText(int code) {
  wchar_t* text = nullptr;
  const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  DWORD length = FormatMessageW(flags, nullptr, static_cast<DWORD>(code), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0)
    length = FormatMessageW(flags, nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0,
                            nullptr);
  std::wstring wide = length > 0 ? std::wstring(text, length) : std::wstring(L"Error ") + std::to_wstring(code);
  if (text) LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ')) wide.pop_back();
  return std::filesystem::path(wide).u8string();
}

Error ErrorOf(int code) {
  switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FileError(Message::OutputDiskFull);
    case ERROR_FILE_TOO_LARGE:
      return FileError(Message::OutputTooLarge);
    case ERROR_ACCESS_DENIED:
      return FileError(Message::OutputAccessDenied);
    case ERROR_WRITE_PROTECT:
      return FileError(Message::ReadOnlyFileSystem);
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_DIRECTORY:
      return FileError(Message::OutputNoFolder);
    case ERROR_CANT_RESOLVE_FILENAME:
      return FileError(Message::LinkLoop);
    case ERROR_FILENAME_EXCED_RANGE:
      return FileError(Message::OutputNameTooLong);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return FileError(Message::OutputInUse);
    default:
      return FileError(Message::SystemWriteError, {SystemText(code)});
  }
}

Error LastError() { return ErrorOf(static_cast<int>(GetLastError())); }

std::filesystem::path Place(const std::filesystem::path& path, const std::filesystem::path& /*working*/,
                            CFolderWalks* /*pass*/, CFolderWalks& /*folders*/) {
  std::error_code error;
  std::filesystem::path place = std::filesystem::weakly_canonical(path, error);
  return error ? Location(path) : place;
}

}  // namespace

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
  std::optional<Error> error;
  if (!CRunFiles::Current() || !CRunFiles::Current()->ReplacesAppeared()) error = FileError(Message::OutputAppeared);
  if (!error) error = Inspect();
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
